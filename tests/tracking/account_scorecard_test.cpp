#include "tracking/account_scorecard.h"

#include <gtest/gtest.h>

#include "shared/shared_fixture.h"
#include "support/temp_dir.h"

namespace vv::tracking {
namespace {

using test::fillTable;

// The hotel on 29 February 2028 (a leap day): this year runs from
// 01/01/28 to 02/29/28, last year's same period from 01/01/27 to 02/28/27.
//
//   ACME  C1  AB CORP  2028: 10 + 20 room nights = 30, 1000 + 2400 = 3400.00 (ADR 113.33)
//                      2027: 40 on 02/28/27 = 4000.00; 03/01/27 is past the period;
//                            a deleted record of 99 counts nowhere
//                      -25 %: below pace; last call 11/30/27 (91 days): no contact;
//                      one open trace 03/15/28, one closed earlier: next 03/15/28
//                      stored YTD 30 / 3400.00: agrees
//   BOLT  C2  CD GOVT  2028: 19 room nights = 1900.00, 2027: 20 = 2000.00
//                      -5 %: not below pace; calls 02/01/28 and 01/05/28 (2 this year,
//                      a call of 03/01/28 lies after the as-of date); no open trace
//                      stored YTD 50 / 5000.00: differs from the records
//   CASA  (no CORP_NO) a tracking record without a number matches nothing: no
//                      production, so no flags even without calls or traces
class ScorecardTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string f = dir.str();
        fillTable(f, "ACCOUNT.DBF",
                  {{{"FILE_CODE", "ACME"}, {"CORP_NO", "C1"}, {"ACCT_NAME", "Acme Travel"}, {"SALES_ID", "AB"},
                    {"SEGMENT", "CORP"}, {"YTD_ROOMS", "30"}, {"YTD_RMREV", "3400.00"}},
                   {{"FILE_CODE", "BOLT"}, {"CORP_NO", "C2"}, {"ACCT_NAME", "Bolt & Sons"}, {"SALES_ID", "CD"},
                    {"SEGMENT", "GOVT"}, {"YTD_ROOMS", "50"}, {"YTD_RMREV", "5000.00"}},
                   {{"FILE_CODE", "CASA"}, {"ACCT_NAME", "Casa Verde"}, {"SALES_ID", "AB"}, {"SEGMENT", "LEIS"}}});
        fillTable(f, "SALES.DBF",
                  {{{"DATE", "01/15/28"}, {"CORP_NO", "C1"}, {"ROOMS", "10"}, {"RMREV", "1000.00"}},
                   {{"DATE", "02/29/28"}, {"CORP_NO", "C1"}, {"ROOMS", "20"}, {"RMREV", "2400.00"}},
                   {{"DATE", "02/28/27"}, {"CORP_NO", "C1"}, {"ROOMS", "40"}, {"RMREV", "4000.00"}},
                   {{"DATE", "03/01/27"}, {"CORP_NO", "C1"}, {"ROOMS", "7"}, {"RMREV", "700.00"}},
                   {{"DATE", "02/01/27"}, {"CORP_NO", "C1"}, {"ROOMS", "99"}, {"RMREV", "9900.00"}},
                   {{"DATE", "02/10/28"}, {"CORP_NO", "C2"}, {"ROOMS", "19"}, {"RMREV", "1900.00"}},
                   {{"DATE", "02/10/27"}, {"CORP_NO", "C2"}, {"ROOMS", "20"}, {"RMREV", "2000.00"}},
                   {{"DATE", "02/10/28"}, {"ROOMS", "5"}, {"RMREV", "500.00"}}});
        {
            auto tracking = db::Table::open(f, "SALES.DBF");
            tracking->go(5);
            tracking->deleteRecord();
        }
        fillTable(f, "SALECALL.DBF",
                  {{{"FILE_CODE", "ACME"}, {"DATE", "11/30/27"}},
                   {{"FILE_CODE", "BOLT"}, {"DATE", "01/05/28"}},
                   {{"FILE_CODE", "BOLT"}, {"DATE", "02/01/28"}},
                   {{"FILE_CODE", "BOLT"}, {"DATE", "03/01/28"}}});
        fillTable(f, "TRACES.DBF",
                  {{{"FILE_CODE", "ACME"}, {"TRACE_DATE", "03/15/28"}, {"STATUS", "O"}},
                   {{"FILE_CODE", "ACME"}, {"TRACE_DATE", "01/02/28"}, {"STATUS", "C"}},
                   {{"FILE_CODE", "BOLT"}, {"TRACE_DATE", "01/02/28"}, {"STATUS", "C"}}});
        test::encryptTable(f, "ACCOUNT.DBF");
    }

    Scorecard build(const std::string& filter = {}) {
        ScorecardSettings settings;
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
    EXPECT_NEAR(acme.thisYear.adr(), 113.333, 0.001);
    EXPECT_EQ(acme.lastYear.roomNights, 40);
    EXPECT_DOUBLE_EQ(acme.lastYear.revenue, 4000.0);
    ASSERT_TRUE(acme.changePercent);
    EXPECT_DOUBLE_EQ(*acme.changePercent, -25.0);
    EXPECT_EQ(acme.lastCall, db::Date::fromYmd(2027, 11, 30));
    EXPECT_EQ(acme.nextOpenTrace, db::Date::fromYmd(2028, 3, 15));
    EXPECT_EQ(acme.callsThisYear, 0);
    EXPECT_TRUE(acme.belowPace);
    EXPECT_TRUE(acme.noContact);
    EXPECT_FALSE(acme.noTrace);
    EXPECT_FALSE(acme.storedDiffers);
    EXPECT_EQ(flagText(acme), "below pace, no contact");

    const ScorecardRow& bolt = card.rows[1];
    EXPECT_EQ(bolt.thisYear.roomNights, 19);
    EXPECT_EQ(bolt.lastYear.roomNights, 20);
    EXPECT_DOUBLE_EQ(*bolt.changePercent, -5.0);
    EXPECT_EQ(bolt.lastCall, db::Date::fromYmd(2028, 2, 1));
    EXPECT_EQ(bolt.callsThisYear, 2);
    EXPECT_TRUE(bolt.nextOpenTrace.isEmpty());
    EXPECT_EQ(flagText(bolt), "no trace");
    EXPECT_TRUE(bolt.storedDiffers);
    EXPECT_EQ(bolt.stored.roomNights, 50);

    const ScorecardRow& casa = card.rows[2];
    EXPECT_FALSE(casa.hasProduction());
    EXPECT_FALSE(casa.changePercent);
    EXPECT_EQ(flagText(casa), "");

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
    const Case cases[] = {
        {{.salesId = "ab"}, {"ACME", "CASA"}},
        {{.segment = "GOVT"}, {"BOLT"}},
        {{.nameContains = "SONS"}, {"BOLT"}},
        {{.flag = ScorecardFlag::BelowPace}, {"ACME"}},
        {{.flag = ScorecardFlag::NoTrace}, {"BOLT"}},
        {{.salesId = "AB", .flag = ScorecardFlag::NoTrace}, {}},
    };
    for (const Case& c : cases) {
        const Scorecard selected = selectRows(card, c.selection);
        std::vector<std::string> codes;
        for (const ScorecardRow& row : selected.rows) codes.push_back(row.fileCode);
        EXPECT_EQ(codes, c.codes);
    }
    EXPECT_EQ(selectRows(card, {.segment = "GOVT"}).totals.thisYear.roomNights, 19);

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
    for (const auto& c : cases) EXPECT_EQ(sameDayLastYear(c.day), c.expected);
}

}  // namespace
}  // namespace vv::tracking
