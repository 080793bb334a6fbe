// The test file systems against the real one: the lock and file cases run on
// both, so the in-memory one cannot drift from what the engine meets on disk.
#include "support/memory_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "db/error.h"
#include "support/fault_injection_file_system.h"
#include "support/temp_dir.h"

using namespace vv::db;
using vv::test::FaultInjectionFileSystem;
using vv::test::MemoryFileSystem;
using vv::test::TempDir;

namespace {

// Runs `f` and returns the kind of the Error it throws. If nothing is thrown it records a test
// failure and returns InvalidState.
template <typename F>
ErrorKind kindOf(F&& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error thrown";
    return ErrorKind::InvalidState;
}

// Sizes the buffer to the file, then shrinks it to the byte count `readAt` reports.
std::string readText(File& file) {
    std::string s(file.size(), '\0');
    s.resize(file.readAt(0, s.data(), s.size()));
    return s;
}

void writeText(File& file, uint64_t offset, std::string_view text) { file.writeAt(offset, text.data(), text.size()); }

enum class Kind { Memory, Posix };

// Runs each test on the local file system in a temporary folder and on the in-memory one under
// "/data". The folder is made first so it exists just as the temporary folder does on disk. SetUp
// leaves TABLE.DBF created and empty, and drops the File it opened.
class FileSystemConformanceTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam() == Kind::Posix) {
            fs_ = &FileSystem::local();
            folder_ = dir_.str();
        } else {
            fs_ = &memory_;
            folder_ = "/data";
            memory_.makeFolder(folder_);
        }
        path_ = joinPath(folder_, "TABLE.DBF");
        fs_->open(path_, OpenMode::CreateNew);
    }

    // Every call opens a separate File on the same path; lock conflicts are judged between such
    // Files.
    std::unique_ptr<File> openFile(OpenMode mode = OpenMode::ReadWrite) { return fs_->open(path_, mode); }

    TempDir dir_;
    MemoryFileSystem memory_;
    FileSystem* fs_ = nullptr;
    std::string folder_, path_;
};

// A length of 0 reaches from the offset to the end of the file and beyond.
struct Range {
    uint64_t offset, length;
    LockType type;
};

TEST_P(FileSystemConformanceTest, LocksOfTwoFilesConflictWhenTheyOverlapAndOneIsExclusive) {
    constexpr auto S = LockType::Shared;
    constexpr auto X = LockType::Exclusive;
    constexpr uint64_t kFar = uint64_t{1} << 40;  // far beyond the end of the (empty) file
    struct Case {
        Range held, wanted;
        bool granted;
    };
    // Worked example of the last case: the held lock runs from 100 onward and the wanted one
    // covers 0 to 99, so the two do not overlap and the exclusive lock is granted. Ranges that
    // only touch, such as 0+10 and 10+10, do not conflict either.
    const Case cases[] = {
        {{0, 10, S}, {5, 10, S}, true},      {{0, 10, S}, {5, 10, X}, false},
        {{0, 10, X}, {9, 1, S}, false},      {{0, 10, X}, {10, 10, X}, true},  // adjacent
        {{kFar, 1, X}, {kFar, 1, X}, false}, {{kFar, 1, S}, {kFar + 1, 1, X}, true},
        {{0, 0, X}, {kFar, 1, S}, false},  // length 0: to the end and beyond
        {{100, 0, S}, {0, 100, X}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held.offset << "+" << c.held.length << ", wanted "
                                        << c.wanted.offset << "+" << c.wanted.length);
        {
            // The scope closes both Files before the self check, so the held lock does not block
            // it.
            auto a = openFile(), b = openFile();
            ASSERT_TRUE(a->tryLock(c.held.offset, c.held.length, c.held.type));
            EXPECT_EQ(b->tryLock(c.wanted.offset, c.wanted.length, c.wanted.type), c.granted);
        }
        // A file never conflicts with its own locks.
        auto self = openFile();
        ASSERT_TRUE(self->tryLock(c.held.offset, c.held.length, c.held.type));
        EXPECT_TRUE(self->tryLock(c.wanted.offset, c.wanted.length, c.wanted.type));
    }
}

// Each File's new lock over a range takes the place of its own older locks there. Upgrades and
// downgrades are checked against the other File.
TEST_P(FileSystemConformanceTest, ALockReplacesTheFilesOwnLocksInItsRange) {
    auto a = openFile(), b = openFile();
    ASSERT_TRUE(a->tryLock(0, 100, LockType::Shared));
    ASSERT_TRUE(b->tryLock(0, 100, LockType::Shared));
    EXPECT_FALSE(a->tryLock(0, 100, LockType::Exclusive)) << "upgrade while another shares";
    // After b lets go, only a's shared lock is left on the range.
    b->unlock(0, 100);
    EXPECT_FALSE(b->tryLock(50, 1, LockType::Exclusive)) << "the refused upgrade kept the shared lock";
    EXPECT_TRUE(a->tryLock(0, 100, LockType::Exclusive));
    EXPECT_FALSE(b->tryLock(50, 1, LockType::Shared));
    EXPECT_TRUE(a->tryLock(0, 100, LockType::Shared)) << "downgrade";
    EXPECT_TRUE(b->tryLock(50, 1, LockType::Shared));
}

TEST_P(FileSystemConformanceTest, UnlockingPartOfARangeSplitsIt) {
    auto a = openFile(), b = openFile();
    ASSERT_TRUE(a->tryLock(0, 100, LockType::Exclusive));
    // Unlocking the middle leaves a holding 0 to 39 and 60 to 99.
    a->unlock(40, 20);
    EXPECT_TRUE(b->tryLock(40, 20, LockType::Exclusive));
    EXPECT_FALSE(b->tryLock(39, 1, LockType::Exclusive));
    EXPECT_FALSE(b->tryLock(60, 1, LockType::Exclusive));
    // Length 0 releases everything from offset 0 onward.
    a->unlock(0, 0);
    EXPECT_TRUE(b->tryLock(0, 100, LockType::Exclusive));
}

TEST_P(FileSystemConformanceTest, LocksGoWithTheFileThatTookThem) {
    auto a = openFile(), b = openFile();
    ASSERT_TRUE(a->tryLock(0, 10, LockType::Exclusive));
    openFile().reset();  // closing another File of the same file drops nothing
    EXPECT_FALSE(b->tryLock(0, 10, LockType::Shared));
    a.reset();
    EXPECT_TRUE(b->tryLock(0, 10, LockType::Exclusive));
}

// The 50 ms sleep only gives the waiter time to block; `granted` must still be false then, and
// true after the unlock and join.
TEST_P(FileSystemConformanceTest, LockWaitsUntilTheHolderLetsGo) {
    auto a = openFile(), b = openFile();
    ASSERT_TRUE(a->tryLock(0, 10, LockType::Exclusive));
    std::atomic<bool> granted{false};
    std::thread waiter([&] {
        b->lock(5, 1, LockType::Exclusive);
        granted = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(granted);
    a->unlock(0, 10);
    waiter.join();
    EXPECT_TRUE(granted);
    // The waiter now holds 5+1 exclusively, so `a` cannot take it even shared.
    EXPECT_FALSE(a->tryLock(5, 1, LockType::Shared));
}

// A read-only File reports Io for writes, truncation and exclusive locks, but may take shared
// locks.
TEST_P(FileSystemConformanceTest, ReadOnlyFilesRefuseWritesAndExclusiveLocks) {
    auto r = openFile(OpenMode::ReadOnly);
    EXPECT_EQ(kindOf([&] { writeText(*r, 0, "x"); }), ErrorKind::Io);
    EXPECT_EQ(kindOf([&] { r->truncate(0); }), ErrorKind::Io);
    EXPECT_EQ(kindOf([&] { r->tryLock(0, 1, LockType::Exclusive); }), ErrorKind::Io);
    EXPECT_TRUE(r->tryLock(0, 1, LockType::Shared));
}

TEST_P(FileSystemConformanceTest, FilesGrowWithZerosAndReadShortAtTheEnd) {
    auto f = openFile();
    // Writing at 4 into the empty file fills bytes 0 to 3 with zeros.
    writeText(*f, 4, "abc");
    EXPECT_EQ(f->size(), 7u);
    EXPECT_EQ(readText(*f), std::string("\0\0\0\0abc", 7));
    char buf[10];
    // `readAt` returns the bytes it could read: 2 of the 7 at offset 5, and none past the end.
    EXPECT_EQ(f->readAt(5, buf, sizeof buf), 2u);
    EXPECT_EQ(f->readAt(100, buf, sizeof buf), 0u);
    f->truncate(5);
    EXPECT_EQ(readText(*f), std::string("\0\0\0\0a", 5));
    // Growing by truncate adds a zero byte.
    f->truncate(6);
    EXPECT_EQ(readText(*f), std::string("\0\0\0\0a\0", 6));
    f->sync();
    // Bytes 2 to 6 are asked for but the file has 6 bytes, so `readExact` reports CorruptFile.
    EXPECT_EQ(kindOf([&] { f->readExact(2, buf, 5); }), ErrorKind::CorruptFile);
}

TEST_P(FileSystemConformanceTest, OpenModes) {
    writeText(*openFile(), 0, "content");
    const std::string missing = joinPath(folder_, "MISSING.DBF");
    EXPECT_EQ(kindOf([&] { fs_->open(missing, OpenMode::ReadWrite); }), ErrorKind::FileNotFound);
    EXPECT_EQ(kindOf([&] { fs_->open(missing, OpenMode::ReadOnly); }), ErrorKind::FileNotFound);
    // CreateNew refuses an existing file and a folder cannot be opened as a file; both report Io,
    // while a missing file reports FileNotFound.
    EXPECT_EQ(kindOf([&] { fs_->open(path_, OpenMode::CreateNew); }), ErrorKind::Io);
    EXPECT_EQ(kindOf([&] { fs_->open(folder_, OpenMode::ReadOnly); }), ErrorKind::Io);
    EXPECT_EQ(readText(*openFile(OpenMode::ReadOnly)), "content");
    // CreateTruncate empties an existing file and creates a missing one.
    EXPECT_EQ(fs_->open(path_, OpenMode::CreateTruncate)->size(), 0u);
    EXPECT_EQ(fs_->open(missing, OpenMode::CreateTruncate)->size(), 0u);
    EXPECT_TRUE(fs_->exists(missing));
}

TEST_P(FileSystemConformanceTest, FolderOperations) {
    const std::string other = joinPath(folder_, "Other.tmp");
    writeText(*fs_->open(other, OpenMode::CreateNew), 0, "new");
    writeText(*openFile(), 0, "old");
    auto stillOpen = openFile(OpenMode::ReadOnly);

    // Renaming over an existing file replaces it. A File already open on the old file still reads
    // the old content.
    fs_->rename(other, path_);
    fs_->syncFolder(folder_);
    EXPECT_FALSE(fs_->exists(other));
    EXPECT_EQ(readText(*openFile()), "new");
    EXPECT_EQ(readText(*stillOpen), "old") << "an open file keeps the replaced content";
    stillOpen.reset();  // Windows may keep the replaced file under a scratch name until then

    // Only TABLE.DBF is left: the rename removed Other.tmp.
    auto names = fs_->list(folder_);
    EXPECT_EQ(names, std::vector<std::string>{"TABLE.DBF"});
    // The lookup returns the path as stored, not in the asked-for case.
    EXPECT_EQ(fs_->findIgnoringCase(folder_, "table.dbf"), path_);
    EXPECT_TRUE(fs_->exists(folder_));

    fs_->remove(path_);
    // Removing a missing file is not an error.
    fs_->remove(path_);  // already gone: no error
    EXPECT_FALSE(fs_->exists(path_));
    EXPECT_TRUE(fs_->list(folder_).empty());
    EXPECT_EQ(kindOf([&] { fs_->rename(path_, other); }), ErrorKind::FileNotFound);
    const std::string noFolder = joinPath(folder_, "nowhere");
    EXPECT_EQ(kindOf([&] { fs_->list(noFolder); }), ErrorKind::FileNotFound);
    EXPECT_EQ(kindOf([&] { fs_->syncFolder(noFolder); }), ErrorKind::FileNotFound);
}

// The lambda gives each instance a readable name.
INSTANTIATE_TEST_SUITE_P(Both, FileSystemConformanceTest, ::testing::Values(Kind::Memory, Kind::Posix),
                         [](const auto& info) { return info.param == Kind::Memory ? "Memory" : "Posix"; });

// Setting a file's contents creates its parent folders. Listing returns only the direct children's
// names, and the names are sorted here before comparing.
TEST(MemoryFileSystemTest, FoldersComeWithTheirFiles) {
    MemoryFileSystem fs;
    fs.setContents("/a/b/c.dbf", "x");
    fs.makeFolder("/a/empty/");
    auto names = fs.list("/a");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b", "empty"}));
    EXPECT_TRUE(fs.exists("/a/empty"));
    EXPECT_EQ(fs.contents("/a/b/c.dbf"), "x");
    EXPECT_EQ(kindOf([&] { fs.contents("/a/b/d.dbf"); }), ErrorKind::FileNotFound);
}

// Fault injection.

class FaultInjectionTest : public ::testing::Test {
protected:
    std::string contentOf(const std::string& path) { return memory.contents(path); }

    // `fs` wraps `memory`; `contentOf` reads `memory` directly, so it sees exactly what the
    // wrapper let through.
    MemoryFileSystem memory;
    FaultInjectionFileSystem fs{memory};
};

// `n` counts writes from when faults are armed, starting at 1; `andAllAfter` also fails every
// later write. In "wwFww" the third write of 'c' fails and leaves its dash, giving "ab-de". The
// counter grows only on successful writes.
TEST_F(FaultInjectionTest, FailsTheNthWrite) {
    struct Case {
        uint64_t n;
        bool andAllAfter;
        const char* outcome;  // per write: w written, F failed
        const char* content;
    };
    for (const Case& c :
         {Case{3, false, "wwFww", "ab-de"}, Case{2, true, "wFFFF", "a----"}, Case{1, false, "Fwwww", "-bcde"}}) {
        SCOPED_TRACE(c.outcome);
        auto f = fs.open("/d/file", OpenMode::CreateTruncate);
        // This write happens before arming and is not counted against `n`.
        writeText(*f, 0, "-----");
        fs.failNthWrite(c.n, c.andAllAfter);
        const uint64_t before = fs.writeCount();
        std::string outcome;
        for (int i = 0; i < 5; ++i) {
            try {
                writeText(*f, i, std::string(1, static_cast<char>('a' + i)));
                outcome += 'w';
            } catch (const Error& e) {
                EXPECT_EQ(e.kind(), ErrorKind::Io);
                outcome += 'F';
            }
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(contentOf("/d/file"), c.content);
        EXPECT_EQ(fs.writeCount() - before, static_cast<uint64_t>(std::count(outcome.begin(), outcome.end(), 'w')));
        // Clears the faults so the next case starts without one armed.
        fs.clearFaults();
    }
}

// A crash keeps only what was synced. Writes after a sync are lost, a file that was never synced
// disappears, and a truncate after a sync is undone. Unsynced changes to files that existed before
// revert to their earlier state, while the rename of a synced file over "/d/final" survives.
TEST_F(FaultInjectionTest, CrashKeepsWhatWasSynced) {
    memory.setContents("/d/untouched", "as found");
    memory.setContents("/d/found", "as found");
    memory.setContents("/d/replaced", "as found");
    memory.setContents("/d/final", "old final");

    auto synced = fs.open("/d/synced", OpenMode::CreateNew);
    writeText(*synced, 0, "synced");
    synced->sync();
    writeText(*synced, 0, "XX");
    writeText(*synced, 6, "more");

    writeText(*fs.open("/d/never-synced", OpenMode::CreateNew), 0, "lost");

    auto cut = fs.open("/d/cut", OpenMode::CreateNew);
    writeText(*cut, 0, "abcdef");
    cut->sync();
    cut->truncate(2);

    writeText(*fs.open("/d/found", OpenMode::ReadWrite), 0, "changed");
    writeText(*fs.open("/d/replaced", OpenMode::CreateTruncate), 0, "new");

    auto staged = fs.open("/d/staged", OpenMode::CreateNew);
    writeText(*staged, 0, "staged");
    staged->sync();
    fs.rename("/d/staged", "/d/final");

    fs.crash();

    EXPECT_EQ(contentOf("/d/synced"), "synced");
    EXPECT_FALSE(memory.exists("/d/never-synced"));
    EXPECT_EQ(contentOf("/d/cut"), "abcdef");
    EXPECT_EQ(contentOf("/d/found"), "as found");
    EXPECT_EQ(contentOf("/d/replaced"), "as found");
    EXPECT_EQ(contentOf("/d/untouched"), "as found");
    EXPECT_EQ(contentOf("/d/final"), "staged");
    EXPECT_FALSE(memory.exists("/d/staged"));
}

// After a crash the Files opened before it are dead. Their locks are gone, and their writes,
// truncates and syncs leave the content alone.
TEST_F(FaultInjectionTest, FilesOfTheCrashedProgramAreDead) {
    auto dead = fs.open("/d/table", OpenMode::CreateNew);
    writeText(*dead, 0, "row1");
    dead->sync();
    ASSERT_TRUE(dead->tryLock(0, 0, LockType::Exclusive));

    fs.crash();

    auto alive = fs.open("/d/table", OpenMode::ReadWrite);
    EXPECT_TRUE(alive->tryLock(0, 0, LockType::Exclusive)) << "the crash released the dead file's locks";
    writeText(*dead, 0, "late");
    dead->truncate(0);
    dead->sync();
    EXPECT_EQ(contentOf("/d/table"), "row1");

    // Life goes on after the crash: the next one keeps what was synced since.
    writeText(*alive, 4, "row2");
    // Only "row2" is synced; "row3" is lost at the second crash, while "row1" survives both.
    alive->sync();
    writeText(*alive, 8, "row3");
    dead.reset();
    fs.crash();
    EXPECT_EQ(contentOf("/d/table"), "row1row2");
}

}  // namespace
