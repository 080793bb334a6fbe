#include "data/durable_file.h"

#include "db/error.h"
#include "db/file_name.h"

namespace vv::data {

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of(db::kPathSeparators);
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void writeFileDurably(const std::string& path, const std::string& text, db::FileSystem& files) {
    const std::string fresh = path + ".new";
    {
        auto file = files.open(fresh, db::OpenMode::CreateTruncate);
        file->writeAt(0, text.data(), text.size());
        file->sync();
    }
    files.rename(fresh, path);
    syncFolder(folderOf(path), files);
}

void syncFolder(const std::string& folder, db::FileSystem& files) {
    try {
        files.syncFolder(folder.empty() ? std::string(".") : folder);
    } catch (const db::Error&) {
        // Some file systems (network shares) cannot sync a folder; their
        // renames are as durable as they make them.
    }
}

}  // namespace vv::data
