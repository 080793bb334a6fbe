// The xcb platform talks to the session bus through libdbus, which keeps a
// buffer for the life of the process; LeakSanitizer is told it is not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
