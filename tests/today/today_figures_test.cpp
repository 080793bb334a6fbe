// The Today window's figures on a fixed day: the leap day 29 February 2028
// (a Tuesday) of the scorecard's hotel, and the first days of January.
#include "today/today_figures.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "tracking/scorecard_fixture.h"

namespace vv::today {
namespace {

using db::Date;
using test::fillTable;

const Date kLeapDay = Date::fromYmd(2028, 2, 29);

class TodayFiguresTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeScorecardHotel(dir.str());
        // Monday 28 February starts this week; last week's same days are
        // 21-22 February.
        fillTable(dir.str(), "SALECALL.DBF",
                  {{{"FILE_CODE", "ACME"}, {"DATE", "02/28/28"}, {"SALES_ID", "AB"}},
                   {{"FILE_CODE", "ACME"}, {"DATE", "02/29/28"}, {"SALES_ID", "ab"}},
                   {{"FILE_CODE", "ACME"}, {"DATE", "03/01/28"}, {"SALES_ID", "AB"}},  // ahead of today
                   {{"FILE_CODE", "ACME"}, {"DATE", "02/21/28"}, {"SALES_ID", "AB"}},
                   {{"FILE_CODE", "ACME"}, {"DATE", "02/22/28"}, {"SALES_ID", "AB"}},
                   {{"FILE_CODE", "ACME"}, {"DATE", "02/23/28"}, {"SALES_ID", "AB"}},  // past last week's Tuesday
                   {{"FILE_CODE", "ACME"}, {"DATE", "02/20/28"}, {"SALES_ID", "AB"}},  // the week before
                   {{"FILE_CODE", "ACME"}, {"DATE", "02/29/28"}, {"SALES_ID", "ABC"}},
                   {{"FILE_CODE", "BOLT"}, {"DATE", "02/29/28"}, {"SALES_ID", "CD"}}});
        fillTable(dir.str(), "TRACES.DBF",
                  {{{"FILE_CODE", "ACME"},
                    {"TRACE_DATE", "02/29/28"},
                    {"STATUS", "O"},
                    {"SALES_ID", "AB"},
                    {"ACCT_NAME", "Acme Travel"},
                    {"C_FIRST", "Ann"},
                    {"C_LAST", "Lee"},
                    {"C_PHONE", "555-0100"},
                    {"TRACE_CODE", "CALL"},
                    {"TRACE_DESC", "Call back"}},
                   {{"FILE_CODE", "ACME"}, {"TRACE_DATE", "02/10/28"}, {"STATUS", "O"}, {"SALES_ID", "AB"}},
                   {{"FILE_CODE", "ACME"}, {"TRACE_DATE", "03/15/28"}, {"STATUS", "O"}, {"SALES_ID", "AB"}},
                   {{"FILE_CODE", "ACME"}, {"STATUS", "O"}, {"SALES_ID", "AB"}},  // no date: waits on nothing
                   {{"FILE_CODE", "ACME"}, {"TRACE_DATE", "02/20/28"}, {"STATUS", "C"}, {"SALES_ID", "AB"}},
                   {{"FILE_CODE", "BOLT"}, {"TRACE_DATE", "02/25/28"}, {"STATUS", "O"}, {"SALES_ID", "CD"}},
                   {{"FILE_CODE", "BOLT"}, {"TRACE_DATE", "02/26/28"}, {"STATUS", "O"}, {"SALES_ID", "ABC"}}});
    }
    test::TempDir dir;
};

TEST_F(TodayFiguresTest, TheDaysWorkIsTheOpenTracesUpToTodayEarliestFirst) {
    const struct {
        std::string salesId;
        std::vector<uint32_t> recnos;
    } cases[] = {
        {"AB", {2, 1}}, {"ab", {2, 1}}, {"CD", {6}}, {"", {2, 6, 7, 1}}, {"XY", {}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> recnos;
        for (const DueTrace& t : dueTraces(dir.str(), kLeapDay, c.salesId)) recnos.push_back(t.recno);
        EXPECT_EQ(recnos, c.recnos) << c.salesId;
    }
    const DueTrace first = dueTraces(dir.str(), kLeapDay, "AB").back();
    EXPECT_EQ(first.date, kLeapDay);
    EXPECT_EQ(first.account, "Acme Travel");
    EXPECT_EQ(first.contact, "Ann Lee");
    EXPECT_EQ(first.phone, "555-0100");
    EXPECT_EQ(first.traceCode, "CALL");
    EXPECT_EQ(first.description, "Call back");
}

// The same counts whether the calls are walked newest first on their
// index or read through without one.
TEST_F(TodayFiguresTest, CallsThisWeekAgainstTheSameDaysOfLastWeek) {
    for (const bool indexed : {false, true}) {
        if (indexed) test::indexTable(dir.str(), "SALECALL.DBF");
        const CallPace ab = callPace(dir.str(), kLeapDay, "AB");
        EXPECT_EQ(ab.thisWeekFrom, Date::fromYmd(2028, 2, 28));
        EXPECT_EQ(ab.lastWeekFrom, Date::fromYmd(2028, 2, 21));
        EXPECT_EQ(ab.lastWeekTo, Date::fromYmd(2028, 2, 22));
        EXPECT_EQ(ab.thisWeek, 2) << indexed;
        EXPECT_EQ(ab.lastWeek, 2) << indexed;
        const CallPace everyone = callPace(dir.str(), kLeapDay, "");
        EXPECT_EQ(everyone.thisWeek, 4) << indexed;
        EXPECT_EQ(everyone.lastWeek, 2) << indexed;
    }
}

TEST(TodayWeeks, TheWeekStartsOnMondayAcrossTheNewYear) {
    const struct {
        Date day, monday;
    } cases[] = {
        {Date::fromYmd(2028, 2, 29), Date::fromYmd(2028, 2, 28)},  // Tuesday
        {Date::fromYmd(2028, 2, 28), Date::fromYmd(2028, 2, 28)},  // Monday
        {Date::fromYmd(2028, 1, 2), Date::fromYmd(2027, 12, 27)},  // Sunday ends the week
        {Date::fromYmd(2027, 1, 1), Date::fromYmd(2026, 12, 28)},  // Friday
    };
    for (const auto& c : cases) EXPECT_EQ(mondayOf(c.day), c.monday) << c.day.iso();
}

// The room pace is the scorecard's: AB's accounts (ACME, CASA) and the
// whole hotel, month and year to date, and who is furthest behind.
TEST_F(TodayFiguresTest, TheRoomPaceIsTheScorecardsForTheSalesperson) {
    const RoomPace ab = roomPace(dir.str(), kLeapDay, "AB");
    EXPECT_EQ(ab.accounts.rows.size(), 2u);
    EXPECT_EQ(ab.accounts.totals.thisYear.roomNights, 30);
    EXPECT_EQ(ab.accounts.totals.lastYear.roomNights, 40);
    EXPECT_EQ(ab.accounts.totals.thisMonth.roomNights, 20);
    EXPECT_EQ(ab.hotel.thisYear.roomNights, 49);
    EXPECT_EQ(ab.hotel.thisMonthLastYear.roomNights, 60);
    ASSERT_EQ(ab.furthestBehind.size(), 1u);
    EXPECT_EQ(ab.furthestBehind[0].fileCode, "ACME");

    const RoomPace everyone = roomPace(dir.str(), kLeapDay, "");
    EXPECT_EQ(everyone.accounts.rows.size(), 3u);
    EXPECT_EQ(everyone.furthestBehind.size(), 2u);
    EXPECT_EQ(salespeople(dir.str()), (std::vector<std::string>{"AB", "CD"}));
}

// On 2 January last year's same days are 1-2 January; an account that had
// nothing last year is behind nobody.
TEST_F(TodayFiguresTest, TheFirstDaysOfJanuaryCompareWithTheFirstDaysOfLastYear) {
    fillTable(dir.str(), "SALES.DBF",
              {{{"DATE", "01/01/28"}, {"CORP_NO", "C1"}, {"ROOMS", "3"}, {"RMREV", "300.00"}},
               {{"DATE", "01/02/27"}, {"CORP_NO", "C1"}, {"ROOMS", "5"}, {"RMREV", "500.00"}},
               {{"DATE", "01/03/27"}, {"CORP_NO", "C1"}, {"ROOMS", "8"}, {"RMREV", "800.00"}},
               {{"DATE", "12/31/27"}, {"CORP_NO", "C2"}, {"ROOMS", "4"}, {"RMREV", "400.00"}},
               {{"DATE", "01/02/28"}, {"CORP_NO", "C2"}, {"ROOMS", "2"}, {"RMREV", "200.00"}}});
    const RoomPace pace = roomPace(dir.str(), Date::fromYmd(2028, 1, 2), "");
    EXPECT_EQ(pace.hotel.thisYear.roomNights, 5);
    EXPECT_EQ(pace.hotel.lastYear.roomNights, 5);
    EXPECT_EQ(pace.hotel.thisMonth.roomNights, 5);
    EXPECT_EQ(pace.hotel.thisMonthLastYear.roomNights, 5);
    EXPECT_EQ(pace.hotel.weeks.lastYear[0], 13);  // the whole first week of 2027
    EXPECT_EQ(pace.hotel.weeks.lastYear[52], 4);  // 31 December
    ASSERT_EQ(pace.furthestBehind.size(), 1u);
    EXPECT_EQ(pace.furthestBehind[0].fileCode, "ACME");
}

}  // namespace
}  // namespace vv::today
