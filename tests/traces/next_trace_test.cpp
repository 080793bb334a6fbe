/*
 * Checks appendNextTrace, which adds a new open trace copied from a completed one, and the
 * office-day helpers behind a trace list: which traces count as overdue, which accounts a move
 * touched, the message shown afterwards and where the office days are stored. Each test builds its
 * own TRACES.DBF in a temporary folder with fillTable, reopens it through db::Table, and reads
 * records back with go and the getters.
 */
#include "traces/next_trace.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "shared/program_preferences.h"
#include "shared/shared_fixture.h"
#include "support/temp_dir.h"
#include "traces/office_day_move.h"

namespace vv::traces {
namespace {

db::Date ymd(int y, int m, int d) { return db::Date::fromYmd(y, m, d); }

TEST(NextTrace, TheFollowUpIsANewOpenTraceForTheSameContactStampedAsAdded) {
    test::TempDir dir;
    test::fillTable(dir.str(), "TRACES.DBF",
                    {{{"FILE_CODE", "ACME"},
                      {"EVENT_NO", "12"},
                      {"TRACE_DATE", "12/01/26"},
                      {"TRACE_CODE", "FU"},
                      {"TRACE_DESC", "Follow up"},
                      {"ACCT_NAME", "Acme Travel"},
                      {"ADDR1", "PO Box 7"},
                      {"CITY", "Reno"},
                      {"C_SAL", "Ms."},
                      {"C_FIRST", "Jane"},
                      {"C_LAST", "Doe"},
                      {"C_PHONE", "555-0101"},
                      {"EMAIL", "jane@acme.example"},
                      {"SALES_ID", "ABC"},
                      {"U_CODE1", "U1"},
                      {"STATUS", "C"},
                      {"COMP_DATE", "12/11/26"},
                      {"COMP_BY", "XXX"},
                      {"MEMO", "Talked about the summer rates"},
                      {"KEY", "000000000000001"},
                      {"ADD_METH", "A"},
                      {"EXPORTED", "12/02/26"},
                      {"BOOK_NAME", "Summer"}}});
    auto traces = db::Table::open(dir.str(), "TRACES.DBF");
    const db::Date today = ymd(2026, 12, 11);
    // The arguments are the table, the completed record 1, the new trace date, and the entry
    // stamp: its kind, today's date and a function that supplies the new KEY.
    const uint32_t added = appendNextTrace(*traces, 1, ymd(2026, 12, 18),
                                           {shared::EntryKind::Existing, today, [] { return std::string("K2"); }});
    // The follow-up is appended, so in a one-record table it becomes record 2.
    ASSERT_EQ(added, 2u);
    traces->go(2);
    // Contact, account, salesperson and trace-code fields are compared one at a time, going back
    // to record 1 for each old value and then to record 2.
    for (const char* field : {"FILE_CODE", "ACCT_NAME", "ADDR1", "CITY", "C_SAL", "C_FIRST", "C_LAST", "C_PHONE",
                              "EMAIL", "SALES_ID", "U_CODE1", "TRACE_CODE", "TRACE_DESC"}) {
        traces->go(1);
        const std::string old = traces->getText(field);
        traces->go(2);
        EXPECT_EQ(traces->getText(field), old) << field;
    }
    // EVENT_NO reads back six characters wide, so 12 comes out as four spaces followed by 12.
    EXPECT_EQ(traces->getText("EVENT_NO"), "    12") << "stored right-aligned, as OK stores it";
    EXPECT_EQ(traces->getDate("TRACE_DATE"), ymd(2026, 12, 18));
    EXPECT_EQ(traces->getText("STATUS"), "O");
    // A new trace whatever entry kind the caller passed: added, not edited.
    EXPECT_EQ(traces->getDate("ADDED"), today);
    EXPECT_EQ(traces->getDate("MODIFIED"), today);
    // ADD_METH becomes M although the source trace had A, and KEY comes from the passed function
    // rather than from the source's key.
    EXPECT_EQ(traces->getText("ADD_METH"), "M");
    EXPECT_EQ(traces->getText("KEY"), "K2");
    // Nothing of its completion, export or notes.
    for (const char* field : {"COMP_DATE", "COMP_BY", "MEMO", "EXPORTED", "BOOK_NAME"})
        EXPECT_EQ(traces->getText(field), "") << field;
    traces->go(1);
    EXPECT_EQ(traces->getText("STATUS"), "C") << "the completed trace is left as it was";
}

TEST(NextTrace, TheFollowUpRingsTheContactAsTheCallCorrectedIt) {
    test::TempDir dir;
    test::fillTable(dir.str(), "TRACES.DBF",
                    {{{"FILE_CODE", "ACME"},
                      {"ACCT_NAME", "Acme Travel"},
                      {"C_SAL", "Ms."},
                      {"C_FIRST", "Jane"},
                      {"C_LAST", "Doe"},
                      {"C_PHONE", "555-0101"},
                      {"EMAIL", "jane@acme.example"},
                      {"STATUS", "C"}}});
    auto traces = db::Table::open(dir.str(), "TRACES.DBF");
    shared::AddCallPrefill call;
    call.acctName = "Acme Travel";
    call.sal = "Dr.";
    call.first = "Jane";
    call.last = "Doe-Smith";
    call.phone = "555-0199";
    call.email = "";  // a cleared address stays cleared
    // The optional last argument carries the contact as the call corrected it; its salutation,
    // last name, phone and email replace the completed trace's, and an empty email counts too.
    const uint32_t added =
        appendNextTrace(*traces, 1, ymd(2026, 12, 18),
                        {shared::EntryKind::New, ymd(2026, 12, 11), [] { return std::string("K"); }}, &call);
    traces->go(added);
    EXPECT_EQ(traces->getText("C_SAL"), "Dr.");
    EXPECT_EQ(traces->getText("C_LAST"), "Doe-Smith");
    EXPECT_EQ(traces->getText("C_PHONE"), "555-0199");
    EXPECT_EQ(traces->getText("EMAIL"), "");
    EXPECT_EQ(traces->getText("ACCT_NAME"), "Acme Travel") << "the account is the trace's";
}

TEST(OfficeDayMove, MovingNamesTheAccountsWhoseTracesMoved) {
    test::TempDir dir;
    test::fillTable(dir.str(), "TRACES.DBF",
                    {{{"FILE_CODE", "A"}, {"TRACE_DATE", "12/01/26"}, {"STATUS", "O"}},
                     {{"FILE_CODE", "B"}, {"TRACE_DATE", "12/02/26"}, {"STATUS", "C"}},  // closed: stays
                     {{"FILE_CODE", "C"}, {"TRACE_DATE", "12/03/26"}, {"STATUS", "O"}},
                     {{"FILE_CODE", "A"}, {"TRACE_DATE", "12/04/26"}, {"STATUS", "O"}}});
    auto traces = db::Table::open(dir.str(), "TRACES.DBF");
    // Records 1 and 4 both belong to account A, so the set holds A once; closed record 2 did not
    // move, so its account B is absent.
    const MoveResult moved = moveToNextOfficeDay(*traces, {1, 2, 3, 4}, ymd(2026, 12, 11), OfficeDays{});
    EXPECT_EQ(moved.moved, 3);
    EXPECT_EQ(moved.accounts, (std::set<std::string>{"A", "C"}));
}

TEST(OfficeDayMove, OverdueMeansOpenAndBeforeTodayWithinTheListsFilter) {
    test::TempDir dir;
    test::fillTable(dir.str(), "TRACES.DBF",
                    {{{"FILE_CODE", "A"}, {"TRACE_DATE", "12/01/26"}, {"STATUS", "O"}},
                     {{"FILE_CODE", "B"}, {"TRACE_DATE", "12/02/26"}, {"STATUS", "C"}},    // closed
                     {{"FILE_CODE", "A"}, {"TRACE_DATE", "12/11/26"}, {"STATUS", "O"}},    // due today
                     {{"FILE_CODE", "A"}, {"STATUS", "O"}},                                // no date: drawn red
                     {{"FILE_CODE", "C"}, {"TRACE_DATE", "11/30/26"}, {"STATUS", "O"}}});  // outside the filter
    auto traces = db::Table::open(dir.str(), "TRACES.DBF");
    // overdueOpenTraces follows the table's filter, so record 5 of account C is never considered.
    traces->setFilter("file_code = 'A' .or. file_code = 'B'");
    traces->go(3);
    // Record 1 falls before today and record 4 has no date, so both count; record 3 is due today
    // rather than before it, and record 2 is closed.
    EXPECT_EQ(overdueOpenTraces(*traces, ymd(2026, 12, 11)), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(traces->recno(), 3u) << "the window's table stays on its record";
}

TEST(OfficeDayMove, TheMessageSaysHowManyMovedAndWhere) {
    const db::Date monday = ymd(2026, 12, 14);
    const struct {
        MoveResult result;
        const char* text;
    } cases[] = {
        {{3, 0, {}}, "3 traces moved to Monday 12/14/26."},
        {{1, 0, {}}, "1 trace moved to Monday 12/14/26."},
        {{0, 0, {}}, "No traces were moved: none of them was an open trace to move."},
        {{2, 1, {}},
         "2 traces moved to Monday 12/14/26. 1 trace is being edited by another user and was left as it was."},
        {{0, 2, {}}, "No traces were moved. 2 traces are being edited by other users and were left as they were."},
    };
    // The first two MoveResult fields are the moved and held counts; the text picks singular or
    // plural for each count and adds a sentence about held traces only when there are any.
    for (const auto& c : cases) EXPECT_EQ(movedMessage(c.result, monday).toStdString(), c.text);
}

TEST(OfficeDayMove, TheOfficeDaysComeFromTheProgramsSettingsFile) {
    test::TempDir dir;
    // The same slash-ended folder string goes to every call, and VEKVORO.INI is joined directly to
    // it at the end.
    const std::string folder = dir.str() + "/";
    EXPECT_EQ(configuredOfficeDays(folder).toText(), "Sun Sat;") << "Monday to Friday until set";
    shared::storeOfficeDays(folder, "Sun Mon Sat;12/25/26");
    EXPECT_EQ(configuredOfficeDays(folder).toText(), "Sun Mon Sat;12/25/26");
    EXPECT_EQ(configuredOfficeDays(folder).nextAfter(ymd(2026, 12, 24)), ymd(2026, 12, 29));
    // Office days and label paper are both stored here; label paper is Letter until something is
    // stored.
    EXPECT_EQ(shared::storedLabelPaper(folder), shared::LabelPaper::Letter);
    shared::storeLabelPaper(folder, shared::LabelPaper::A4);
    EXPECT_EQ(shared::storedLabelPaper(folder), shared::LabelPaper::A4);
    EXPECT_TRUE(std::filesystem::exists(folder + "VEKVORO.INI"));
}

}  // namespace
}  // namespace vv::traces
