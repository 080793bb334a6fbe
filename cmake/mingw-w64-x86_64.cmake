# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads, for
# std::thread and std::mutex). Programs link statically: one .exe that runs
# on a plain Windows without MinGW's DLLs beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VV_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Tests and tools built here run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# GCC 12 warns falsely of overlapping copies inside std::string when
# optimising (its bug 105329); the warning says nothing about our code.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
