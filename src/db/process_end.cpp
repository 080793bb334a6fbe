/*
 * Flushes every C++ and C output stream, then on Windows terminates the process at once; elsewhere
 * returns the code.
 */
#include "db/process_end.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vv::db {

int endProcess(int code) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
#endif
    return code;
}

}  // namespace vv::db
