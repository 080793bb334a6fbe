/*
 * Replaces a file by writing a sibling "<path>.new", syncing it, renaming it over the target, and
 * then syncing the folder so the rename is recorded as well. Writing and copying share this
 * sequence; only the data source differs.
 */
#include "data/durable_file.h"

#include <vector>

#include "db/error.h"
#include "db/file_name.h"

namespace vv::data {

// "a/b.txt" gives "a"; a bare "b.txt" gives an empty string, which syncFolder turns into ".".
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of(db::kPathSeparators);
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void writeFileDurably(const std::string& path, const std::string& text, db::FileSystem& files) {
    const std::string fresh = path + ".new";
    {
        auto file = files.open(fresh, db::OpenMode::CreateTruncate);
        file->writeAt(0, text.data(), text.size());
        // Flushed before the rename so the target name never points at unwritten data.
        file->sync();
    }
    files.rename(fresh, path);
    syncFolder(folderOf(path), files);
}

void copyFileDurably(const std::string& from, const std::string& to, db::FileSystem& files) {
    const std::string fresh = to + ".new";
    {
        auto in = files.open(from, db::OpenMode::ReadOnly);
        auto out = files.open(fresh, db::OpenMode::CreateTruncate);
        std::vector<char> chunk(1 << 16);
        uint64_t at = 0;
        // Copies in 64 KiB chunks until readAt returns 0.
        for (std::size_t got; (got = in->readAt(at, chunk.data(), chunk.size())) > 0; at += got)
            out->writeAt(at, chunk.data(), got);
        out->sync();
    }
    files.rename(fresh, to);
    syncFolder(folderOf(to), files);
}

// Only db::Error is swallowed; other exceptions still propagate.
void syncFolder(const std::string& folder, db::FileSystem& files) {
    try {
        files.syncFolder(folder.empty() ? std::string(".") : folder);
    } catch (const db::Error&) {
        // Some file systems (network shares) cannot sync a folder; their
        // renames are as durable as they make them.
    }
}

}  // namespace vv::data
