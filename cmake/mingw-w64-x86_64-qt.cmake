# The Windows build of the whole program: as mingw-w64-x86_64.cmake, but the
# C++ runtime is linked as DLLs, the same ones Qt's DLLs use
# (scripts/windows_qt.sh), so a process has one runtime and one heap for
# everything that crosses between the program and Qt.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT "")
