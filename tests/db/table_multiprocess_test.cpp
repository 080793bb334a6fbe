// Several real processes on one folder: appends, record locks, exclusive use.
#include <gtest/gtest.h>

#include <set>

#include "db/error.h"
#include "db/table.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

using namespace vv::db;
using vv::test::Child;
using vv::test::killHard;
using vv::test::SignalFile;
using vv::test::spawn;
using vv::test::TempDir;
using vv::test::waitFor;

namespace {

// ---------------------------------------------------------------- what the children do

// args: folder, writer, count. Appends `count` records with a memo each.
VV_CHILD_BODY(appendNotes) {
    const int w = std::stoi(args[1]), each = std::stoi(args[2]);
    auto t = Table::open(args[0], "LOG.DBF");
    for (int i = 0; i < each; ++i) {
        t->append();
        t->setInt("WRITER", w);
        t->setInt("SEQ", i);
        t->setText("NOTE", "writer " + std::to_string(w) + " item " + std::to_string(i));
        t->post();
    }
}

// args: folder, writer, count. Appends in tag order, editing every tenth record.
VV_CHILD_BODY(appendAndEditInOrder) {
    const int w = std::stoi(args[1]), each = std::stoi(args[2]);
    auto t = Table::open(args[0], "LOG.DBF");
    t->setIndexName("ORDER");
    for (int i = 0; i < each; ++i) {
        t->append();
        t->setInt("WRITER", w);
        t->setInt("SEQ", i);
        t->post();
        if (i % 10 == 0) {
            // Edits move records in both tags while others append.
            t->edit();
            t->setInt("SEQ", i + 1000);
            t->post();
        }
        t->next();  // and read in the order others are changing
    }
}

// args: folder, locked signal, release signal. Holds record 1 in edit until released.
VV_CHILD_BODY(editUntilReleased) {
    auto t = Table::open(args[0], "LOG.DBF");
    t->edit();
    t->setText("NOTE", "from the child");
    SignalFile(args[1]).raise();
    SignalFile(args[2]).wait();
    t->post();
}

// args: folder, locked signal. Holds record 1 in edit until killed.
VV_CHILD_BODY(editUntilKilled) {
    auto t = Table::open(args[0], "LOG.DBF");
    t->edit();
    SignalFile(args[1]).raise();
    vv::test::waitToBeKilled();
}

// args: folder, opened signal, release signal. Keeps the table open until released.
VV_CHILD_BODY(openUntilReleased) {
    auto t = Table::open(args[0], "LOG.DBF");
    SignalFile(args[1]).raise();
    SignalFile(args[2]).wait();
}

// args: folder. Exits 7 when the table is refused for being open exclusively.
VV_CHILD_BODY(openShared) {
    try {
        Table::open(args[0], "LOG.DBF");
    } catch (const Error& e) {
        vv::test::exitChild(e.kind() == ErrorKind::ExclusiveConflict ? 7 : 1);
    }
}

// args: folder, posted signal or "" to close after posting. Posts 200 records
// as the table's exclusive user.
VV_CHILD_BODY(postExclusively) {
    auto t = Table::open(args[0], "LOG.DBF", {.exclusive = true});
    for (int i = 0; i < 200; ++i) {
        t->append();
        t->setInt("SEQ", i);
        t->post();
    }
    if (args[1].empty()) return;
    SignalFile(args[1]).raise();
    vv::test::waitToBeKilled();  // nothing after the last post reaches the index
}

// ---------------------------------------------------------------- the tests

class MultiProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table::create(dir.str(), "LOG.DBF",
                      {{"WRITER", FieldType::Numeric, 3, 0, 0, 0},
                       {"SEQ", FieldType::Numeric, 6, 0, 0, 0},
                       {"NOTE", FieldType::Memo, 10, 0, 0, 0}});
        auto t = Table::open(dir.str(), "LOG.DBF");
        t->append();
        t->setText("NOTE", "first");
        t->post();
    }
    TempDir dir;
};

TEST_F(MultiProcessTest, ConcurrentAppendsLoseNothing) {
    constexpr int kWriters = 4, kEach = 300;
    std::vector<Child> children;
    for (int w = 1; w <= kWriters; ++w)
        children.push_back(spawn("appendNotes", {dir.str(), std::to_string(w), std::to_string(kEach)}));
    for (Child& c : children) EXPECT_EQ(waitFor(c), 0);

    auto t = Table::open(dir.str(), "LOG.DBF");
    EXPECT_EQ(t->recordCount(), 1u + kWriters * kEach);
    std::set<std::pair<long long, long long>> seen;
    for (t->first(); !t->eof(); t->next()) {
        if (t->recno() == 1) continue;
        const auto w = t->getInt("WRITER"), i = t->getInt("SEQ");
        EXPECT_EQ(t->getText("NOTE"), "writer " + std::to_string(w) + " item " + std::to_string(i));
        seen.insert({w, i});
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kWriters * kEach));
}

TEST_F(MultiProcessTest, EveryProcessKeepsTheTagsUpToDate) {
    {
        auto t = Table::open(dir.str(), "LOG.DBF", {.exclusive = true});
        t->rebuildIndex({{"ORDER", "STR(SEQ,6)+STR(WRITER,3)", false, {}}, {"DESC", "SEQ", true, {}}});
    }
    constexpr int kWriters = 3, kEach = 150;
    std::vector<Child> children;
    for (int w = 1; w <= kWriters; ++w)
        children.push_back(spawn("appendAndEditInOrder", {dir.str(), std::to_string(w), std::to_string(kEach)}));
    for (Child& c : children) EXPECT_EQ(waitFor(c), 0);
    auto t = Table::open(dir.str(), "LOG.DBF");
    EXPECT_TRUE(t->verifyIndex().empty());
    t->setIndexName("DESC");
    long long previous = 1 << 30;
    int n = 0;
    for (t->first(); !t->eof(); t->next(), ++n) {
        EXPECT_LE(t->getInt("SEQ"), previous);
        previous = t->getInt("SEQ");
    }
    EXPECT_EQ(n, 1 + kWriters * kEach);
}

TEST_F(MultiProcessTest, RecordLockIsRefusedUntilPostOrDeath) {
    const SignalFile locked(dir.file("locked")), release(dir.file("release"));
    Child holder = spawn("editUntilReleased", {dir.str(), locked.path(), release.path()});
    locked.wait();
    auto t = Table::open(dir.str(), "LOG.DBF");
    try {
        t->edit();
        FAIL() << "locked record was edited";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::LockConflict);
    }
    release.raise();
    EXPECT_EQ(waitFor(holder), 0);
    t->edit();
    EXPECT_EQ(t->getText("NOTE"), "from the child");
    t->cancel();

    // A process killed while holding the lock releases it with its death.
    const SignalFile locked2(dir.file("locked2"));
    Child victim = spawn("editUntilKilled", {dir.str(), locked2.path()});
    locked2.wait();
    EXPECT_THROW(t->edit(), Error);
    killHard(victim);
    waitFor(victim);
    t->edit();
    t->post();
}

TEST_F(MultiProcessTest, ExclusiveOpenWaitsForEveryoneElse) {
    const SignalFile opened(dir.file("opened")), release(dir.file("release"));
    Child child = spawn("openUntilReleased", {dir.str(), opened.path(), release.path()});
    opened.wait();
    OpenOptions exclusive;
    exclusive.exclusive = true;
    EXPECT_THROW(Table::open(dir.str(), "LOG.DBF", exclusive), Error);
    release.raise();
    EXPECT_EQ(waitFor(child), 0);
    auto mine = Table::open(dir.str(), "LOG.DBF", exclusive);
    Child shared = spawn("openShared", {dir.str()});
    EXPECT_EQ(waitFor(shared), 7);
}

}  // namespace

// An exclusive user keeps index pages in memory between posts. One that is
// killed before writing them leaves a marked index, which the next user
// repairs before using it; one that closes leaves a whole index.
TEST_F(MultiProcessTest, ExclusiveWriterKilledLeavesAnIndexTheNextUserRepairs) {
    {
        auto t = Table::open(dir.str(), "LOG.DBF", {.exclusive = true});
        t->rebuildIndex({{"SEQ", "SEQ", false, {}}});
    }
    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "closed");
        const SignalFile posted(dir.file(killed ? "posted" : "closed"));
        Child child = spawn("postExclusively", {dir.str(), killed ? posted.path() : ""});
        if (killed) {
            posted.wait();
            killHard(child);
            EXPECT_EQ(waitFor(child), vv::test::kKilledExitCode);
        } else {
            EXPECT_EQ(waitFor(child), 0);
        }
        auto t = Table::open(dir.str(), "LOG.DBF");
        EXPECT_TRUE(t->verifyIndex().empty());
        t->setIndexName("SEQ");
        EXPECT_EQ(t->count(), killed ? 201u : 401u);
    }
}
