// Moving traces while other copies of the program work on the same folder:
// a trace another user is editing is left to them and the rest still move,
// and a copy killed half-way leaves every trace either moved and stamped or
// as it was, in every tag.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/data_folder.h"
#include "data/index_rebuild.h"
#include "db/table.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "traces/follow_up.h"

namespace vv::traces {
namespace {

const db::Date kToday = db::Date::fromYmd(2026, 12, 11);    // a Friday
const db::Date kMonday = db::Date::fromYmd(2026, 12, 14);   // where they go
const db::Date kOverdue = db::Date::fromYmd(2026, 11, 30);  // where they were

// args: data folder, record to hold, signal file. Edits the trace and waits to be killed.
VV_CHILD_BODY(holdTrace) {
    auto t = db::Table::open(args[0], "TRACES.DBF");
    t->go(static_cast<uint32_t>(std::stoul(args[1])));
    t->edit();
    test::SignalFile(args[2]).raise();
    test::waitToBeKilled();
}

// args: data folder, signal file. Moves every trace, then waits to be killed.
VV_CHILD_BODY(moveEveryTrace) {
    auto t = db::Table::open(args[0], "TRACES.DBF");
    std::vector<uint32_t> all;
    for (uint32_t r = 1; r <= t->recordCount(); ++r) all.push_back(r);
    test::SignalFile(args[1]).raise();
    moveToNextOfficeDay(*t, all, kToday, OfficeDays());
    test::waitToBeKilled();
}

class OfficeDayMoveRace : public ::testing::Test {
protected:
    void SetUp() override {
        data::createDataFolder(dir.str(), {});
        data::indexNewDataFolder(dir.str(), {});
        auto t = db::Table::open(dir.str(), "TRACES.DBF");
        for (int i = 0; i < 400; ++i) {
            t->append();
            t->setText("FILE_CODE", "F" + std::to_string(i % 37));
            t->setText("SALES_ID", "S" + std::to_string(i % 3));
            t->setDate("TRACE_DATE", kOverdue.addDays(-(i % 20)));
            t->setText("STATUS", "O");
            t->setText("KEY", "K" + std::to_string(i));
            t->post();
        }
    }
    // Each trace is moved and stamped, or untouched; every tag agrees.
    int expectEachMovedOrNot() {
        auto t = db::Table::open(dir.str(), "TRACES.DBF");
        EXPECT_EQ(t->verifyIndex(), std::vector<std::string>{});
        int moved = 0;
        for (uint32_t r = 1; r <= t->recordCount(); ++r) {
            t->go(r);
            const bool isMoved = t->getDate("TRACE_DATE") == kMonday;
            EXPECT_EQ(t->getDate("MODIFIED"), isMoved ? kToday : db::Date()) << "trace " << r;
            moved += isMoved;
        }
        EXPECT_EQ(t->recordCount(), 400u);
        return moved;
    }
    test::TempDir dir;
};

TEST_F(OfficeDayMoveRace, ATraceAnotherUserEditsIsLeftAndTheRestMove) {
    const test::SignalFile holding(dir.file("holding"));
    test::Child other = test::spawn("holdTrace", {dir.str(), "3", holding.path()});
    holding.wait();
    auto t = db::Table::open(dir.str(), "TRACES.DBF");
    const MoveResult result = moveToNextOfficeDay(*t, {1, 2, 3, 4}, kToday, OfficeDays());
    EXPECT_EQ(result.moved, 3);
    EXPECT_EQ(result.held, 1);
    test::killHard(other);
    test::waitFor(other);
    t->go(3);
    EXPECT_EQ(t->getDate("TRACE_DATE"), kOverdue.addDays(-2));
    EXPECT_EQ(t->getDate("MODIFIED"), db::Date());
    EXPECT_EQ(expectEachMovedOrNot(), 3);
}

TEST_F(OfficeDayMoveRace, CopiesKilledWhileMovingLeaveEachTraceMovedOrAsItWas) {
    std::mt19937 random(2612);
    int movedBefore = 0;
    for (int round = 0; round < 6; ++round) {
        const test::SignalFile started(dir.file("started" + std::to_string(round)));
        test::Child mover = test::spawn("moveEveryTrace", {dir.str(), started.path()});
        started.wait();
        test::sleepMilliseconds(static_cast<int>(random() % 60));
        test::killHard(mover);
        EXPECT_EQ(test::waitFor(mover), test::kKilledExitCode);
        const int moved = expectEachMovedOrNot();
        EXPECT_GE(moved, movedBefore);
        movedBefore = moved;
    }
    EXPECT_LT(movedBefore, 400) << "no mover was killed half-way";
    // The next move finishes what the killed ones began.
    auto t = db::Table::open(dir.str(), "TRACES.DBF");
    std::vector<uint32_t> all;
    for (uint32_t r = 1; r <= 400; ++r) all.push_back(r);
    EXPECT_EQ(moveToNextOfficeDay(*t, all, kToday, OfficeDays()).moved, 400 - movedBefore);
    t.reset();
    EXPECT_EQ(expectEachMovedOrNot(), 400);
}

}  // namespace
}  // namespace vv::traces
