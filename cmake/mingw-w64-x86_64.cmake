# Cross-building for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64). The POSIX
# thread model gives the standard library its threads; everything is linked statically, so
# that the programs run under wine (or on Windows) without the compiler's DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ipcam_triple x86_64-w64-mingw32)

find_program(CMAKE_CXX_COMPILER NAMES ${ipcam_triple}-g++-posix ${ipcam_triple}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${ipcam_triple}-gcc-posix ${ipcam_triple}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${ipcam_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ipcam_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
