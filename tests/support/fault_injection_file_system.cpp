/*
 * Wraps a base file system and keeps, per path, a shared Tracked record of what that file would
 * hold after a power cut. Every change passes countChange under mutex_, which can stop the program
 * at a chosen change. File writes and truncations also pass beforeChange, which counts write
 * attempts, throws injected failures and snapshots a file's content the first time it changes. A
 * sync makes the current content the durable state through synced. crashLocked marks open files
 * dead and releases their locks, then restores or removes each changed file on the base and
 * forgets all records.
 */
#include "support/fault_injection_file_system.h"

#include "db/file_system.h"
#include "db/error.h"

namespace vv::test {

using db::Error;
using db::ErrorKind;
using db::LockType;
using db::OpenMode;

namespace {

// Sizes the buffer from size(), then shrinks it to the count readAt returned, so a short read
// gives fewer bytes instead of trailing zeros.
std::vector<unsigned char> readAll(db::File& file) {
    std::vector<unsigned char> bytes(file.size());
    bytes.resize(file.readAt(0, bytes.data(), bytes.size()));
    return bytes;
}

}  // namespace

// What a crash would leave of one file.
struct FaultInjectionFileSystem::Tracked {
    bool known = false;    // durable state recorded yet (otherwise: as found on disk)
    bool existed = false;  // the file survives a crash
    // The content a crash restores; it matters only once known is set and existed is true.
    std::vector<unsigned char> durable;
    bool changed = false;  // written since that state
};

class FaultInjectionFileSystem::TrackedFile final : public db::File {
public:
    TrackedFile(FaultInjectionFileSystem& fs, std::unique_ptr<db::File> inner, std::shared_ptr<Tracked> tracked)
        : fs_(fs), inner_(std::move(inner)), tracked_(std::move(tracked)) {}

    // Leaving openFiles_ keeps crashLocked from touching a destroyed file; the mutex is needed
    // because crashLocked walks that set while holding it.
    ~TrackedFile() override {
        std::lock_guard<std::mutex> guard(fs_.mutex_);
        fs_.openFiles_.erase(this);
    }

    std::size_t readAt(uint64_t offset, void* buffer, std::size_t size) override {
        return inner_->readAt(offset, buffer, size);
    }

    void writeAt(uint64_t offset, const void* data, std::size_t size) override {
        // beforeChange returns false for a dead file, so the write is dropped without error; when
        // it throws (injected fault or stop), nothing reaches the base.
        if (fs_.beforeChange(*this, true)) inner_->writeAt(offset, data, size);
    }

    uint64_t size() override { return inner_->size(); }

    void truncate(uint64_t size) override {
        if (fs_.beforeChange(*this, false)) inner_->truncate(size);
    }

    // A sync counts as a change, so a stop set on it throws before the base sync; only after the
    // base sync does synced take the content as durable.
    void sync() override {
        if (dead_) return;
        {
            std::lock_guard<std::mutex> guard(fs_.mutex_);
            fs_.countChange(inner_->path());
        }
        if (dead_) return;
        inner_->sync();
        fs_.synced(*this);
    }

    bool tryLock(uint64_t offset, uint64_t length, LockType type) override {
        // A dead file reports every lock as granted without taking it, and its lock and unlock
        // calls do nothing.
        return dead_ || inner_->tryLock(offset, length, type);
    }

    void lock(uint64_t offset, uint64_t length, LockType type) override {
        if (!dead_) inner_->lock(offset, length, type);
    }

    void unlock(uint64_t offset, uint64_t length) override {
        if (!dead_) inner_->unlock(offset, length);
    }

    const std::string& path() const override { return inner_->path(); }

private:
    friend class FaultInjectionFileSystem;
    FaultInjectionFileSystem& fs_;
    std::unique_ptr<db::File> inner_;
    std::shared_ptr<Tracked> tracked_;  // null when opened read only
    bool dead_ = false;
};

FaultInjectionFileSystem::FaultInjectionFileSystem(db::FileSystem& base) : base_(base) {}

FaultInjectionFileSystem::~FaultInjectionFileSystem() = default;

// For a path that did not exist, known is set with existed false, so a crash before any sync
// deletes it; an existing file keeps known false until its first change snapshots it.
std::shared_ptr<FaultInjectionFileSystem::Tracked> FaultInjectionFileSystem::track(const std::string& path,
                                                                                   bool existedBefore) {
    auto& entry = tracked_[path];
    if (!entry) {
        entry = std::make_shared<Tracked>();
        if (!existedBefore) entry->known = true;  // a new file: gone after a crash until synced
    }
    return entry;
}

// Creating modes count as a change before the base open, so a stop there leaves no file. ReadOnly
// files get no record and their changes are never restored.
std::unique_ptr<db::File> FaultInjectionFileSystem::open(const std::string& path, OpenMode mode) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (mode == OpenMode::CreateNew || mode == OpenMode::CreateTruncate) countChange(path);
    std::unique_ptr<db::File> inner;
    std::shared_ptr<Tracked> tracked;
    switch (mode) {
        case OpenMode::ReadOnly: inner = base_.open(path, mode); break;
        case OpenMode::ReadWrite:
            inner = base_.open(path, mode);
            tracked = track(path, true);
            break;
        case OpenMode::CreateNew:
            inner = base_.open(path, mode);
            // Any earlier record is dropped so the new file starts as not surviving a crash until
            // synced.
            tracked_.erase(path);
            tracked = track(path, false);
            tracked->changed = true;
            break;
        case OpenMode::CreateTruncate: {
            // Asked before the base open, which would create the file and make it look old.
            const bool existed = base_.exists(path);
            tracked = track(path, existed);
            // The snapshot must be read before the truncating open below empties the file.
            if (!tracked->known) {  // keep what the truncation is about to destroy
                tracked->durable = readAll(*base_.open(path, OpenMode::ReadOnly));
                tracked->existed = tracked->known = true;
            }
            inner = base_.open(path, mode);
            tracked->changed = true;
            break;
        }
    }
    // mutex_ is still held here, so registration cannot race crashLocked.
    auto file = std::make_unique<TrackedFile>(*this, std::move(inner), std::move(tracked));
    openFiles_.insert(file.get());
    return file;
}

bool FaultInjectionFileSystem::beforeChange(TrackedFile& file, bool isWrite) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (file.dead_) return false;
    countChange(file.path());
    if (isWrite) {
        // failAt_ is an absolute attempt number: with attempts_ at 5, failNthWrite(2) sets it to
        // 7, so attempt 6 passes and 7 throws; with andAllAfter, 8 and later throw too. A failed
        // write still counted as a change above but adds nothing to writes_ and takes no snapshot.
        const uint64_t attempt = ++attempts_;
        if (failAt_ != 0 && (attempt == failAt_ || (failAfter_ && attempt > failAt_)))
            throw Error(ErrorKind::Io, file.path() + ": write failed: injected fault");
        ++writes_;
    }
    if (auto& t = file.tracked_) {
        if (!t->known) {
            // Taken before the caller passes the change on, so it holds the content from before
            // the first change.
            t->durable = readAll(*file.inner_);
            t->existed = t->known = true;
        }
        t->changed = true;
    }
    return true;
}

// Runs after the base sync: the content now on disk becomes what a crash restores, and changed is
// cleared so a crash leaves the file alone.
void FaultInjectionFileSystem::synced(TrackedFile& file) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (file.dead_ || !file.tracked_) return;
    auto& t = *file.tracked_;
    t.durable = readAll(*file.inner_);
    t.existed = t.known = true;
    t.changed = false;
}

bool FaultInjectionFileSystem::exists(const std::string& path) { return base_.exists(path); }

// Dropping the record makes the deletion durable at once: a crash will not bring the file back.
void FaultInjectionFileSystem::remove(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    countChange(path);
    base_.remove(path);
    tracked_.erase(path);
}

// The record follows the file to its new name. If the source was untracked, any record of the
// target is dropped, since the target now holds content that counts as durable as found. A rename
// onto itself leaves the records as they are.
void FaultInjectionFileSystem::rename(const std::string& from, const std::string& to) {
    std::lock_guard<std::mutex> guard(mutex_);
    countChange(from);
    base_.rename(from, to);
    if (from == to) return;
    auto it = tracked_.find(from);
    if (it == tracked_.end()) {
        tracked_.erase(to);
        return;
    }
    auto moved = it->second;
    tracked_.erase(it);
    tracked_[to] = std::move(moved);
}

std::vector<std::string> FaultInjectionFileSystem::list(const std::string& folder) { return base_.list(folder); }

void FaultInjectionFileSystem::syncFolder(const std::string& folder) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        countChange(folder);
    }
    base_.syncFolder(folder);
}

bool FaultInjectionFileSystem::isFolder(const std::string& path) { return base_.isFolder(path); }

void FaultInjectionFileSystem::createFolders(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    countChange(path);
    base_.createFolders(path);
}

bool FaultInjectionFileSystem::createFolder(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    countChange(path);
    return base_.createFolder(path);
}

void FaultInjectionFileSystem::removeTree(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    countChange(path);
    base_.removeTree(path);
    // Drops records under the folder by prefix: removeTree("a") drops "a/x" and "a/b/y" but not
    // "ab/x".
    for (auto it = tracked_.begin(); it != tracked_.end();)
        it = it->first.rfind(path + "/", 0) == 0 ? tracked_.erase(it) : std::next(it);
}

void FaultInjectionFileSystem::append(const std::string& path, const std::string& bytes) {
    std::lock_guard<std::mutex> guard(mutex_);
    countChange(path);
    // An append is a write that nobody syncs: a crash may drop it, which
    // costs a journal line and nothing else, so it is passed straight on.
    base_.append(path, bytes);
}

std::optional<uint64_t> FaultInjectionFileSystem::freeSpace(const std::string& folder) {
    return base_.freeSpace(folder);
}

std::optional<std::time_t> FaultInjectionFileSystem::modifiedTime(const std::string& path) {
    return base_.modifiedTime(path);
}

// stopAt_ is absolute: with changes_ at 10, stopAtChange(3) sets it to 13, and the 13th change
// runs the crash and throws. Callers count before acting, so the stopping change is never made.
// Once stopped, every change throws here without being counted.
void FaultInjectionFileSystem::countChange(const std::string& path) {
    if (stopped_) throw Error(ErrorKind::Io, path + ": the program has stopped (injected)");
    ++changes_;
    if (stopAt_ == 0 || changes_ != stopAt_) return;
    crashLocked();
    stopped_ = true;
    throw Error(ErrorKind::Io, path + ": the program stopped here (injected)");
}

void FaultInjectionFileSystem::stopAtChange(uint64_t n) {
    std::lock_guard<std::mutex> guard(mutex_);
    stopAt_ = n == 0 ? 0 : changes_ + n;
}

void FaultInjectionFileSystem::revive() {
    std::lock_guard<std::mutex> guard(mutex_);
    stopped_ = false;
    stopAt_ = 0;
}

bool FaultInjectionFileSystem::stopped() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return stopped_;
}

uint64_t FaultInjectionFileSystem::changeCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return changes_;
}

void FaultInjectionFileSystem::failNthWrite(uint64_t n, bool andAllAfter) {
    std::lock_guard<std::mutex> guard(mutex_);
    failAt_ = n == 0 ? 0 : attempts_ + n;
    failAfter_ = andAllAfter;
}

void FaultInjectionFileSystem::clearFaults() { failNthWrite(0); }

uint64_t FaultInjectionFileSystem::writeCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return writes_;
}

void FaultInjectionFileSystem::crash() {
    std::lock_guard<std::mutex> guard(mutex_);
    crashLocked();
}

// Marking files dead first means later calls through them change nothing; the restores below go
// straight to base_, so they are neither counted nor tracked.
void FaultInjectionFileSystem::crashLocked() {
    // The dead program's locks go first, as the kernel drops them with it.
    for (TrackedFile* file : openFiles_) {
        if (file->dead_) continue;
        file->dead_ = true;
        // A length of 0 asks for the whole range from offset 0 to the end of the file.
        file->inner_->unlock(0, 0);
    }
    for (const auto& [path, t] : tracked_) {
        // Unchanged files already hold their durable content; a record with known unset was never
        // changed through the wrapper.
        if (!t->changed || !t->known) continue;
        if (!t->existed) {
            base_.remove(path);
            continue;
        }
        auto restored = base_.open(path, OpenMode::CreateTruncate);
        if (!t->durable.empty()) restored->writeAt(0, t->durable.data(), t->durable.size());
        restored->sync();
    }
    // After the restores the disk matches every durable state, so tracking starts over from what
    // is found.
    tracked_.clear();
}

}  // namespace vv::test
