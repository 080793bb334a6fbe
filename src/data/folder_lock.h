// A lock held on a file for as long as the object lives, and let go by the
// system when the process ends however it ends: the export lock, the import
// lock, and the mark that a staging folder is still in use. The file stays
// behind (removing it would race with the next opener).
#pragma once

#include <memory>
#include <string>

#include "db/file_system.h"

namespace vv::data {

class FileLock {
public:
    // The lock on `path` (made when missing), or null when another process,
    // or another FileLock of this one, holds it. Throws vv::db::Error (Io)
    // when the file cannot be made.
    static std::unique_ptr<FileLock> tryTake(const std::string& path, db::FileSystem& files = db::FileSystem::local());
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    FileLock() = default;
    std::unique_ptr<db::File> file_;
};

}  // namespace vv::data
