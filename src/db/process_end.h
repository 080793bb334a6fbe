// The end of a program once main's own work is done.
#pragma once

namespace vv::db {

// Flushes the standard streams and ends the process with `code`. On Windows
// it ends there, before the DLLs are unloaded: MinGW's libstdc++ runs the
// main thread's thread_local destructors (Qt has some) when its own DLL
// unloads, after Qt6Core.dll has torn down what they use, and the process
// then hangs on the way out. Everything the program owns must already be
// closed. Elsewhere it returns `code` for main to return.
int endProcess(int code);

}  // namespace vv::db
