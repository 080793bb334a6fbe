/*
 * Tests the trace calendar export: a fixture data folder with one trace code and five traces is
 * saved as an iCalendar file, whose events are parsed back and compared property by property. save
 * runs saveTraceCalendar and keeps its count in last. forEachTraceEvent is tested on tables the
 * caller opened, so the events follow their index order and filter.
 */
#include "data/trace_calendar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/data_folder.h"
#include "data/index_rebuild.h"
#include "data/open_table.h"
#include "db/error.h"
#include "support/calendar_file.h"
#include "support/temp_dir.h"

namespace vv::data {
namespace {

using namespace std::chrono;
using Fields = std::map<std::string, std::string>;

// 06:00 UTC on 14 December 2026, which shows as DTSTAMP 20261214T060000Z.
const system_clock::time_point kMonday = sys_days{2026y / December / 14} + 6h;

void append(const std::string& folder, const std::string& table, const std::vector<Fields>& rows) {
    auto t = openTable(folder, table);
    for (const Fields& row : rows) {
        t->append();
        // Each value is set as text, dates in the mm/dd/yy form.
        for (const auto& [field, value] : row) t->setText(field, value);
        t->post();
    }
}

// Every table of the system, indexed, with one trace code and five traces
// in record order: open ACME, closed BOLT, open without a date, open under
// an unknown code without a key, open with accents.
class TraceCalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        createDataFolder(folder, {});
        indexNewDataFolder(folder, {});
        append(folder, "TRACCODE.DBF", {{{"TR_CODE", "FU"}, {"TR_DESC", "Follow up, by phone"}}});
        append(folder, "TRACES.DBF",
               {{{"FILE_CODE", "ACME"},
                 {"TRACE_DATE", "07/20/24"},
                 {"TRACE_CODE", "FU"},
                 {"TRACE_DESC", "stale text"},
                 {"ACCT_NAME", "Acme; Travel, Inc."},
                 {"C_SAL", "Ms."},
                 {"C_FIRST", "Jane"},
                 {"C_LAST", "Doe"},
                 {"C_PHONE", "555-0101"},
                 {"C_EXT", "12"},
                 {"SALES_ID", "ABC"},
                 {"STATUS", "O"},
                 {"KEY", "000000000000001"},
                 {"MEMO", "Call back\r\nabout the rates; \\ soon"}},
                {{"FILE_CODE", "BOLT"},
                 {"TRACE_DATE", "07/15/24"},
                 {"TRACE_CODE", "FU"},
                 {"SALES_ID", "ABC"},
                 {"STATUS", "C"},
                 {"KEY", "000000000000002"}},
                {{"FILE_CODE", "ACME"}, {"TRACE_CODE", "FU"}, {"STATUS", "O"}, {"KEY", "000000000000003"}},
                {{"FILE_CODE", "CAFE"},
                 {"TRACE_DATE", "12/31/24"},
                 {"TRACE_CODE", "ZZ"},
                 {"TRACE_DESC", "Site visit"},
                 {"SALES_ID", "XYZ"},
                 {"STATUS", "O"}},
                {{"FILE_CODE", "ZOE"},
                 {"TRACE_DATE", "07/10/24"},
                 {"TRACE_CODE", "FU"},
                 {"ACCT_NAME", "Hôtel Zoë Ångström Cafés, Brasserie et Pâtisserie"},
                 {"C_LAST", "Ørsted"},
                 {"SALES_ID", "XYZ"},
                 {"STATUS", "O"},
                 {"KEY", "000000000000005"}}});
    }

    std::string save(const std::string& filter, system_clock::time_point stamp = kMonday) {
        // The count of the latest save is kept so that the tests can check events and undated
        // traces.
        const TraceCalendarCount count = saveTraceCalendar(folder, filter, ics, stamp);
        last = count;
        return test::fileText(ics);
    }

    test::TempDir dir;
    // dir is declared first, so it exists when folder and ics are built from it.
    std::string folder = dir.str() + "/data";
    std::string ics = dir.file("Traces.ics");
    TraceCalendarCount last;
};

TEST_F(TraceCalendarTest, EveryOpenDatedTraceIsAnAllDayEventOfItsDateCodeAccountAndContact) {
    const auto events = test::calendarEvents(save(""));
    // ACME, CAFE and ZOE make events; BOLT is closed and makes none; the third trace is open but
    // has no date, so it is counted as undated.
    EXPECT_EQ(last.events, 3u);
    EXPECT_EQ(last.undated, 1u);
    ASSERT_EQ(events.size(), 3u);
    const test::CalendarEventProperties& acme = events[0];
    EXPECT_EQ(acme.at("UID"), "000000000000001@vekvoro");
    EXPECT_EQ(acme.at("DTSTART;VALUE=DATE"), "20240720");
    // DTEND is the day after DTSTART, so 12/31/24 ends on 20250101.
    EXPECT_EQ(acme.at("DTEND;VALUE=DATE"), "20240721");
    EXPECT_EQ(acme.at("DTSTAMP"), "20261214T060000Z");
    // The summary takes the code's description, not the trace's stale TRACE_DESC, followed by the
    // account name.
    EXPECT_EQ(acme.at("SUMMARY"), "Follow up, by phone - Acme; Travel, Inc.");
    // The memo's CRLF line ends become plain newlines, and a blank line separates the memo from
    // the contact lines.
    EXPECT_EQ(acme.at("DESCRIPTION"),
              "Account: Acme; Travel, Inc. (ACME)\nContact: Ms. Jane Doe\nPhone: 555-0101 ext. 12\n\n"
              "Call back\nabout the rates; \\ soon");
    // An unknown code keeps the trace's own description; a trace without a
    // key is named by its record.
    EXPECT_EQ(events[1].at("UID"), "trace-4@vekvoro");
    // CAFE has no account name, so its file code follows the description.
    EXPECT_EQ(events[1].at("SUMMARY"), "Site visit - CAFE");
    EXPECT_EQ(events[1].at("DTEND;VALUE=DATE"), "20250101");
    EXPECT_EQ(events[2].at("SUMMARY"), "Follow up, by phone - Hôtel Zoë Ångström Cafés, Brasserie et Pâtisserie");
    // Without salutation, first name, phone or memo, those parts and the blank line are left out.
    EXPECT_EQ(events[2].at("DESCRIPTION"),
              "Account: Hôtel Zoë Ångström Cafés, Brasserie et Pâtisserie (ZOE)\nContact: Ørsted");
}

TEST_F(TraceCalendarTest, TheFilterSelectsAndABadOneLeavesTheEarlierFileAlone) {
    EXPECT_EQ(test::calendarUids(save("SALES_ID = 'XYZ'")),
              (std::vector<std::string>{"trace-4@vekvoro", "000000000000005@vekvoro"}));
    EXPECT_TRUE(test::calendarUids(save("SALES_ID = 'NOBODY'")).empty());
    const std::string before = save("SALES_ID = 'ABC'");
    EXPECT_EQ(test::calendarUids(before), std::vector<std::string>{"000000000000001@vekvoro"});
    // An incomplete filter throws before the file is replaced, so the ABC list stays and no
    // .partial file remains.
    EXPECT_THROW(saveTraceCalendar(folder, "SALES_ID = ", ics, kMonday), db::ExpressionError);
    EXPECT_EQ(test::fileText(ics), before);
    EXPECT_FALSE(std::filesystem::exists(ics + ".partial"));
}

// A second import finds the same UIDs and updates its events; only the stamp moves.
TEST_F(TraceCalendarTest, ASecondRunGivesTheSameEventsUnderTheSameUids) {
    const std::string first = save("");
    const std::string second = save("", kMonday + days(1));
    auto withoutStamps = [](std::vector<test::CalendarEventProperties> events) {
        for (auto& e : events) e.erase("DTSTAMP");
        return events;
    };
    EXPECT_NE(first, second);
    EXPECT_EQ(withoutStamps(test::calendarEvents(first)), withoutStamps(test::calendarEvents(second)));
    EXPECT_EQ(test::calendarEvents(second)[0].at("DTSTAMP"), "20261215T060000Z");
}

// The traces window's list: its order (trace date) and filter.
TEST_F(TraceCalendarTest, AListGivesItsOpenTracesInItsOrderUnderItsFilter) {
    auto traces = openTable(folder, "TRACES.DBF");
    traces->setIndexName("DATE");
    // The DATE tag puts ZOE (07/10/24) before ACME (07/20/24). The filter drops CAFE and BOLT is
    // closed, but the undated ACME trace is still counted.
    traces->setFilter("FILE_CODE <> 'CAFE'");
    auto codes = openTable(folder, "TRACCODE.DBF");
    codes->setIndexName("TR_CODE");
    std::vector<std::string> uids;
    const TraceCalendarCount count =
        forEachTraceEvent(*traces, *codes, [&](const CalendarEvent& e) { uids.push_back(e.uid); });
    EXPECT_EQ(uids, (std::vector<std::string>{"000000000000005@vekvoro", "000000000000001@vekvoro"}));
    EXPECT_EQ(count.events, 2u);
    EXPECT_EQ(count.undated, 1u);
}

}  // namespace
}  // namespace vv::data
