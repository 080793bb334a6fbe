// Real processes for the tests of several users at once. A child runs a
// named body: a function registered with VV_CHILD_BODY that takes its
// arguments as texts. On POSIX the child is a forked copy of the test
// program; Windows has no fork, so there the test program is started again
// with "--vv-child=<name>" and the arguments, and its main() runs the body
// instead of the tests (see test_main.cpp). Either way the body sees only
// its arguments and the files they name, never the parent's memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vv::test {

using ChildArgs = std::vector<std::string>;
using ChildBody = void (*)(const ChildArgs&);

// Adds `body` to the bodies a child can run; used through VV_CHILD_BODY.
struct ChildBodyRegistration {
    ChildBodyRegistration(const char* name, ChildBody body);
};

// Defines a child body: VV_CHILD_BODY(appendRecords) { ... args[0] ... }
#define VV_CHILD_BODY(name)                                                         \
    static void name(const ::vv::test::ChildArgs& args);                            \
    static const ::vv::test::ChildBodyRegistration name##Registration(#name, name); \
    static void name([[maybe_unused]] const ::vv::test::ChildArgs& args)

// A started child.
struct Child {
    std::intptr_t id = 0;  // the process id on POSIX, the process handle on Windows
};

// The exit code waitFor gives for a child ended by killHard (as 128 + SIGKILL).
inline constexpr int kKilledExitCode = 128 + 9;

// Runs the body named `body` with `args` in a child process; the child exits
// 0 when the body returns, 1 (saying why on stderr) when it throws, or the
// code it gives exitChild.
Child spawn(const std::string& body, const ChildArgs& args = {});

// Waits for the child: its exit code, or kKilledExitCode when killed.
int waitFor(Child& child);

// Ends the child at once, as a power cut would end the program: no
// destructor, no flush of its own buffers.
void killHard(Child& child);

// Ends the running child with `code` at once.
[[noreturn]] void exitChild(int code);

// Waits until killed (a body that must be stopped in the middle).
[[noreturn]] void waitToBeKilled();

void sleepMilliseconds(int milliseconds);

// The arguments of this process's main(): runs the body a child was started
// for and returns its exit code, or returns -1 when this is no child.
int runChildIfAsked(int argc, char** argv);

// A one-way signal between processes through a file: one raises it, the
// other waits until it has been raised. The file lies in a test's folder.
class SignalFile {
public:
    explicit SignalFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    void raise() const;
    void wait() const;

private:
    std::string path_;
};

// Lines written by children, each complete on disk when say() returns (a
// child killed later loses none of them; one killed while writing leaves a
// cut line, which readers skip).
class LineLog {
public:
    explicit LineLog(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    void say(const std::string& line) const;
    // Every complete line, in order.
    std::vector<std::string> lines() const;
    bool empty() const { return lines().empty(); }

private:
    std::string path_;
};

}  // namespace vv::test
