/*
 * Tests the trace rules in two groups. The first needs no table: the open-traces filter and its
 * text, overdue dates, event number alignment, and what Complete does for a given status. The
 * second uses a fixture folder: required fields, the stamps and key written on save, the exit
 * checks for file code, salesperson and trace code, the contact pick, and closing and reopening a
 * selection of records. TraceTableTest opens TRACES.DBF together with the account, salesperson and
 * trace code tables, each set to the index its lookup searches. stored() reads back what was
 * posted.
 */
#include "traces/trace_rules.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/table.h"
#include "shared/contact_pick.h"
#include "support/temp_dir.h"
#include "traces/traces_fixture.h"

namespace vv::traces {
namespace {

// A fixed today. The stamp and closing tests expect it back as 07/15/24 in ADDED, MODIFIED and
// COMP_DATE.
const db::Date kToday = db::Date::fromYmd(2024, 7, 15);

TEST(TraceRulesTest, TheMenuWindowShowsOpenTracesAndNamesOnlyAGivenSalesperson) {
    // The expression uses a lowercase field name. The text names the salesperson only when the ID
    // is not blank; a null or all-blank ID gives just Status=O.
    EXPECT_EQ(openTracesFilter(), "status = 'O'");
    EXPECT_EQ(openTracesFilterText(QString()), QStringLiteral("Status=O"));
    EXPECT_EQ(openTracesFilterText(QStringLiteral("  ")), QStringLiteral("Status=O"));
    EXPECT_EQ(openTracesFilterText(QStringLiteral("ABC")), QStringLiteral("Sales ID = ABC and Status=O"));
}

// Overdue means strictly before today, and an empty date also counts as overdue.
TEST(TraceRulesTest, OverdueIsBeforeTodayOrWithoutDate) {
    EXPECT_TRUE(isOverdue(kToday.addDays(-1), kToday));
    EXPECT_FALSE(isOverdue(kToday, kToday));
    EXPECT_FALSE(isOverdue(kToday.addDays(1), kToday));
    EXPECT_TRUE(isOverdue(db::Date(), kToday));
}

// Short input is right-aligned with leading blanks, empty input becomes six blanks, and longer
// input keeps only its first six characters.
TEST(TraceRulesTest, EventNumbersAreRightAlignedToSix) {
    EXPECT_EQ(alignedEventNo("12"), "    12");
    EXPECT_EQ(alignedEventNo(""), "      ");
    EXPECT_EQ(alignedEventNo("1234567"), "123456");
}

// O closes and C reopens; an empty status or any other value gives None.
TEST(TraceRulesTest, CompleteFollowsTheCurrentStatus) {
    EXPECT_EQ(completeAction("O"), CompleteAction::Close);
    EXPECT_EQ(completeAction("C"), CompleteAction::Reopen);
    EXPECT_EQ(completeAction(""), CompleteAction::None);
    EXPECT_EQ(completeAction("X"), CompleteAction::None);
}

class TraceTableTest : public ::testing::Test {
protected:
    // Each lookup table is set to the index on its code (FILE_CODE, SALES_ID, TR_CODE) before
    // rules() passes it to TraceCodeRules.
    TraceTableTest() {
        test::makeTracesFolder(dir_.str());
        traces_ = db::Table::open(dir_.str(), "TRACES.DBF");
        accounts_ = db::Table::open(dir_.str(), "ACCOUNT.DBF");
        accounts_->setIndexName("FILE_CODE");
        salespeople_ = db::Table::open(dir_.str(), "MASTPER.DBF");
        salespeople_->setIndexName("SALES_ID");
        codes_ = db::Table::open(dir_.str(), "TRACCODE.DBF");
        codes_->setIndexName("TR_CODE");
    }

    // Builds a new TraceCodeRules over raw pointers; the fixture's unique_ptrs keep owning the
    // tables.
    TraceCodeRules rules() { return TraceCodeRules({accounts_.get(), salespeople_.get(), codes_.get()}); }

    // The stored trace with `key`, field by field.
    std::map<std::string, std::string> stored(const std::string& key) {
        // Opens its own handle on TRACES.DBF and scans every record for a matching KEY. When no
        // record has that key, it returns an empty map.
        auto traces = db::Table::open(dir_.str(), "TRACES.DBF");
        for (traces->first(); !traces->eof(); traces->next()) {
            if (traces->getText("KEY") != key) continue;
            std::map<std::string, std::string> row;
            for (const db::FieldDef& f : traces->fields()) row[f.name] = traces->getText(f.name);
            return row;
        }
        return {};
    }

    test::TempDir dir_;
    std::unique_ptr<db::Table> traces_, accounts_, salespeople_, codes_;
};

// With all five required fields empty, FILE_CODE is reported. Each setText then moves the answer
// on to the next field, until an empty string means nothing is missing.
TEST_F(TraceTableTest, RequiredFieldsFocusTheLastFailingInOkToSavesOrder) {
    traces_->append();
    EXPECT_EQ(lastMissingTraceField(*traces_), "FILE_CODE");
    traces_->setText("FILE_CODE", "ACME");
    EXPECT_EQ(lastMissingTraceField(*traces_), "TRACE_DATE");
    traces_->setText("TRACE_DATE", "07/20/24");
    EXPECT_EQ(lastMissingTraceField(*traces_), "C_LAST");
    traces_->setText("C_LAST", "Doe");
    EXPECT_EQ(lastMissingTraceField(*traces_), "SALES_ID");
    traces_->setText("SALES_ID", "ABC");
    EXPECT_EQ(lastMissingTraceField(*traces_), "TRACE_CODE");
    traces_->setText("TRACE_CODE", "FU");
    EXPECT_EQ(lastMissingTraceField(*traces_), "");
}

TEST_F(TraceTableTest, ANewTraceGetsStampsAndAKeyAnEditedOneKeepsItsKey) {
    traces_->append();
    traces_->setText("EVENT_NO", "12");
    traces_->setText("STATUS", "O");
    // A New entry gets ADD_METH M, today in ADDED and MODIFIED, and its key from the generator;
    // EVENT_NO is aligned to six.
    writeTraceStamps(*traces_, {shared::EntryKind::New, kToday, [] { return std::string("012345678901234"); }});
    traces_->post();
    auto row = stored("012345678901234");
    EXPECT_EQ(row["EVENT_NO"], "    12");
    EXPECT_EQ(row["ADD_METH"], "M");
    EXPECT_EQ(row["ADDED"], "07/15/24");
    EXPECT_EQ(row["MODIFIED"], "07/15/24");

    traces_->first();  // 07/10/24, key 1, added by a sales call
    traces_->edit();
    traces_->setText("EVENT_NO", "7");
    // An Existing entry only gets MODIFIED set to the given day, here 07/16/24. ADDED and ADD_METH
    // stay as stored, which is empty for this row, and the generator is not used.
    writeTraceStamps(*traces_,
                     {shared::EntryKind::Existing, kToday.addDays(1), [] { return std::string("999999999999999"); }});
    traces_->post();
    // The edited record keeps key 1, and no record carries the generator's key.
    row = stored("000000000000001");
    EXPECT_EQ(row["EVENT_NO"], "     7");
    EXPECT_EQ(row["MODIFIED"], "07/16/24");
    EXPECT_EQ(row["ADDED"], "");
    EXPECT_EQ(row["ADD_METH"], "");
    EXPECT_TRUE(stored("999999999999999").empty());
}

// The exit checks, by field, state and code.
TEST_F(TraceTableTest, ExitChecks) {
    // insert chooses between appending and editing the first trace. rejected is expected to equal
    // !found. label is the text shown beside the field, or nullopt when none is shown. after lists
    // fields read from the record buffer once the check has run.
    struct Case {
        const char* name;
        bool insert;
        const char* field;
        const char* value;
        bool rejected;
        std::optional<QString> label;
        const char* error;
        std::map<std::string, std::string> after;  // fields of the trace afterwards
    };
    // A new trace with a known account gets the account's fields, with ADDR1 cut to the trace's 30
    // characters. An edited trace takes only the new code. An unknown account empties the code in
    // both states. An empty file code passes and leaves the record alone. A known trace code
    // overwrites the typed description; an unknown one empties both the code and the description.
    const std::vector<Case> cases{
        {"new trace, known account",
         true,
         "FILE_CODE",
         "ACME",
         false,
         QStringLiteral("Acme Travel"),
         "",
         {{"ACCT_NAME", "Acme Travel"},
          {"CITY", "Reno"},
          {"SALES_ID", "ABC"},
          {"U_CODE1", "U1"},
          {"U_CODE5", "U5"},
          {"ADDR1", "1 Long Account Address Line Of"}}},  // cut to the trace's 30
        {"edited trace, known account",
         false,
         "FILE_CODE",
         "BOLT",
         false,
         std::nullopt,
         "",
         {{"ACCT_NAME", "Acme Travel"}, {"SALES_ID", "ABC"}, {"FILE_CODE", "BOLT"}}},
        {"new trace, unknown account",
         true,
         "FILE_CODE",
         "NONE",
         true,
         QStringLiteral("Account Not Found!"),
         "Invalid File Code",
         {{"FILE_CODE", ""}}},
        {"edited trace, unknown account",
         false,
         "FILE_CODE",
         "NONE",
         true,
         QStringLiteral("Account Not Found!"),
         "Invalid File Code",
         {{"FILE_CODE", ""}}},
        {"empty file code", false, "FILE_CODE", "", false, std::nullopt, "", {{"ACCT_NAME", "Acme Travel"}}},
        {"known salesperson",
         false,
         "SALES_ID",
         "XYZ",
         false,
         QStringLiteral("Xavier Young"),
         "",
         {{"SALES_ID", "XYZ"}}},
        {"unknown salesperson",
         true,
         "SALES_ID",
         "QQQ",
         true,
         QStringLiteral("Unknown Salesperson!"),
         "Invalid Sales ID",
         {{"SALES_ID", ""}}},
        {"known trace code, edited", false, "TRACE_CODE", "FU", false, std::nullopt, "", {{"TRACE_DESC", "Follow up"}}},
        {"unknown trace code",
         false,
         "TRACE_CODE",
         "ZZ",
         true,
         std::nullopt,
         "Invalid Trace Code",
         {{"TRACE_CODE", ""}, {"TRACE_DESC", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the first fixture trace: ACME, Acme Travel, salesperson ABC.
        traces_->first();  // ACME, Acme Travel, ABC
        if (c.insert) {
            traces_->append();
        } else {
            traces_->edit();
            // A placeholder description, so the trace code cases can show whether the check
            // overwrites it.
            traces_->setText("TRACE_DESC", "Typed");
        }
        traces_->setText(c.field, c.value);
        const std::string field = c.field;
        // Picks the exit check matching the field the case filled.
        const shared::CodeLookup check = field == "FILE_CODE"  ? rules().fileCode(*traces_)
                                         : field == "SALES_ID" ? rules().salesId(*traces_)
                                                               : rules().traceCode(*traces_);
        EXPECT_EQ(!check.found, c.rejected);
        EXPECT_EQ(check.label, c.label);
        for (const auto& [name, value] : c.after) EXPECT_EQ(traces_->getText(name), value) << name;
        // Cancels the append or edit, so the next case starts again from the stored first trace.
        traces_->cancel();
    }
}

TEST_F(TraceTableTest, TheContactPickCopiesAccountNameAndSalesperson) {
    traces_->append();
    // Contact 2 fills the name fields. Contact 1 is then copied over them and brings a salutation,
    // ZIP and email, using the field mapping from traceContactFields().
    shared::copyContactInto(*traces_, dir_.str(), 2, traceContactFields());  // Bob Bolt, no address
    EXPECT_EQ(traces_->getText("C_FIRST"), "Bob");
    EXPECT_EQ(traces_->getText("C_LAST"), "Bolt");
    shared::copyContactInto(*traces_, dir_.str(), 1, traceContactFields());
    EXPECT_EQ(traces_->getText("C_SAL"), "Ms.");
    EXPECT_EQ(traces_->getText("ZIP"), "89502");
    EXPECT_EQ(traces_->getText("EMAIL"), "jane@acme.example");
}

TEST_F(TraceTableTest, ClosingStampsEverySelectedTraceAndHandsOverTheLastOne) {
    // Records 3, 2 and 1 are closed, including record 2, which was already closed and gets a new
    // completion date and COMP_BY. Record 99 does not exist. The prefill comes from record 1, the
    // last existing one in the list: ACME padded to ten characters, event 12 and Jane Doe's
    // contact.
    const shared::AddCallPrefill call = closeTraces(*traces_, {3, 2, 1, 99}, kToday, "XXX");
    for (const char* key : {"000000000000001", "000000000000002", "000000000000003"}) {
        auto row = stored(key);
        EXPECT_EQ(row["STATUS"], "C") << key;
        EXPECT_EQ(row["COMP_DATE"], "07/15/24") << key;  // the closed one gets new stamps too
        EXPECT_EQ(row["COMP_BY"], "XXX") << key;
        EXPECT_EQ(row["MODIFIED"], "07/15/24") << key;
    }
    EXPECT_EQ(call.fileCode, "ACME      ");
    EXPECT_EQ(call.eventNo, "    12");
    EXPECT_EQ(call.acctName, "Acme Travel");
    EXPECT_EQ(call.sal, "Ms.");
    EXPECT_EQ(call.last, "Doe");
    EXPECT_EQ(call.email, "jane@acme.example");
    EXPECT_EQ(call.salesId, "ABC");

    // An empty selection hands over an empty prefill.
    const shared::AddCallPrefill none = closeTraces(*traces_, {}, kToday, "XXX");
    EXPECT_EQ(none.fileCode, "");
}

TEST_F(TraceTableTest, ReopeningEmptiesTheCompletionOfEverySelectedTrace) {
    // Records 1 and 2 become open with their completion cleared and MODIFIED stamped. Record 3 was
    // not selected and keeps an empty MODIFIED.
    reopenTraces(*traces_, {1, 2}, kToday);
    for (const char* key : {"000000000000001", "000000000000002"}) {
        auto row = stored(key);
        EXPECT_EQ(row["STATUS"], "O") << key;
        EXPECT_EQ(row["COMP_DATE"], "") << key;
        EXPECT_EQ(row["COMP_BY"], "") << key;
        EXPECT_EQ(row["MODIFIED"], "07/15/24") << key;
    }
    EXPECT_EQ(stored("000000000000003")["MODIFIED"], "");
}

}  // namespace
}  // namespace vv::traces
