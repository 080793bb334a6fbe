/*
 * Checks how closed weekdays and dates are read from settings text and skipped, which date each
 * follow-up choice lands on, and how moving selected traces to the next office day changes only
 * the open ones. OfficeDays is either the default (Monday to Friday) or built from text of the
 * form weekdays;dates. Both followUpDate and moveToNextOfficeDay rely on its nextAfter.
 */
#include "traces/follow_up.h"

#include <gtest/gtest.h>

#include "shared/shared_fixture.h"
#include "support/temp_dir.h"

namespace vv::traces {
namespace {

db::Date ymd(int y, int m, int d) { return db::Date::fromYmd(y, m, d); }

TEST(OfficeDays, TheNextOfficeDaySkipsClosedWeekdaysAndDates) {
    OfficeDays hotel;  // Monday to Friday
    // Before the semicolon come the closed weekdays, after it the closed dates in MM/DD/yy.
    OfficeDays closedMondaysAndChristmas = OfficeDays::fromText("Sun Mon Sat;12/25/26");
    const struct {
        const OfficeDays& days;
        db::Date from, expected;
    } cases[] = {
        {hotel, ymd(2026, 12, 11), ymd(2026, 12, 14)},  // Friday -> Monday
        {hotel, ymd(2026, 12, 12), ymd(2026, 12, 14)},  // Saturday -> Monday
        {hotel, ymd(2026, 12, 14), ymd(2026, 12, 15)},  // Monday -> Tuesday
        {closedMondaysAndChristmas, ymd(2026, 12, 11), ymd(2026, 12, 15)},
        {closedMondaysAndChristmas, ymd(2026, 12, 24),
         ymd(2026, 12, 29)},  // Christmas Friday, then the weekend and Monday
    };
    // From Thursday 12/24/26 the next days are the closed Christmas Friday, Saturday, Sunday and
    // the closed Monday, so Tuesday 12/29 comes out; from Friday 12/11 the closed weekend and
    // Monday give Tuesday 12/15.
    for (const auto& c : cases) EXPECT_EQ(c.days.nextAfter(c.from), c.expected) << c.from.display();
}

TEST(OfficeDays, TheSettingsTextRoundTripsAndNamesWhatItCannotRead) {
    std::vector<std::string> problems;
    const OfficeDays days = OfficeDays::fromText("sat Sunday FRI;12/25/26 01/01/27", &problems);
    EXPECT_TRUE(problems.empty());
    // toText writes the weekdays Sunday first, as three capitalized letters, whatever order, case
    // or length they were typed in.
    EXPECT_EQ(days.toText(), "Sun Fri Sat;12/25/26 01/01/27");
    EXPECT_EQ(OfficeDays::fromText(days.toText()).toText(), days.toText());
    // Each unreadable word gets its own message, and one bad word does not stop the words around
    // it being read.
    OfficeDays::fromText("Sun Someday;02/31/27 tomorrow", &problems);
    EXPECT_EQ(problems, (std::vector<std::string>{"\"Someday\" is not a weekday (Sun or Sunday, Mon or Monday...)",
                                                  "\"02/31/27\" is not a date (MM/DD/yy)",
                                                  "\"tomorrow\" is not a date (MM/DD/yy)"}));
}

// Commas and spaces both separate; a weekday is its name or three letters,
// and every other word is named as a fault instead of being half read.
TEST(OfficeDays, ClosedDaysAreReadWordByWordOrRefused) {
    const struct {
        const char* text;
        const char* read;  // toText of what was taken
        std::vector<std::string> problems;
    } cases[] = {
        {"Sat,Sun;12/14/26", "Sun Sat;12/14/26", {}},
        {"Sat, Sun; 12/14/26, 12/25/26", "Sun Sat;12/14/26 12/25/26", {}},
        {" saturday ,SUNDAY,,mon;", "Sun Mon Sat;", {}},
        {"Sun Sat;12/14/26,12/25/26", "Sun Sat;12/14/26 12/25/26", {}},
        {"Saturnalia Sunny",
         ";",
         {"\"Saturnalia\" is not a weekday (Sun or Sunday, Mon or Monday...)",
          "\"Sunny\" is not a weekday (Sun or Sunday, Mon or Monday...)"}},
        {"Sa Sund;",
         ";",
         {"\"Sa\" is not a weekday (Sun or Sunday, Mon or Monday...)",
          "\"Sund\" is not a weekday (Sun or Sunday, Mon or Monday...)"}},
        {"Sat;12/14/26;12/15/26", "Sat;", {"\"12/14/26;12/15/26\" is not a date (MM/DD/yy)"}},
    };
    // A second semicolon is not a separator: everything after the first one is taken as dates, so
    // "12/14/26;12/15/26" is one word, refused as a date.
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        EXPECT_EQ(OfficeDays::fromText(c.text, &problems).toText(), c.read) << c.text;
        EXPECT_EQ(problems, c.problems) << c.text;
    }
}

TEST(FollowUp, EachChoiceGivesItsDate) {
    const OfficeDays hotel;
    const struct {
        FollowUp choice;
        db::Date today;
        std::optional<db::Date> expected;
    } cases[] = {
        {FollowUp::None, ymd(2026, 12, 11), std::nullopt},
        {FollowUp::Tomorrow, ymd(2026, 12, 31), ymd(2027, 1, 1)},
        {FollowUp::Tomorrow, ymd(2026, 12, 11), ymd(2026, 12, 14)},  // Friday: Saturday is closed
        {FollowUp::InThreeDays, ymd(2026, 12, 11), ymd(2026, 12, 14)},
        {FollowUp::InAWeek, ymd(2026, 12, 11), ymd(2026, 12, 18)},
        {FollowUp::InAMonth, ymd(2026, 12, 15), ymd(2027, 1, 15)},
        {FollowUp::InAMonth, ymd(2027, 1, 31), ymd(2027, 3, 1)},  // Sunday 02/28/27 is closed
        {FollowUp::InAMonth, ymd(2028, 1, 30), ymd(2028, 2, 29)},
        {FollowUp::NextOfficeDay, ymd(2026, 12, 11), ymd(2026, 12, 14)},
    };
    // A result that falls on a closed day moves on: Tomorrow from Friday lands on Monday, a month
    // from 1/31/27 gives the last day of February, Sunday 2/28/27, which moves to 3/1, and a month
    // from 1/30/28 gives leap day 2/29/28.
    for (const auto& c : cases) EXPECT_EQ(followUpDate(c.choice, c.today, hotel), c.expected);
}

TEST(FollowUp, MovingTracesTakesOnlyOpenOnesAndStampsThemForTheExport) {
    test::TempDir dir;
    test::fillTable(dir.str(), "TRACES.DBF",
                    {{{"FILE_CODE", "A"}, {"TRACE_DATE", "12/01/26"}, {"STATUS", "O"}},
                     {{"FILE_CODE", "B"}, {"TRACE_DATE", "12/02/26"}, {"STATUS", "C"}},
                     {{"FILE_CODE", "C"}, {"TRACE_DATE", "12/14/26"}, {"STATUS", "O"}},
                     {{"FILE_CODE", "D"}, {"TRACE_DATE", "11/30/26"}, {"STATUS", "O"}}});
    auto traces = db::Table::open(dir.str(), "TRACES.DBF");
    const db::Date friday = ymd(2026, 12, 11);
    // Record 1 moves to Monday 12/14, the office day after Friday. Record 2 is closed, record 3
    // already sits on that Monday and record 4 is not selected, so only one trace counts as moved.
    EXPECT_EQ(moveToNextOfficeDay(*traces, {1, 2, 3}, friday, OfficeDays()).moved, 1);
    const struct {
        uint32_t recno;
        db::Date date, modified;
    } expected[] = {
        {1, ymd(2026, 12, 14), friday},
        {2, ymd(2026, 12, 2), {}},
        {3, ymd(2026, 12, 14), {}},  // already on Monday
        {4, ymd(2026, 11, 30), {}},  // not selected
    };
    for (const auto& e : expected) {
        traces->go(e.recno);
        EXPECT_EQ(traces->getDate("TRACE_DATE"), e.date) << e.recno;
        // Only the record that moved has MODIFIED set to today; the others keep an empty date.
        EXPECT_EQ(traces->getDate("MODIFIED"), e.modified) << e.recno;
    }
}

}  // namespace
}  // namespace vv::traces
