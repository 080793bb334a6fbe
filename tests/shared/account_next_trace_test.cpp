/*
 * Tests the account helpers that find an account's earliest waiting trace and keep its NEXT_TRACE
 * field set to that date. The fixture builds an ACCOUNT table indexed on FILE_CODE and a TRACES
 * table mixing open, closed and undated traces, plus one for a file code that merely starts with
 * ACME. The tests call the helpers directly, then read the stored NEXT_TRACE back after
 * refreshing.
 */
#include "shared/account_next_trace.h"

#include <gtest/gtest.h>

#include "shared/shared_fixture.h"
#include "support/temp_dir.h"

namespace vv::shared {
namespace {

db::Date ymd(int y, int m, int d) { return db::Date::fromYmd(y, m, d); }

class AccountNextTrace : public ::testing::Test {
protected:
    void SetUp() override {
        // ACME's and BOLT's stored dates differ from what the helper should write, so a pass
        // proves the field was overwritten; CROW starts with none.
        test::fillTable(dir_.str(), "ACCOUNT.DBF",
                        {{{"FILE_CODE", "ACME"}, {"NEXT_TRACE", "01/05/27"}},
                         {{"FILE_CODE", "BOLT"}, {"NEXT_TRACE", "12/01/26"}},
                         {{"FILE_CODE", "CROW"}}});
        test::indexTable(dir_.str(), "ACCOUNT.DBF");
        test::fillTable(dir_.str(), "TRACES.DBF",
                        {{{"FILE_CODE", "ACME"}, {"TRACE_DATE", "12/20/26"}, {"STATUS", "O"}},
                         {{"FILE_CODE", "ACME"}, {"TRACE_DATE", "11/02/26"}, {"STATUS", "C"}},  // done
                         {{"FILE_CODE", "ACME"}, {"STATUS", "O"}},                              // undated
                         {{"FILE_CODE", "ACME"}, {"TRACE_DATE", "12/15/26"}, {"STATUS", "O"}},
                         {{"FILE_CODE", "ACMEX"}, {"TRACE_DATE", "10/01/26"}, {"STATUS", "O"}},  // another account
                         {{"FILE_CODE", "BOLT"}, {"TRACE_DATE", "12/01/26"}, {"STATUS", "C"}}});
        test::indexTable(dir_.str(), "TRACES.DBF");
        accounts_ = db::Table::open(dir_.str(), "ACCOUNT.DBF");
        // nextTrace seeks by file code, which needs this index.
        accounts_->setIndexName("FILE_CODE");
        traces_ = db::Table::open(dir_.str(), "TRACES.DBF");
    }
    db::Date nextTrace(const std::string& fileCode) {
        // Rereads the table before seeking, so the date checked is the stored one.
        accounts_->refresh();
        EXPECT_TRUE(accounts_->seek(fileCode));
        return accounts_->getDate("NEXT_TRACE");
    }

    test::TempDir dir_;
    std::unique_ptr<db::Table> accounts_;
    std::unique_ptr<db::Table> traces_;
};

TEST_F(AccountNextTrace, TheAccountWaitsOnItsEarliestDatedOpenTrace) {
    const struct {
        const char* fileCode;
        db::Date expected;
    } cases[] = {
        {"ACME", ymd(2026, 12, 15)},  // not the closed, the undated or ACMEX's
        {"BOLT", db::Date{}},         // only a closed one: nothing to wait on
        {"CROW", db::Date{}},         // no traces at all
    };
    for (const auto& c : cases) {
        // For ACME the open dated traces are 12/20/26 and 12/15/26, so 12/15/26 wins, although the
        // closed 11/02/26 and ACMEX's 10/01/26 come earlier.
        EXPECT_EQ(earliestOpenTrace(*traces_, c.fileCode), c.expected) << c.fileCode;
        EXPECT_TRUE(keepNextTraceEarliest(*accounts_, *traces_, c.fileCode)) << c.fileCode;
        EXPECT_EQ(nextTrace(c.fileCode), c.expected) << c.fileCode;
    }
    // No account row has this code, so nothing is written and the helper returns false.
    EXPECT_FALSE(keepNextTraceEarliest(*accounts_, *traces_, "NOPE")) << "an unknown account";
}

TEST_F(AccountNextTrace, OnlyTheStatusOAndADateMakeATraceWaiting) {
    EXPECT_TRUE(isWaitingTrace("O", ymd(2026, 1, 1)));
    // A status padded with a trailing space still counts as open.
    EXPECT_TRUE(isWaitingTrace("O ", ymd(2026, 1, 1)));
    EXPECT_FALSE(isWaitingTrace("O", db::Date{}));
    EXPECT_FALSE(isWaitingTrace("C", ymd(2026, 1, 1)));
    EXPECT_FALSE(isWaitingTrace("", ymd(2026, 1, 1)));
}

}  // namespace
}  // namespace vv::shared
