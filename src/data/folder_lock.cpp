/*
 * Takes an exclusive lock on the first byte of a lock file, opened or made when missing, and keeps
 * it in a FileLock until that object is destroyed.
 */
#include "data/folder_lock.h"

#include "db/error.h"
#include "db/file_system.h"

namespace vv::data {

std::unique_ptr<FileLock> FileLock::tryTake(const std::string& path, db::FileSystem& files) {
    std::unique_ptr<db::File> file;
    // Three tries: when CreateNew fails because another opener made the file first, the next try
    // opens it ReadWrite.
    for (int attempt = 0; attempt < 3 && !file; ++attempt) {
        try {
            file = files.open(path, db::OpenMode::ReadWrite);
        } catch (const db::Error& e) {
            // Any error but a missing file goes to the caller.
            if (e.kind() != db::ErrorKind::FileNotFound) throw;
            try {
                file = files.open(path, db::OpenMode::CreateNew);
            } catch (const db::Error&) {
                // Someone else made it in between: open theirs.
            }
        }
    }
    if (!file) throw db::Error(db::ErrorKind::Io, "Cannot open the lock file " + path);
    if (!file->tryLock(0, 1, db::LockType::Exclusive)) return nullptr;
    auto lock = std::unique_ptr<FileLock>(new FileLock);
    lock->file_ = std::move(file);
    return lock;
}

FileLock::~FileLock() {
    try {
        file_->unlock(0, 1);
    } catch (...) {
        // Closing the file lets it go as well.
    }
}

}  // namespace vv::data
