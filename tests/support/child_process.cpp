/*
 * Runs registered test bodies in child processes of the test program. Bodies register by name in a
 * static map. On Windows, spawn re-launches the program with --vv-child=<name> and quoted
 * arguments, which runChildIfAsked recognises. On other systems, spawn forks and runs the body
 * directly. waitFor returns the exit code and killHard ends a child, while SignalFile and LineLog
 * let parent and child coordinate through files on disk.
 */
#include "support/child_process.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vv::test {
namespace {

constexpr const char* kChildOption = "--vv-child=";

// A function-local static, so registrations made by static objects in other files find the map
// already built, whatever the initialisation order.
std::map<std::string, ChildBody>& bodies() {
    static std::map<std::string, ChildBody> all;
    return all;
}

// Exit codes: 2 for an unknown name, 1 when the body throws a std::exception, 0 on success.
int runBody(const std::string& name, const ChildArgs& args) {
    const auto it = bodies().find(name);
    if (it == bodies().end()) {
        std::fprintf(stderr, "child: no body named %s\n", name.c_str());
        return 2;
    }
    try {
        it->second(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "child %s: %s\n", name.c_str(), e.what());
        return 1;
    }
    return 0;
}

#ifdef _WIN32
// One argument quoted as the C runtime splits a command line again.
std::wstring quoted(const std::string& text) {
    std::wstring wide(text.begin(), text.end());
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : wide) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}
#endif

}  // namespace

ChildBodyRegistration::ChildBodyRegistration(const char* name, ChildBody body) { bodies()[name] = body; }

int runChildIfAsked(int argc, char** argv) {
    // -1 means this run is not a child, because argv[1] does not start with the option.
    if (argc < 2) return -1;
    const std::string first = argv[1];
    if (first.rfind(kChildOption, 0) != 0) return -1;
    // The name follows the option, and the remaining arguments after it become ChildArgs.
    return runBody(first.substr(std::string(kChildOption).size()), ChildArgs(argv + 2, argv + argc));
}

#ifdef _WIN32

Child spawn(const std::string& body, const ChildArgs& args) {
    wchar_t program[32768];
    const DWORD n = GetModuleFileNameW(nullptr, program, 32768);
    std::wstring command = L"\"" + std::wstring(program, n) + L"\" " + quoted(kChildOption + body);
    for (const auto& arg : args) command += L" " + quoted(arg);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "cannot start a child: error %lu\n", GetLastError());
        std::abort();
    }
    // Only the process handle is kept. It lives in Child.id until waitFor closes it.
    CloseHandle(process.hThread);
    return Child{reinterpret_cast<std::intptr_t>(process.hProcess)};
}

int waitFor(Child& child) {
    const auto handle = reinterpret_cast<HANDLE>(child.id);
    WaitForSingleObject(handle, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(handle, &code);
    CloseHandle(handle);
    child.id = 0;
    return static_cast<int>(code);
}

void killHard(Child& child) { TerminateProcess(reinterpret_cast<HANDLE>(child.id), kKilledExitCode); }

void exitChild(int code) { ExitProcess(static_cast<UINT>(code)); }

#else

Child spawn(const std::string& body, const ChildArgs& args) {
    const pid_t pid = fork();
    // The forked copy runs the body and leaves through _exit, which skips atexit handlers and
    // static destructors copied from the parent.
    if (pid == 0) _exit(runBody(body, args));
    return Child{pid};
}

int waitFor(Child& child) {
    int status = 0;
    waitpid(static_cast<pid_t>(child.id), &status, 0);
    child.id = 0;
    // A death by signal maps to 128 plus the signal number, for example SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void killHard(Child& child) { kill(static_cast<pid_t>(child.id), SIGKILL); }

void exitChild(int code) { _exit(code); }

#endif

// Never returns on its own. The child stays here until the parent kills it.
void waitToBeKilled() {
    for (;;) sleepMilliseconds(1000);
}

void sleepMilliseconds(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void SignalFile::raise() const { std::ofstream(path_).put('x'); }

// Polls every millisecond until the file exists, with no time limit.
void SignalFile::wait() const {
    for (;;) {
        if (std::ifstream(path_).good()) return;
        sleepMilliseconds(1);
    }
}

void LineLog::say(const std::string& line) const {
    // Opened, written and closed per line: on disk before the caller goes on.
    std::FILE* file = std::fopen(path_.c_str(), "ab");
    // Exit code 3 marks a log line that could not be opened or written.
    if (!file) exitChild(3);
    const std::string text = line + "\n";
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) exitChild(3);
    std::fclose(file);
}

std::vector<std::string> LineLog::lines() const {
    std::ifstream in(path_, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        // A final line without a newline is dropped, because it may have been cut by a kill.
        if (end == std::string::npos) break;  // cut by a kill
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

}  // namespace vv::test
