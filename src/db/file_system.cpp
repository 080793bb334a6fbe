/*
 * Supplies the platform-independent parts of File and FileSystem: an exact read that turns a short
 * read into CorruptFile, a case-blind lookup of a name in a folder, path joining, and default
 * folder and whole-file operations built on std::filesystem. The defaults pass each UTF-8 path
 * through native() and report failures as Io errors via failed(); isFolder, freeSpace and
 * modifiedTime report trouble as false or nullopt instead. findIgnoringCase uses only the virtual
 * exists and list, so it works on any implementation of them.
 */
#include "db/file_system.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "db/error.h"

namespace vv::db {

void File::readExact(uint64_t offset, void* buffer, std::size_t size) {
    // readAt comes back short only at end of file, so asking 8 bytes at offset 0 of a 5-byte file
    // gets 5 and throws.
    if (readAt(offset, buffer, size) != size)
        throw Error(ErrorKind::CorruptFile, path() + ": unexpected end of file at offset " + std::to_string(offset));
}

namespace {
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    // Only ASCII A-Z are folded; bytes of non-ASCII letters must match exactly. The size check
    // comes first so std::equal never reads past b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lx = (x >= 'A' && x <= 'Z') ? x + 32 : x;
               auto ly = (y >= 'A' && y <= 'Z') ? y + 32 : y;
               return lx == ly;
           });
}
}  // namespace

std::optional<std::string> FileSystem::findIgnoringCase(const std::string& folder, const std::string& name) {
    const std::string exact = joinPath(folder, name);
#ifdef _WIN32
    // The system ignores case itself; the listing gives the name as stored.
    constexpr bool kExactFirst = false;
#else
    constexpr bool kExactFirst = true;
#endif
    // On POSIX a hit on the exact name saves listing the folder; the listing is needed only when
    // the stored case differs.
    if (kExactFirst && exists(exact)) return exact;
    std::vector<std::string> names;
    try {
        names = list(folder);
    } catch (const Error&) {
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());  // the same pick every time when several differ only in case
    for (const auto& entry : names)
        if (equalsIgnoringCase(entry, name)) return joinPath(folder, entry);
    // Windows also folds the case of letters beyond ASCII.
    if (!kExactFirst && exists(exact)) return exact;
    return std::nullopt;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    // An empty folder leaves the name relative to the current directory.
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
#ifdef _WIN32
    if (folder.back() == '\\' || folder.back() == ':') return folder + name;  // "c:\data\", "c:"
#endif
    return folder + "/" + name;
}

// ---------------------------------------------------------------- folders

namespace {

// Paths are UTF-8 everywhere in the program, as the Windows side reads them.
std::filesystem::path native(const std::string& path) {
    // Building from a u8string makes std::filesystem read the bytes as UTF-8 rather than in the
    // native narrow encoding.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

[[noreturn]] void failed(const std::string& path, const char* what, const std::error_code& ec) {
    throw Error(ErrorKind::Io, path + ": " + what + " failed: " + ec.message());
}

}  // namespace

bool FileSystem::isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(native(path), ec);
}

void FileSystem::createFolders(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(native(path), ec);
    if (ec) failed(path, "creating the folder", ec);
}

bool FileSystem::createFolder(const std::string& path) {
    std::error_code ec;
    const bool made = std::filesystem::create_directory(native(path), ec);
    if (ec) failed(path, "creating the folder", ec);
    return made && !ec;
}

void FileSystem::removeTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(native(path), ec);
    // A path that is already gone is not a failure.
    if (ec && ec != std::errc::no_such_file_or_directory) failed(path, "removing the folder", ec);
}

void FileSystem::append(const std::string& path, const std::string& bytes) {
    std::ofstream out(native(path), std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checking after close also catches errors hit while flushing the buffered write.
    if (!out) throw Error(ErrorKind::Io, path + ": appending failed");
}

std::optional<uint64_t> FileSystem::freeSpace(const std::string& folder) {
    std::error_code ec;
    const auto space = std::filesystem::space(native(folder), ec);
    if (ec) return std::nullopt;
    // available counts the space open to this user, which can be less than the volume's free
    // space.
    return space.available;
}

std::optional<std::time_t> FileSystem::modifiedTime(const std::string& path) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(native(path), ec);
    if (ec) return std::nullopt;
    // The file clock is converted to the system clock, then cut to whole seconds for time_t.
    return std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
}

}  // namespace vv::db
