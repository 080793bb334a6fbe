// A data folder this user may read but not change, as a network share with
// read rights only looks (the tests run as an administrator, whom the disk's
// own permissions would not stop): every open for writing and every change
// to a folder is refused as the operating system refuses it.
#pragma once

#include "db/file_system.h"

namespace vv::test {

class ReadOnlyFileSystem final : public vv::db::FileSystem {
public:
    explicit ReadOnlyFileSystem(vv::db::FileSystem& base = vv::db::FileSystem::local()) : base_(base) {}

    std::unique_ptr<vv::db::File> open(const std::string& path, vv::db::OpenMode mode) override;
    bool exists(const std::string& path) override { return base_.exists(path); }
    void remove(const std::string& path) override { refuse(path); }
    void rename(const std::string& from, const std::string&) override { refuse(from); }
    std::vector<std::string> list(const std::string& folder) override { return base_.list(folder); }
    void syncFolder(const std::string&) override {}
    bool isFolder(const std::string& path) override { return base_.isFolder(path); }
    void createFolders(const std::string& path) override { refuse(path); }
    bool createFolder(const std::string& path) override;
    void removeTree(const std::string& path) override { refuse(path); }
    void append(const std::string& path, const std::string&) override { refuse(path); }
    std::optional<uint64_t> freeSpace(const std::string& folder) override { return base_.freeSpace(folder); }
    std::optional<std::time_t> modifiedTime(const std::string& path) override { return base_.modifiedTime(path); }

    int refusals() const { return refusals_; }

private:
    [[noreturn]] void refuse(const std::string& path);

    vv::db::FileSystem& base_;
    int refusals_ = 0;
};

}  // namespace vv::test
