// The windows of the other parts of the program, plugged into the main
// window's menu (see app/window_openers.h); the program and the tests that
// drive it whole use the same.
#pragma once

#include "app/window_openers.h"

namespace vv::app {

void plugInProgramWindows(WindowOpeners& openers);

}  // namespace vv::app
