/*
 * Finds the user's login name as UTF-8. It asks the system first (the effective user's passwd
 * entry on POSIX, GetUserNameW on Windows), then tries USER, LOGNAME and USERNAME in that order,
 * and gives "unknown" last.
 */
#include "data/login_name.h"

#include <cstdlib>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace vv::data {

namespace {

std::string fromSystem() {
#ifdef _WIN32
    wchar_t name[257];
    DWORD size = static_cast<DWORD>(std::size(name));
    if (!GetUserNameW(name, &size)) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
    // The length counts the terminating null, so 1 or less means an empty name.
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name, -1, out.data(), n, nullptr, nullptr);
    // Drops the terminating null that the conversion wrote.
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
#else
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit, so a 16384-byte buffer is used instead.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return found->pw_name;
#endif
}

}  // namespace

std::string loginName() {
    if (std::string name = fromSystem(); !name.empty()) return name;
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"})
        if (const char* v = std::getenv(variable); v && *v) return v;
    return "unknown";
}

}  // namespace vv::data
