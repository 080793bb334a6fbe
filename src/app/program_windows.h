// The windows of the other parts of the program, plugged into the main
// window's menu (see app/window_openers.h); the program and the tests that
// drive it whole use the same.
#pragma once

#include "app/window_openers.h"
#include "shared/window_services.h"

namespace vv::app {

void plugInProgramWindows(WindowOpeners& openers);

// What the program's main window hands every window: `desktop` (the
// program's standard(), a test's own pieces) with the quick call form,
// given the same, for a completed trace.
shared::WindowServices programServices(shared::WindowServices desktop);

}  // namespace vv::app
