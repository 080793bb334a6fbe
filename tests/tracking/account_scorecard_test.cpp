/*
 * Tests buildScorecard on the scorecard hotel fixture with an as-of date of 29 February 2028. It
 * checks per-account production for the year to date, the month to date and by week against the
 * same periods last year, along with call and trace dates, flags and totals. It then checks
 * selectRows, the account filter, sameDayLastYear, weekOfYear and furthestBehind. Each expected
 * figure follows from the fixture records.
 */
#include "tracking/account_scorecard.h"

#include <gtest/gtest.h>

#include "scorecard_fixture.h"
#include "tracking/furthest_behind.h"
#include "support/temp_dir.h"

namespace vv::tracking {
namespace {

using test::fillTable;

class ScorecardTest : public ::testing::Test {
protected:
    // Each test gets a freshly built fixture folder.
    void SetUp() override { test::makeScorecardHotel(dir.str()); }

    Scorecard build(const std::string& filter = {}) {
        ScorecardSettings settings;
        // A leap day, so last year's period ends on 28 February 2027. filter is passed through to
        // buildScorecard as an account filter expression.
        settings.asOf = db::Date::fromYmd(2028, 2, 29);
        return buildScorecard(dir.str(), settings, filter);
    }
    test::TempDir dir;
};

TEST_F(ScorecardTest, EveryFigureComesFromTheRecords) {
    const Scorecard card = build();
    EXPECT_EQ(card.lastYearTo, db::Date::fromYmd(2027, 2, 28));
    ASSERT_EQ(card.rows.size(), 3u);
    const ScorecardRow& acme = card.rows[0];
    EXPECT_EQ(acme.thisYear.roomNights, 30);
    EXPECT_DOUBLE_EQ(acme.thisYear.revenue, 3400.0);
    // ADR is revenue over room nights: 3400 / 30 = 113.333.
    EXPECT_NEAR(acme.thisYear.adr(), 113.333, 0.001);
    EXPECT_EQ(acme.lastYear.roomNights, 40);
    EXPECT_DOUBLE_EQ(acme.lastYear.revenue, 4000.0);
    ASSERT_TRUE(acme.changePercent);
    // The change is (30 - 40) / 40 = -25 percent. For BOLT it is (19 - 20) / 20 = -5 percent.
    EXPECT_DOUBLE_EQ(*acme.changePercent, -25.0);
    EXPECT_EQ(acme.lastCall, db::Date::fromYmd(2027, 11, 30));
    EXPECT_EQ(acme.nextOpenTrace, db::Date::fromYmd(2028, 3, 15));
    EXPECT_EQ(acme.callsThisYear, 0);
    EXPECT_TRUE(acme.belowPace);
    EXPECT_TRUE(acme.noContact);
    EXPECT_FALSE(acme.noTrace);
    EXPECT_FALSE(acme.storedDiffers);
    // flagText joins the set flags with ', ', with below pace placed before no contact.
    EXPECT_EQ(flagText(acme), "below pace, no contact");

    const ScorecardRow& bolt = card.rows[1];
    EXPECT_EQ(bolt.thisYear.roomNights, 19);
    EXPECT_EQ(bolt.lastYear.roomNights, 20);
    EXPECT_DOUBLE_EQ(*bolt.changePercent, -5.0);
    EXPECT_EQ(bolt.lastCall, db::Date::fromYmd(2028, 2, 1));
    EXPECT_EQ(bolt.callsThisYear, 2);
    EXPECT_TRUE(bolt.nextOpenTrace.isEmpty());
    EXPECT_EQ(flagText(bolt), "no trace");
    // The stored figure of 50 room nights differs from the 19 counted from the records.
    EXPECT_TRUE(bolt.storedDiffers);
    EXPECT_EQ(bolt.stored.roomNights, 50);

    const ScorecardRow& casa = card.rows[2];
    // With no production there is no change percentage and no flag.
    EXPECT_FALSE(casa.hasProduction());
    EXPECT_FALSE(casa.changePercent);
    EXPECT_EQ(flagText(casa), "");

    // The totals are sums over the rows: 30 + 19 = 49 and 40 + 20 = 60.
    EXPECT_EQ(card.totals.thisYear.roomNights, 49);
    EXPECT_EQ(card.totals.lastYear.roomNights, 60);
    EXPECT_DOUBLE_EQ(card.totals.thisYear.revenue, 5300.0);
    EXPECT_EQ(card.totals.callsThisYear, 2);
}

TEST_F(ScorecardTest, SelectionsAndTheAccountFilterNarrowTheRowsAndTheirTotals) {
    const Scorecard card = build();
    struct Case {
        ScorecardSelection selection;
        std::vector<std::string> codes;
    };
    // The salesperson match ignores case ('ab' finds AB), and conditions combine, so AB with
    // NoTrace leaves no rows.
    const Case cases[] = {
        {{.salesId = "ab"}, {"ACME", "CASA"}},        {{.segment = "GOVT"}, {"BOLT"}},
        {{.nameContains = "SONS"}, {"BOLT"}},         {{.flag = ScorecardFlag::BelowPace}, {"ACME"}},
        {{.flag = ScorecardFlag::NoTrace}, {"BOLT"}}, {{.salesId = "AB", .flag = ScorecardFlag::NoTrace}, {}},
    };
    for (const Case& c : cases) {
        const Scorecard selected = selectRows(card, c.selection);
        std::vector<std::string> codes;
        for (const ScorecardRow& row : selected.rows) codes.push_back(row.fileCode);
        EXPECT_EQ(codes, c.codes);
    }
    // The totals are recomputed from the selected rows only.
    EXPECT_EQ(selectRows(card, {.segment = "GOVT"}).totals.thisYear.roomNights, 19);

    // The filter narrows the accounts while the card is built, leaving only the CORP account.
    const Scorecard filtered = build("SEGMENT = 'CORP'");
    ASSERT_EQ(filtered.rows.size(), 1u);
    EXPECT_EQ(filtered.rows[0].fileCode, "ACME");
}

TEST(Scorecard, SameDayLastYear) {
    const struct {
        db::Date day, expected;
    } cases[] = {
        {db::Date::fromYmd(2028, 2, 29), db::Date::fromYmd(2027, 2, 28)},
        {db::Date::fromYmd(2025, 2, 28), db::Date::fromYmd(2024, 2, 28)},
        {db::Date::fromYmd(2026, 12, 31), db::Date::fromYmd(2025, 12, 31)},
    };
    // 29 February falls back to 28 February; every other day keeps its month and day.
    for (const auto& c : cases) EXPECT_EQ(sameDayLastYear(c.day), c.expected);
}

// The leap day's month and week: February 2028 against 1-28 February 2027;
// last year's weeks run to 31 December, past the year-to-date period.
TEST_F(ScorecardTest, MonthToDateAndWeeksComeFromTheSameRecords) {
    const Scorecard card = build();
    EXPECT_EQ(card.thisMonthFrom, db::Date::fromYmd(2028, 2, 1));
    EXPECT_EQ(card.lastYearMonthFrom, db::Date::fromYmd(2027, 2, 1));
    const ScorecardRow& acme = card.rows[0];
    // February 2028 up to the 29th is compared with 1 to 28 February 2027.
    EXPECT_EQ(acme.thisMonth.roomNights, 20);
    EXPECT_DOUBLE_EQ(acme.thisMonth.revenue, 2400.0);
    EXPECT_EQ(acme.thisMonthLastYear.roomNights, 40);  // the deleted 99 counts nowhere
    EXPECT_EQ(card.rows[1].thisMonth.roomNights, 19);
    EXPECT_EQ(card.rows[1].thisMonthLastYear.roomNights, 20);
    EXPECT_EQ(card.totals.thisMonth.roomNights, 39);
    EXPECT_EQ(card.totals.thisMonthLastYear.roomNights, 60);

    // 15 January is in the third week; 29 February 2028, 28 February and
    // 1 March 2027 all in the ninth.
    EXPECT_EQ(acme.weeks.thisYear[2], 10);
    EXPECT_EQ(acme.weeks.thisYear[8], 20);
    // Last year's ninth week also holds 1 March 2027, so it adds 7 nights beyond the year-to-date
    // period.
    EXPECT_EQ(acme.weeks.lastYear[8], 40 + 7);
    long long weeksThisYear = 0, weeksLastYear = 0;
    // The week sums equal this year's year-to-date total, and last year's total plus the 7 March
    // nights.
    for (int w = 0; w < kWeeksInYear; ++w) {
        weeksThisYear += card.totals.weeks.thisYear[w];
        weeksLastYear += card.totals.weeks.lastYear[w];
    }
    EXPECT_EQ(weeksThisYear, card.totals.thisYear.roomNights);
    EXPECT_EQ(weeksLastYear, card.totals.lastYear.roomNights + 7);
    EXPECT_EQ(selectRows(card, {.segment = "GOVT"}).totals.weeks.thisYear[5], 19);  // 10 February
}

TEST(Scorecard, WeeksCountFromTheFirstOfJanuary) {
    const struct {
        db::Date day;
        int week;
    } cases[] = {
        {db::Date::fromYmd(2027, 1, 1), 0},
        {db::Date::fromYmd(2027, 1, 7), 0},
        {db::Date::fromYmd(2027, 1, 8), 1},
        {db::Date::fromYmd(2028, 2, 29), 8},
        {db::Date::fromYmd(2027, 3, 1), 8},
        {db::Date::fromYmd(2027, 12, 31), 52},
        {db::Date::fromYmd(2028, 12, 30), 52},
        {db::Date::fromYmd(2028, 12, 31), 52},
        {db::Date{}, -1},
    };
    // The cases fit (day of year - 1) / 7: 8 January gives 1, day 60 gives 8 in both years, and
    // days 365 and 366 both give 52. An empty date gives -1.
    for (const auto& c : cases) EXPECT_EQ(weekOfYear(c.day), c.week) << c.day.iso();
}

// ACME is 10 room nights behind, BOLT 1; CASA had no production last year
// and is behind nobody.
TEST_F(ScorecardTest, FurthestBehindPutsTheLargestShortfallFirst) {
    // The shortfall is last year's room nights minus this year's, so ACME is 10 behind and BOLT 1.
    // The limit argument caps the list, and a segment with no shortfall gives an empty list.
    const Scorecard card = build();
    std::vector<std::string> codes;
    for (const ScorecardRow& row : furthestBehind(card)) codes.push_back(row.fileCode);
    EXPECT_EQ(codes, (std::vector<std::string>{"ACME", "BOLT"}));
    EXPECT_EQ(furthestBehind(card, 1).size(), 1u);
    EXPECT_EQ(roomNightsBehind(card.rows[2]), 0);
    EXPECT_TRUE(furthestBehind(selectRows(card, {.segment = "LEIS"})).empty());
}

}  // namespace
}  // namespace vv::tracking
