// The end of a program once main's own work is done.
#pragma once

namespace vv::db {

// Flushes the standard streams and ends the process with `code`. On Windows
// it ends there, before the DLLs are unloaded: MinGW's libstdc++ runs the
// main thread's thread_local destructors when its own DLL unloads, after Qt
// and the statically linked OpenSSL have torn down what those destructors
// use, and the process then hangs or corrupts its heap on the way out.
// Everything the program owns must already be closed. Elsewhere it returns
// `code` for main to return.
int endProcess(int code);

}  // namespace vv::db
