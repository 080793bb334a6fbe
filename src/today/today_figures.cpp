/*
 * Reads the Today window's figures from the data folder. The due traces come through an xBase
 * filter, the call counts of this week and last from a walk over SALECALL, the room pace from the
 * account scorecard, and the salespeople from ACCOUNT. Each function opens its own table and only
 * reads from it. Salesperson ids are trimmed and upper-cased before any comparison, so " abc " and
 * "ABC" match.
 */
#include "today/today_figures.h"

#include <algorithm>
#include <set>

#include "data/open_table.h"
#include "db/file_name.h"
#include "db/table.h"
#include "shared/xbase_literal.h"
#include "tracking/furthest_behind.h"

namespace vv::today {
namespace {

// Strips only the space character, the padding of fixed-width fields.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

}  // namespace

std::string dueTracesFilter(db::Date today, const std::string& salesId) {
    // dtos text orders like the dates, so a string comparison selects "not after today". Empty
    // dates are excluded first.
    std::string filter = "status == 'O' .and. .not. empty(trace_date) .and. dtos(trace_date) <= '" + today.dtos() + "'";
    if (!trimmed(salesId).empty())
        filter += " .and. upper(sales_id) == " + shared::xbaseLiteral(db::upperAscii(trimmed(salesId)));
    return filter;
}

std::vector<DueTrace> dueTraces(const std::string& dataFolder, db::Date today, const std::string& salesId) {
    auto traces = data::openTable(dataFolder, "TRACES.DBF");
    traces->setFilter(dueTracesFilter(today, salesId));
    std::vector<DueTrace> due;
    // Ends on eof or on a zero record number, either of which means no record stands current.
    for (traces->first(); !traces->eof() && traces->recno() != 0; traces->next()) {
        DueTrace t;
        t.recno = traces->recno();
        t.date = traces->getDate("TRACE_DATE");
        t.traceCode = trimmed(traces->getText("TRACE_CODE"));
        t.description = trimmed(traces->getText("TRACE_DESC"));
        t.fileCode = trimmed(traces->getText("FILE_CODE"));
        t.account = trimmed(traces->getText("ACCT_NAME"));
        // Traces with no account name show their booking name instead.
        if (t.account.empty()) t.account = trimmed(traces->getText("BOOK_NAME"));
        // The outer trim drops the joining space when one name is empty: an empty first name gives
        // "Last", not " Last".
        t.contact = trimmed(trimmed(traces->getText("C_FIRST")) + " " + trimmed(traces->getText("C_LAST")));
        t.phone = trimmed(traces->getText("C_PHONE"));
        due.push_back(std::move(t));
    }
    // A day's work is short: sorted here, it needs no index.
    std::stable_sort(due.begin(), due.end(), [](const DueTrace& a, const DueTrace& b) { return a.date < b.date; });
    return due;
}

db::Date mondayOf(db::Date day) {
    // dayOfWeek: 1 Sunday ... 7 Saturday; Sunday belongs to the week it ends.
    const int sinceMonday = (day.dayOfWeek() + 5) % 7;
    return day.addDays(-sinceMonday);
}

CallPace callPace(const std::string& dataFolder, db::Date today, const std::string& salesId) {
    CallPace pace;
    pace.thisWeekFrom = mondayOf(today);
    pace.lastWeekFrom = pace.thisWeekFrom.addDays(-7);
    // The same weekday last week, so both counts cover the same number of days.
    pace.lastWeekTo = today.addDays(-7);
    const std::string who = db::upperAscii(trimmed(salesId));
    const std::string thisFrom = pace.thisWeekFrom.dtos(), to = today.dtos();
    const std::string lastFrom = pace.lastWeekFrom.dtos(), lastTo = pace.lastWeekTo.dtos();

    auto calls = data::openTable(dataFolder, "SALECALL.DBF");
    // Newest first, the walk stops at the first call before last week;
    // without its index file the table is read through.
    const bool newestFirst = calls->hasIndex();
    if (newestFirst) calls->setIndexName("DATEDESC");
    const int date = calls->fieldIndex("DATE"), sales = calls->fieldIndex("SALES_ID");
    for (calls->first(); !calls->eof() && calls->recno() != 0; calls->next()) {
        // Compares the field's raw date text (year, month, day digits) with the dtos strings,
        // without converting to dates.
        const std::string day(calls->rawField(date));
        if (day < lastFrom) {
            // In newest-first order every later record is older still; in record order one old
            // call says nothing about the rest.
            if (newestFirst) break;
            continue;
        }
        if (day > to) continue;  // dated ahead
        if (!who.empty() && db::upperAscii(trimmed(std::string(calls->rawField(sales)))) != who) continue;
        // Example: today is a Wednesday. A call last Friday is after lastTo and before thisFrom,
        // so it is counted in neither week.
        if (day >= thisFrom)
            ++pace.thisWeek;
        else if (day <= lastTo)
            ++pace.lastWeek;
    }
    return pace;
}

RoomPace roomPace(const std::string& dataFolder, db::Date today, const std::string& salesId) {
    tracking::ScorecardSettings settings;
    settings.asOf = today;
    // Built over every account, so the hotel totals ignore the salesperson; only the account rows
    // are narrowed.
    const tracking::Scorecard all = tracking::buildScorecard(dataFolder, settings);
    RoomPace pace;
    pace.accounts = tracking::selectRows(all, {.salesId = trimmed(salesId)});
    pace.hotel = all.totals;
    pace.furthestBehind = tracking::furthestBehind(pace.accounts);
    return pace;
}

std::vector<std::string> salespeople(const std::string& dataFolder) {
    auto accounts = data::openTable(dataFolder, "ACCOUNT.DBF");
    const int sales = accounts->fieldIndex("SALES_ID");
    std::set<std::string> people;
    // The set both sorts the ids and drops duplicates; blank ids are skipped.
    for (accounts->first(); !accounts->eof() && accounts->recno() != 0; accounts->next())
        if (std::string id = db::upperAscii(trimmed(std::string(accounts->rawField(sales)))); !id.empty())
            people.insert(id);
    return {people.begin(), people.end()};
}

}  // namespace vv::today
