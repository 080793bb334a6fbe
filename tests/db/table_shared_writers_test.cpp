// Several users changing one table with its tags at once, and users that
// die half-way: no interleaving and no kill leaves an index that disagrees
// with the table, and a walk in a tag's order always ends.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "db/error.h"
#include "db/lock_layout.h"
#include "db/table.h"
#include "db/table_rewrite.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

using namespace vv::db;
using vv::test::Child;
using vv::test::killHard;
using vv::test::LineLog;
using vv::test::SignalFile;
using vv::test::spawn;
using vv::test::TempDir;
using vv::test::waitFor;

namespace {

// ---------------------------------------------------------------- a file system that pauses

// Passes everything to the real file system and lets a test see two moments:
// a write has just reached a file, and a user is about to wait for a lock.
class WatchedFileSystem final : public FileSystem {
public:
    std::function<void(const std::string& path, uint64_t offset)> afterWrite;
    // `granted`: the lock was free; otherwise the caller is about to wait for it.
    std::function<void(uint64_t offset, bool granted)> beforeWait;

    std::unique_ptr<File> open(const std::string& path, OpenMode mode) override {
        return std::make_unique<Watched>(*this, local().open(path, mode));
    }
    bool exists(const std::string& path) override { return local().exists(path); }
    void remove(const std::string& path) override { local().remove(path); }
    void rename(const std::string& from, const std::string& to) override { local().rename(from, to); }
    std::vector<std::string> list(const std::string& folder) override { return local().list(folder); }
    void syncFolder(const std::string& folder) override { local().syncFolder(folder); }

private:
    static FileSystem& local() { return FileSystem::local(); }
    class Watched final : public File {
    public:
        Watched(WatchedFileSystem& fs, std::unique_ptr<File> file) : fs_(fs), file_(std::move(file)) {}
        std::size_t readAt(uint64_t offset, void* buffer, std::size_t size) override {
            return file_->readAt(offset, buffer, size);
        }
        void writeAt(uint64_t offset, const void* data, std::size_t size) override {
            file_->writeAt(offset, data, size);
            if (fs_.afterWrite) fs_.afterWrite(path(), offset);
        }
        uint64_t size() override { return file_->size(); }
        void truncate(uint64_t size) override { file_->truncate(size); }
        void sync() override { file_->sync(); }
        bool tryLock(uint64_t offset, uint64_t length, LockType type) override {
            return file_->tryLock(offset, length, type);
        }
        void lock(uint64_t offset, uint64_t length, LockType type) override {
            const bool granted = file_->tryLock(offset, length, type);
            if (fs_.beforeWait) fs_.beforeWait(offset, granted);
            if (!granted) file_->lock(offset, length, type);
        }
        void unlock(uint64_t offset, uint64_t length) override { file_->unlock(offset, length); }
        const std::string& path() const override { return file_->path(); }

    private:
        WatchedFileSystem& fs_;
        std::unique_ptr<File> file_;
    };
};

const std::vector<IndexTagDefinition> kTags = {{"SEQ", "SEQ", false, {}},
                                               {"NAME", "UPPER(NAME)+STR(SEQ,8)", false, {}},
                                               {"NEWEST", "STR(WRITER,3)+STR(SEQ,8)", true, {}}};

void createLog(const std::string& folder) {
    Table::create(folder, "LOG.DBF",
                  {{"WRITER", FieldType::Numeric, 3, 0, 0, 0},
                   {"SEQ", FieldType::Numeric, 8, 0, 0, 0},
                   {"NAME", FieldType::Character, 20, 0, 0, 0},
                   {"NOTE", FieldType::Memo, 10, 0, 0, 0}});
    auto t = Table::open(folder, "LOG.DBF", {.exclusive = true});
    t->rebuildIndex(kTags);
}

void add(Table& t, int writer, int seq, const std::string& name) {
    t.append();
    t.setInt("WRITER", writer);
    t.setInt("SEQ", seq);
    t.setText("NAME", name);
    t.setText("NOTE", "note of " + std::to_string(writer) + "/" + std::to_string(seq));
    t.post();
}

// ---------------------------------------------------------------- one race, step by step

// User A appends; the moment its record count is on disk, user B goes to the
// new record, changes its keys and posts. B must not get in before A's keys
// are in every tag: it waits for A's index lock, and the index agrees after.
TEST(SharedWriters, AnEditOfARecordJustAppendedWaitsForItsKeys) {
    TempDir dir;
    createLog(dir.str());
    {
        auto t = Table::open(dir.str(), "LOG.DBF");
        add(*t, 1, 1, "FIRST");
    }
    WatchedFileSystem fs;
    std::mutex m;
    std::condition_variable cv;
    enum class B { Idle, Go, Waiting, Done } b = B::Idle;
    auto setB = [&](B to) {
        std::lock_guard lock(m);
        b = to;
        cv.notify_all();
    };
    std::thread::id userB;
    bool paused = false;
    fs.afterWrite = [&](const std::string& path, uint64_t offset) {
        // The record count of LOG.DBF sits at offset 1: A has just made record 2 visible.
        if (std::this_thread::get_id() == userB || paused || offset != 1 || !path.ends_with("LOG.DBF")) return;
        paused = true;
        setB(B::Go);
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return b == B::Waiting || b == B::Done; });
    };
    fs.beforeWait = [&](uint64_t offset, bool granted) {
        if (std::this_thread::get_id() == userB && offset == lock_layout::kIndexUpdate && !granted) setB(B::Waiting);
    };

    auto a = Table::open(dir.str(), "LOG.DBF", {.fileSystem = &fs});
    auto other = Table::open(dir.str(), "LOG.DBF", {.fileSystem = &fs});
    std::thread threadB([&] {
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return b == B::Go; });
        }
        other->go(2);
        other->edit();
        other->setInt("SEQ", 99);
        other->setText("NAME", "CHANGED BY B");
        other->post();
        setB(B::Done);
    });
    userB = threadB.get_id();
    add(*a, 2, 2, "ADDED BY A");
    threadB.join();

    auto t = Table::open(dir.str(), "LOG.DBF");
    EXPECT_TRUE(t->verifyIndex().empty());
    t->setIndexName("SEQ");
    EXPECT_FALSE(t->seek("2"));
    ASSERT_TRUE(t->seek("99"));
    EXPECT_EQ(t->getText("NAME"), "CHANGED BY B");
}

// ---------------------------------------------------------------- one version of a record

// A user who read records ahead and then starts again from the top sees
// another user's edit whole: the new fields with the new memo, never the old
// fields with the new memo; in record order and in a tag's order alike.
TEST(SharedWriters, StartingAgainShowsAnotherUsersEditWhole) {
    for (const char* order : {"", "SEQ"}) {
        SCOPED_TRACE(*order ? order : "record order");
        TempDir dir;
        createLog(dir.str());
        {
            auto t = Table::open(dir.str(), "LOG.DBF");
            for (int i = 1; i <= 3; ++i) add(*t, 1, i, "OLD NAME");
        }
        auto reader = Table::open(dir.str(), "LOG.DBF");
        reader->setIndexName(order);
        for (reader->first(); !reader->eof(); reader->next()) EXPECT_EQ(reader->getText("NAME"), "OLD NAME");

        auto writer = Table::open(dir.str(), "LOG.DBF");
        writer->go(1);
        writer->edit();
        writer->setText("NAME", "NEW NAME");
        writer->setText("NOTE", "new note");
        writer->post();

        reader->first();
        ASSERT_EQ(reader->recno(), 1u);
        EXPECT_EQ(reader->getText("NAME"), "NEW NAME");
        EXPECT_EQ(reader->getText("NOTE"), "new note");
    }
}

// ---------------------------------------------------------------- real processes

// Lines a writer writes to its log: "+W S" once a record's post has
// returned, "-W S" before it deletes one.
void say(const LineLog& log, char what, int writer, int seq) {
    log.say(what + std::to_string(writer) + " " + std::to_string(seq));
}

// Call in the parent once every writer is gone: what survived, by (writer, seq).
std::set<std::pair<int, int>> postedRecords(const std::vector<LineLog>& logs) {
    std::set<std::pair<int, int>> present;
    for (const LineLog& log : logs)
        for (const std::string& line : log.lines()) {
            int writer = 0, seq = 0;
            char what = 0;
            if (std::sscanf(line.c_str(), "%c%d %d", &what, &writer, &seq) != 3) continue;
            if (what == '+')
                present.insert({writer, seq});
            else
                present.erase({writer, seq});
        }
    return present;
}

// The NEWEST key of a record: its writer and number as STR() writes them.
std::string newestKey(int writer, int seq) {
    char key[16];
    std::snprintf(key, sizeof key, "%3d%8d", writer, seq);
    return key;
}

// A writer that appends, renames and deletes its own records until killed.
// args: folder, writer, log, "exclusive" or "shared", seed.
VV_CHILD_BODY(writeUntilKilled) {
    const std::string& folder = args[0];
    const int writer = std::stoi(args[1]);
    const LineLog log(args[2]);
    const bool exclusive = args[3] == "exclusive";
    const auto seed = static_cast<unsigned>(std::stoul(args[4]));
    auto t = Table::open(folder, "LOG.DBF", {.exclusive = exclusive});
    t->setIndexName("NEWEST");
    std::mt19937 random(seed);
    for (int seq = 1;; ++seq) {
        add(*t, writer, seq, "W" + std::to_string(writer) + " " + std::to_string(random() % 1000));
        say(log, '+', writer, seq);
        if (seq % 4 == 0) {
            // Rename an earlier record of ours (its keys move in two tags).
            const int earlier = 1 + static_cast<int>(random() % static_cast<unsigned>(seq));
            if (t->seek(newestKey(writer, earlier))) {
                t->edit();
                t->setText("NAME", "RENAMED " + std::to_string(random() % 1000));
                t->setText("NOTE", "renamed note");
                t->post();
            }
        }
        if (seq % 9 == 0 && t->seek(newestKey(writer, seq - 1))) {
            // Said before: a writer killed meanwhile may or may not have deleted it.
            say(log, '-', writer, seq - 1);
            t->deleteRecord();
        }
    }
}

// After the writers are gone: every tag lists exactly the table's records
// under their current keys, and every record a writer saw posted is there.
void expectEveryPostedRecordInEveryTag(const std::string& folder, const std::set<std::pair<int, int>>& posted) {
    auto t = Table::open(folder, "LOG.DBF");
    const auto problems = t->verifyIndex();
    EXPECT_TRUE(problems.empty()) << problems.front();
    t->setIndexName("NEWEST");
    for (const auto& [writer, seq] : posted)
        EXPECT_TRUE(t->seek(newestKey(writer, seq))) << "record " << writer << "/" << seq << " was posted but is gone";
}

// Writers killed at random moments, several sharing the folder or one with
// the table to itself: the next user finds every posted record in every
// tag without anybody rebuilding the index by hand.
TEST(SharedWriters, WritersKilledAtRandomMomentsLeaveEveryPostedRecordInEveryTag) {
    std::mt19937 random(20261212);
    int kills = 0;
    for (int round = 0; round < 12; ++round) {
        const bool exclusive = round % 4 == 3;
        SCOPED_TRACE("round " + std::to_string(round) + (exclusive ? " (exclusive)" : " (shared)"));
        TempDir dir;
        createLog(dir.str());
        std::vector<LineLog> logs;
        std::vector<Child> writers;
        const int count = exclusive ? 1 : 3;
        for (int w = 1; w <= count; ++w) {
            const unsigned seed = random();
            logs.emplace_back(dir.file("posted-" + std::to_string(w) + ".log"));
            writers.push_back(spawn("writeUntilKilled", {dir.str(), std::to_string(w), logs.back().path(),
                                                         exclusive ? "exclusive" : "shared", std::to_string(seed)}));
        }
        for (std::size_t w = 0; w < writers.size(); ++w) {
            // Killed at a random moment once it is writing (starting a
            // program takes much longer on some systems than on others).
            for (int waited = 0; logs[w].empty() && waited < 60000; ++waited) vv::test::sleepMilliseconds(1);
            vv::test::sleepMilliseconds(20 + static_cast<int>(random() % 120));
            killHard(writers[w]);
            EXPECT_EQ(waitFor(writers[w]), vv::test::kKilledExitCode);
            ++kills;
        }
        const auto posted = postedRecords(logs);
        EXPECT_FALSE(posted.empty());
        expectEveryPostedRecordInEveryTag(dir.str(), posted);
    }
    EXPECT_GE(kills, 30);
}

constexpr int kChanging = 40;  // records 1..40 get new keys all the time; the rest never do

// args: folder, writer. Appends 150 records whose keys never change.
VV_CHILD_BODY(appendSteady) {
    const int w = std::stoi(args[1]);
    auto t = Table::open(args[0], "LOG.DBF");
    for (int i = 1; i <= 150; ++i) add(*t, w, i, "STEADY " + std::to_string(i % 7));
}

// args: folder. Gives records 1..kChanging new keys, 300 times.
VV_CHILD_BODY(changeKeys) {
    auto t = Table::open(args[0], "LOG.DBF");
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        t->go(1 + random() % kChanging);
        t->edit();
        t->setInt("SEQ", 100000 + static_cast<int>(random() % 100000));
        t->setText("NAME", std::string(1, static_cast<char>('A' + random() % 26)));
        t->post();
    }
}

// args: folder. Walks every tag six times; throws when a walk does not end,
// lists a steady record twice or misses one that was there when it began.
VV_CHILD_BODY(walkEveryTag) {
    auto t = Table::open(args[0], "LOG.DBF");
    for (int pass = 0; pass < 6; ++pass)
        for (const auto& tag : kTags) {
            t->setIndexName(tag.name);
            const uint32_t before = t->recordCount();
            std::map<uint32_t, int> seen;
            uint64_t rows = 0;
            for (t->first(); !t->eof(); t->next()) {
                ++seen[t->recno()];
                if (++rows > 100000) throw std::runtime_error("the walk in " + tag.name + " does not end");
            }
            const uint32_t after = t->recordCount();
            for (uint32_t r = kChanging + 1; r <= after; ++r) {
                const int times = seen.count(r) ? seen[r] : 0;
                if (times > 1 || (r <= before && times == 0))
                    throw std::runtime_error("the walk in " + tag.name + " listed record " + std::to_string(r) + " " +
                                             std::to_string(times) + " times");
            }
        }
}

// Readers walk every tag while others append and change keys: each walk
// ends, lists no record twice that nobody changed, and lists every such
// record that was there when the walk began.
TEST(SharedWriters, WalksInEveryTagOrderEndWithTheRecordsPresent) {
    TempDir dir;
    createLog(dir.str());
    {
        auto t = Table::open(dir.str(), "LOG.DBF");
        for (int i = 1; i <= kChanging; ++i) add(*t, 9, i, "CHANGING");
    }
    std::vector<Child> children;
    for (int w = 1; w <= 2; ++w) children.push_back(spawn("appendSteady", {dir.str(), std::to_string(w)}));
    children.push_back(spawn("changeKeys", {dir.str()}));
    for (int r = 0; r < 2; ++r) children.push_back(spawn("walkEveryTag", {dir.str()}));
    for (Child& c : children) EXPECT_EQ(waitFor(c), 0);
    auto t = Table::open(dir.str(), "LOG.DBF");
    EXPECT_TRUE(t->verifyIndex().empty());
    for (const auto& tag : kTags) {
        t->setIndexName(tag.name);
        EXPECT_EQ(t->count(), kChanging + 300u) << tag.name;
    }
}

// args: folder. Rewrites the memo of record 1 of the encrypted table 300 times.
VV_CHILD_BODY(rewriteEncryptedMemo) {
    auto t = Table::open(args[0], "LOG.DBF");
    t->enableEncryption("pw");
    for (int i = 0; i < 300; ++i) {
        t->go(1);
        t->edit();
        t->setText("NOTE", std::string(static_cast<std::size_t>(10 + i % 50), static_cast<char>('a' + i % 26)));
        t->post();
    }
}

// A memo of an encrypted table read while another user keeps rewriting it
// is always one whole text, never reported as damaged.
TEST(SharedWriters, AnEncryptedMemoReadWhileRewrittenIsAlwaysWhole) {
    TempDir dir;
    createLog(dir.str());
    {
        auto t = Table::open(dir.str(), "LOG.DBF", {.exclusive = true});
        add(*t, 1, 1, "ONE");
        t->encryptTable("pw");
    }
    Child writer = spawn("rewriteEncryptedMemo", {dir.str()});
    auto reader = Table::open(dir.str(), "LOG.DBF");
    reader->enableEncryption("pw");
    for (int i = 0; i < 300; ++i) {
        reader->refresh();
        const std::string note = reader->getText("NOTE");
        ASSERT_FALSE(note.empty());
        const bool first = note == "note of 1/1";
        EXPECT_TRUE(first || note.find_first_not_of(note[0]) == std::string::npos) << note;
    }
    EXPECT_EQ(waitFor(writer), 0);
}

// Whether any file of the folder, staged and scratch copies included, holds `text`.
bool anyFileHolds(const std::string& folder, const std::string& text) {
    for (const std::string& name : FileSystem::local().list(folder)) {
        auto file = FileSystem::local().open(joinPath(folder, name), OpenMode::ReadOnly);
        std::string bytes(file->size(), '\0');
        file->readAt(0, bytes.data(), bytes.size());
        if (bytes.find(text) != std::string::npos) return true;
    }
    return false;
}

// The whole-table work of the maintenance windows, killed at random moments
// in a child: after the next open of the folder the table opens with every
// record in every tag, and an encrypted table has no readable copy beside it.
enum class Work { Encrypt, Decrypt, Rebuild };

// args: folder, work (0 encrypt, 1 decrypt, 2 rebuild), started signal.
VV_CHILD_BODY(convertExclusively) {
    const auto work = static_cast<Work>(std::stoi(args[1]));
    auto t = Table::open(args[0], "LOG.DBF", {.exclusive = true});
    t->enableEncryption("pw");
    SignalFile(args[2]).raise();
    if (work == Work::Encrypt)
        t->encryptTable("pw");
    else if (work == Work::Decrypt)
        t->decryptTable();
    else
        t->rebuildIndex(kTags);
}

TEST(SharedWriters, ConversionsAndRebuildsKilledHalfWayLeaveAWholeTable) {
    std::mt19937 random(99);
    for (const Work work : {Work::Encrypt, Work::Decrypt, Work::Rebuild}) {
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE("work " + std::to_string(static_cast<int>(work)) + " round " + std::to_string(round));
            TempDir dir;
            createLog(dir.str());
            {
                auto t = Table::open(dir.str(), "LOG.DBF", {.exclusive = true});
                for (int i = 1; i <= 3000; ++i) add(*t, 1, i, "SECRET NAME " + std::to_string(i));
                if (work == Work::Decrypt) t->encryptTable("pw");
            }
            // Killed at a random moment of the work itself, however long
            // the program took to start and open the table.
            const TempDir signals;  // beside the folder, which must hold nothing but the table
            const SignalFile started(signals.file("started"));
            Child child =
                spawn("convertExclusively", {dir.str(), std::to_string(static_cast<int>(work)), started.path()});
            started.wait();
            vv::test::sleepMilliseconds(static_cast<int>(random() % 60));
            killHard(child);
            waitFor(child);
            table_rewrite::recoverFolder(FileSystem::local(), dir.str());  // the next open of the folder
            auto t = Table::open(dir.str(), "LOG.DBF");
            if (t->isEncrypted()) {
                EXPECT_FALSE(anyFileHolds(dir.str(), "SECRET NAME 1234"));
                EXPECT_FALSE(anyFileHolds(dir.str(), "note of 1/1234"));
                t->enableEncryption("pw");
            }
            EXPECT_EQ(t->recordCount(), 3000u);
            if (t->hasIndex()) {
                EXPECT_TRUE(t->verifyIndex().empty());
            } else {
                // A rebuild stopped after it threw the old index away: the error's kind says how to mend it.
                EXPECT_EQ(work, Work::Rebuild);
                try {
                    t->setIndexName("SEQ");
                    ADD_FAILURE() << "ordered without an index";
                } catch (const Error& e) {
                    EXPECT_EQ(e.kind(), ErrorKind::IndexDamaged) << e.what();
                }
            }
        }
    }
}

}  // namespace
