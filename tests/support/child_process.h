// Real processes for the tests of several users at once: a child runs a
// piece of the test in a forked copy of the test program.
#pragma once

#include <sys/types.h>

#include <functional>

namespace vv::test {

// Runs `body` in a child process; the child exits 0 when it returns
// normally and 1 (saying why on stderr) when it throws.
pid_t spawn(const std::function<void()>& body);

// Waits for the child: its exit code, or 128 + the signal that ended it.
int waitFor(pid_t pid);

}  // namespace vv::test
