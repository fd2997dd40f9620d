# GoogleTest for the test programs, and how each program becomes ctest tests.
#
# A native build uses the installed GoogleTest and lists every test case to ctest. A cross build
# (Windows with mingw-w64) builds GoogleTest from its sources with the cross compiler and runs
# each test program as one ctest test through CMAKE_CROSSCOMPILING_EMULATOR (wine).
include(GoogleTest)

set(IPCAM_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built with a cross compiler")

if(CMAKE_CROSSCOMPILING)
  if(NOT EXISTS ${IPCAM_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources are not at ${IPCAM_GOOGLETEST_SOURCE} (Debian: googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${IPCAM_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()

function(ipcam_add_gtests target)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 600)
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${ARGN})
  endif()
endfunction()
