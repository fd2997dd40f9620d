# Device peers for the tests and the benchmarks: the CTP upgrade service on a thread of its own,
# and the same as a program for the lab.
if(NOT TARGET ipcam_ctp_peer)
  add_library(ipcam_ctp_peer STATIC ${CMAKE_CURRENT_LIST_DIR}/ctp_peer.cpp)
  target_include_directories(ipcam_ctp_peer PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(ipcam_ctp_peer PUBLIC Qt6::Core Qt6::Network)
endif()
