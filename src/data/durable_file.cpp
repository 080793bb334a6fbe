#include "data/durable_file.h"

#include <filesystem>

#include "db/error.h"
#include "db/file_system.h"

namespace vv::data {

void writeFileDurably(const std::string& path, const std::string& text) {
    auto& files = db::FileSystem::local();
    const std::string fresh = path + ".new";
    {
        auto file = files.open(fresh, db::OpenMode::CreateTruncate);
        file->writeAt(0, text.data(), text.size());
        file->sync();
    }
    files.rename(fresh, path);
    syncFolder(std::filesystem::path(path).parent_path().string());
}

void syncFolder(const std::string& folder) {
    try {
        db::FileSystem::local().syncFolder(folder.empty() ? std::string(".") : folder);
    } catch (const db::Error&) {
        // Some file systems (network shares) cannot sync a folder; their
        // renames are as durable as they make them.
    }
}

}  // namespace vv::data
