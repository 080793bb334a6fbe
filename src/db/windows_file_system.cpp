// The Windows side of the file-system seam. Every file is opened sharing
// reading, writing and deletion, so several users of a data folder (on a
// network share too) open the same table at once and a rebuilt file can be
// renamed over one that others still hold. Locks are LockFileEx byte-range
// locks, which belong to the handle: one File, one handle, so two table
// objects of one program conflict as two programs do, as on POSIX.
//
// Windows locks stack where POSIX ones replace each other, and are released
// only exactly as taken: each File keeps what it holds (held_locks.h) so the
// engine sees POSIX's rules. They are also mandatory (they stop reads and
// writes of others), which the engine never meets: it locks bytes far beyond
// the data (lock_layout.h).
//
// Paths are UTF-8 texts; '/' and '\' both separate. They go to the system in
// their long form (\\?\C:\... or \\?\UNC\server\share\...), so a data folder
// deep in a share is not cut at 260 characters. File names ignore case, as
// the file system itself does.
#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "db/error.h"
#include "db/file_system.h"
#include "db/held_locks.h"

namespace vv::db {
namespace {

std::string systemMessage(DWORD err) {
    char* text = nullptr;
    const DWORD n =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, err, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n && text ? std::string(text, n) : "error " + std::to_string(err);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

bool isMissing(DWORD err) {
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME ||
           err == ERROR_BAD_NETPATH || err == ERROR_BAD_NET_NAME;
}

[[noreturn]] void fail(const std::string& path, const char* what, DWORD err) {
    const ErrorKind kind = isMissing(err) ? ErrorKind::FileNotFound : ErrorKind::Io;
    throw Error(kind, path + ": " + what + " failed: " + systemMessage(err));
}

std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string narrow(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// The path as the system takes it without the 260-character limit: made
// absolute (the \\?\ form takes no relative parts, "." or ".."), then
// prefixed. Already prefixed paths and device paths pass unchanged.
std::wstring systemPath(const std::string& path) {
    std::wstring wide = widen(path.empty() ? std::string(".") : path);
    for (auto& c : wide)
        if (c == L'/') c = L'\\';
    if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return wide;
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) return wide;
    full.resize(written);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

class WindowsFile final : public File {
public:
    WindowsFile(HANDLE handle, std::string path, bool readOnly)
        : handle_(handle),
          path_(std::move(path)),
          readOnly_(readOnly),
          held_({[this](uint64_t offset, uint64_t length, LockType type, bool wait) {
                     return acquire(offset, length, type, wait);
                 },
                 [this](uint64_t offset, uint64_t length) { release(offset, length); }}) {}
    ~WindowsFile() override {
        // Closing drops the locks too, but only when the system gets to it:
        // released here they are free for the next opener at once.
        held_.dropAll();
        CloseHandle(handle_);
    }

    std::size_t readAt(uint64_t offset, void* buffer, std::size_t size) override {
        std::size_t done = 0;
        auto* out = static_cast<char*>(buffer);
        while (done < size) {
            OVERLAPPED at = position(offset + done);
            DWORD n = 0;
            if (!ReadFile(handle_, out + done, chunk(size - done), &n, &at)) {
                const DWORD err = GetLastError();
                if (err == ERROR_HANDLE_EOF) break;
                fail(path_, "read", err);
            }
            if (n == 0) break;
            done += n;
        }
        return done;
    }

    void writeAt(uint64_t offset, const void* data, std::size_t size) override {
        std::size_t done = 0;
        const auto* in = static_cast<const char*>(data);
        while (done < size) {
            OVERLAPPED at = position(offset + done);
            DWORD n = 0;
            if (!WriteFile(handle_, in + done, chunk(size - done), &n, &at)) fail(path_, "write", GetLastError());
            done += n;
        }
    }

    uint64_t size() override {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(handle_, &size)) fail(path_, "size", GetLastError());
        return static_cast<uint64_t>(size.QuadPart);
    }

    void truncate(uint64_t size) override {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
        if (!SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end))
            fail(path_, "truncate", GetLastError());
    }

    void sync() override {
        if (!FlushFileBuffers(handle_)) fail(path_, "sync", GetLastError());
    }

    bool tryLock(uint64_t offset, uint64_t length, LockType type) override {
        refuseExclusiveWhenReadOnly(type);
        return held_.take(offset, length, type, false);
    }

    void lock(uint64_t offset, uint64_t length, LockType type) override {
        refuseExclusiveWhenReadOnly(type);
        held_.take(offset, length, type, true);
    }

    void unlock(uint64_t offset, uint64_t length) override { held_.drop(offset, length); }

    const std::string& path() const override { return path_; }

private:
    static OVERLAPPED position(uint64_t offset) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        return at;
    }

    static DWORD chunk(std::size_t left) {
        constexpr std::size_t kMax = std::size_t{1} << 30;
        return static_cast<DWORD>(left < kMax ? left : kMax);
    }

    // One LockFileEx call; false when another holder conflicts and we do not wait.
    bool acquire(uint64_t offset, uint64_t length, LockType type, bool wait) {
        OVERLAPPED at = position(offset);
        DWORD flags = type == LockType::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
        if (!wait) flags |= LOCKFILE_FAIL_IMMEDIATELY;
        if (LockFileEx(handle_, flags, 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &at))
            return true;
        const DWORD err = GetLastError();
        if (!wait && (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING)) return false;
        fail(path_, "lock", err);
    }

    // Never fails the caller: a lock the system no longer holds is no lock.
    void release(uint64_t offset, uint64_t length) {
        OVERLAPPED at = position(offset);
        UnlockFileEx(handle_, 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &at);
    }

    // Windows grants them on a file open for reading; POSIX, and so the
    // engine's expectations, do not.
    void refuseExclusiveWhenReadOnly(LockType type) const {
        if (readOnly_ && type == LockType::Exclusive)
            throw Error(ErrorKind::Io, path_ + ": lock failed: the file is open for reading only");
    }

    HANDLE handle_;
    std::string path_;
    bool readOnly_;
    HeldLocks held_;
};

// The engine replaces and deletes files that others (and its own table
// objects) still hold open, as POSIX allows: the name changes at once and
// the holders keep the old contents. Windows 10 offers the same on NTFS and
// SMB through the POSIX flags of FileRenameInfoEx and FileDispositionInfoEx;
// where they are refused the classic calls run instead.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kRenameReplaceIfExists = 0x1, kRenamePosixSemantics = 0x2;
constexpr DWORD kDispositionDelete = 0x1, kDispositionPosixSemantics = 0x2;

HANDLE openForRenaming(const std::wstring& name) {
    return CreateFileW(name.c_str(), DELETE | SYNCHRONIZE | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool replaceAtOnce(const std::wstring& source, const std::wstring& target) {
    const HANDLE file = openForRenaming(source);
    if (file == INVALID_HANDLE_VALUE) return false;
    struct RenameInfo {
        DWORD flags;
        HANDLE root;
        DWORD nameBytes;
        wchar_t name[1];
    };
    std::vector<char> buffer(sizeof(RenameInfo) + target.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<RenameInfo*>(buffer.data());
    info->flags = kRenameReplaceIfExists | kRenamePosixSemantics;
    info->root = nullptr;
    info->nameBytes = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), info->name);
    info->name[target.size()] = L'\0';
    bool done = SetFileInformationByHandle(file, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size()));
    // Written through, as MOVEFILE_WRITE_THROUGH would.
    if (done) FlushFileBuffers(file);
    CloseHandle(file);
    return done;
}

bool removeAtOnce(const std::wstring& name) {
    const HANDLE file = CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD flags = kDispositionDelete | kDispositionPosixSemantics;
    const bool done = SetFileInformationByHandle(file, kFileDispositionInfoEx, &flags, sizeof flags);
    CloseHandle(file);
    return done;
}

class WindowsFileSystem final : public FileSystem {
public:
    std::unique_ptr<File> open(const std::string& path, OpenMode mode) override {
        const std::wstring name = systemPath(path);
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            throw Error(ErrorKind::Io, path + ": is a folder, not a file");
        DWORD access = GENERIC_READ | GENERIC_WRITE;
        DWORD disposition = OPEN_EXISTING;
        switch (mode) {
            case OpenMode::ReadWrite: break;
            case OpenMode::ReadOnly: access = GENERIC_READ; break;
            case OpenMode::CreateNew: disposition = CREATE_NEW; break;
            case OpenMode::CreateTruncate: disposition = OPEN_ALWAYS; break;
        }
        const HANDLE handle = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) fail(path, "open", GetLastError());
        auto file = std::make_unique<WindowsFile>(handle, path, mode == OpenMode::ReadOnly);
        // Emptied in place rather than with CREATE_ALWAYS, which refuses
        // hidden or system files and resets their attributes.
        if (mode == OpenMode::CreateTruncate) file->truncate(0);
        return file;
    }

    bool exists(const std::string& path) override {
        return GetFileAttributesW(systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    void remove(const std::string& path) override {
        const std::wstring name = systemPath(path);
        if (removeAtOnce(name)) return;
        if (!DeleteFileW(name.c_str())) {
            const DWORD err = GetLastError();
            if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) fail(path, "delete", err);
        }
    }

    void rename(const std::string& from, const std::string& to) override {
        const std::wstring source = systemPath(from), target = systemPath(to);
        if (replaceAtOnce(source, target)) return;
        // Older systems and some file servers: one step that replaces the
        // target, written through before it returns. It is refused while
        // someone has the target open; ReplaceFileW is not, as long as every
        // holder shares deletion, as every File here does.
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
        const DWORD err = GetLastError();
        if (err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION) fail(from, "rename", err);
        if (!ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            fail(from, "rename", err);
    }

    std::vector<std::string> list(const std::string& folder) override {
        std::wstring pattern = systemPath(folder);
        if (pattern.back() != L'\\') pattern += L'\\';
        pattern += L'*';
        WIN32_FIND_DATAW entry{};
        const HANDLE search =
            FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE) fail(folder, "list", GetLastError());
        std::vector<std::string> names;
        do {
            const std::string name = narrow(entry.cFileName);
            if (name != "." && name != "..") names.push_back(name);
        } while (FindNextFileW(search, &entry));
        const DWORD err = GetLastError();
        FindClose(search);
        if (err != ERROR_NO_MORE_FILES) fail(folder, "list", err);
        return names;
    }

    void syncFolder(const std::string& folder) override {
        // Windows keeps folder entries durable itself (renames are written
        // through above); there is no folder handle to flush. A missing
        // folder is still an error, as on POSIX.
        const DWORD attributes = GetFileAttributesW(systemPath(folder).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) fail(folder, "open folder", GetLastError());
    }
};

}  // namespace

FileSystem& FileSystem::local() {
    static WindowsFileSystem fs;
    return fs;
}

}  // namespace vv::db
