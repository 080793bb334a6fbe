/*
 * Passes reads to the base file system and turns every write or folder change into a counted,
 * thrown permission-denied I/O error; creating a folder that already exists returns false instead.
 */
#include "support/read_only_file_system.h"

#include "db/error.h"

namespace vv::test {

std::unique_ptr<vv::db::File> ReadOnlyFileSystem::open(const std::string& path, vv::db::OpenMode mode) {
    if (mode != vv::db::OpenMode::ReadOnly) refuse(path);
    return base_.open(path, mode);
}

bool ReadOnlyFileSystem::createFolder(const std::string& path) {
    if (base_.isFolder(path)) return false;
    refuse(path);
}

void ReadOnlyFileSystem::refuse(const std::string& path) {
    ++refusals_;
    throw vv::db::Error(vv::db::ErrorKind::Io, path + ": open failed: Permission denied");
}

}  // namespace vv::test
