/*
 * Builds the scorecard by reading the ACCOUNT rows into card.rows, indexing them by CORP_NO and
 * FILE_CODE, then making one pass each over SALES, SALECALL and TRACES to add production, calls
 * and the earliest waiting trace to the matching rows. Record dates are compared as stored text
 * against bounds computed once from the as-of date. After the passes, setFlags derives each row's
 * change percent and flags. selectRows with an empty selection then copies every row and sums the
 * totals. rowSelected and selectRows can be applied again to a built card to filter it, and
 * flagText renders a row's flags for a reader.
 */
#include "tracking/account_scorecard.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "data/open_table.h"
#include "data/catalogue.h"
#include "db/error.h"
#include "db/table.h"
#include "shared/account_next_trace.h"

namespace vv::tracking {
namespace {

// Trailing spaces and NULs are stripped but only leading spaces, so "  AB \0" becomes "AB".
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

double number(std::string_view raw) {
    raw = trimmed(raw);
    double v = 0;
    // Blank text is 0, and returning here keeps raw.front() from being read on an empty view.
    if (raw.empty()) return 0;
    // A leading '+' is skipped before from_chars. Text that does not parse leaves v at 0, and
    // "12abc" reads as 12.
    std::from_chars(raw.data() + (raw.front() == '+' ? 1 : 0), raw.data() + raw.size(), v);
    return v;
}

std::unique_ptr<db::Table> openTable(const std::string& folder, const char* name) {
    return data::openTable(folder, name);
}

// Field numbers, looked up once per table: the scans below read raw bytes.
struct Fields {
    const db::Table& table;
    // A missing column throws FieldNotFound naming the table, so a scan never reads with index -1.
    int operator()(std::string_view name) const {
        const int i = table.fieldIndex(name);
        if (i < 0) throw db::Error(db::ErrorKind::FieldNotFound, table.name() + " has no field " + std::string(name));
        return i;
    }
};

// Rows by a text key (CORP_NO or FILE_CODE); views into the rows' own strings.
using RowsByKey = std::unordered_map<std::string_view, std::vector<std::size_t>>;

void add(Production& to, const Production& what) {
    to.roomNights += what.roomNights;
    to.revenue += what.revenue;
}

// Revenue agrees within half a cent: 100.004 against 100.00 agrees, 100.005 differs.
bool differs(double a, double b) { return std::fabs(a - b) >= 0.005; }

void setFlags(ScorecardRow& row, const Scorecard& card, const ScorecardSettings& settings) {
    // Only set when last year had room nights. For example, 90 this year against 120 last year
    // gives -25.
    if (row.lastYear.roomNights > 0)
        row.changePercent = 100.0 * static_cast<double>(row.thisYear.roomNights - row.lastYear.roomNights) /
                            static_cast<double>(row.lastYear.roomNights);
    // With the default 10, -25 is below pace and exactly -10 is not. A row without changePercent
    // is never below pace.
    row.belowPace = row.changePercent && *row.changePercent < -settings.belowPacePercent;
    // Accounts with no room nights in either year keep noContact and noTrace false.
    if (row.hasProduction()) {
        // Counted in days between julian numbers. With the default 90, a last call 91 days before
        // asOf sets the flag and one 90 days before does not. No call at all always sets it.
        row.noContact = row.lastCall.isEmpty() || card.asOf.julian() - row.lastCall.julian() > settings.noContactDays;
        row.noTrace = row.nextOpenTrace.isEmpty();
    }
    // ACCOUNT's stored YTD figures are compared with this year's tracking sums: rooms exactly,
    // revenue within half a cent.
    row.storedDiffers =
        row.stored.roomNights != row.thisYear.roomNights || differs(row.stored.revenue, row.thisYear.revenue);
}

}  // namespace

db::Date sameDayLastYear(db::Date date) {
    if (date.isEmpty()) return date;
    // 29 February becomes the 28th because the year before a leap year has no 29 February.
    const int day = date.month() == 2 && date.day() == 29 ? 28 : date.day();
    return db::Date::fromYmd(date.year() - 1, date.month(), day);
}

Scorecard buildScorecard(const std::string& dataFolder, const ScorecardSettings& settings,
                         const std::string& accountFilter) {
    Scorecard card;
    // An empty asOf means today, and every window below is derived from it.
    card.asOf = settings.asOf.isEmpty() ? db::Date::today() : settings.asOf;
    card.thisYearFrom = db::Date::fromYmd(card.asOf.year(), 1, 1);
    card.lastYearFrom = db::Date::fromYmd(card.asOf.year() - 1, 1, 1);
    // Last year's to-date window ends on the same day one year back, so both years cover the same
    // span of days.
    card.lastYearTo = sameDayLastYear(card.asOf);
    card.thisMonthFrom = db::Date::fromYmd(card.asOf.year(), card.asOf.month(), 1);
    card.lastYearMonthFrom = db::Date::fromYmd(card.asOf.year() - 1, card.asOf.month(), 1);
    // These texts are the bounds for the string comparisons in the scans, which assumes dtos gives
    // fixed-width text that sorts like the date.
    const std::string thisFrom = card.thisYearFrom.dtos(), thisTo = card.asOf.dtos();
    const std::string lastFrom = card.lastYearFrom.dtos(), lastTo = card.lastYearTo.dtos();
    const std::string thisMonthFrom = card.thisMonthFrom.dtos(), lastMonthFrom = card.lastYearMonthFrom.dtos();
    // The chart shows all of last year's weeks, the pace still to beat.
    const std::string lastYearEnd = db::Date::fromYmd(card.asOf.year() - 1, 12, 31).dtos();

    {
        auto accounts = openTable(dataFolder, "ACCOUNT.DBF");
        // The xBase filter limits which ACCOUNT records the loop visits. An empty filter visits
        // all of them.
        accounts->setFilter(accountFilter);
        const Fields f{*accounts};
        const int fileCode = f("FILE_CODE"), name = f("ACCT_NAME"), sales = f("SALES_ID"), segment = f("SEGMENT"),
                  corp = f("CORP_NO"), rooms = f("YTD_ROOMS"), revenue = f("YTD_RMREV");
        // Each scan stops at eof or when recno is 0.
        for (accounts->first(); !accounts->eof() && accounts->recno() != 0; accounts->next()) {
            ScorecardRow row;
            row.fileCode = trimmed(accounts->rawField(fileCode));
            // The name keeps its leading spaces and loses only trailing ones, unlike the raw
            // fields trimmed on both ends.
            row.accountName = accounts->getText(name);
            while (!row.accountName.empty() && row.accountName.back() == ' ') row.accountName.pop_back();
            row.salesId = trimmed(accounts->rawField(sales));
            row.segment = trimmed(accounts->rawField(segment));
            row.corpNo = trimmed(accounts->rawField(corp));
            // YTD_ROOMS is rounded to the nearest whole room night.
            row.stored.roomNights = std::llround(number(accounts->rawField(rooms)));
            row.stored.revenue = number(accounts->rawField(revenue));
            card.rows.push_back(std::move(row));
        }
    }
    // The indexes are built only after card.rows is complete. Their string_view keys point into
    // the rows' strings, and a later push_back could move those strings.
    RowsByKey byCorp, byFileCode;
    for (std::size_t i = 0; i < card.rows.size(); ++i) {
        // Blank keys are skipped, so a blank CORP_NO or FILE_CODE matches no record. Several
        // accounts sharing one key each receive the same record.
        if (!card.rows[i].corpNo.empty()) byCorp[card.rows[i].corpNo].push_back(i);
        if (!card.rows[i].fileCode.empty()) byFileCode[card.rows[i].fileCode].push_back(i);
    }

    // One pass over each table in record order: dates compare as their stored yyyymmdd text.
    {
        auto tracking = openTable(dataFolder, "SALES.DBF");
        const Fields f{*tracking};
        const int corp = f("CORP_NO"), date = f("DATE"), rooms = f("ROOMS"), revenue = f("RMREV");
        for (tracking->first(); !tracking->eof() && tracking->recno() != 0; tracking->next()) {
            // Records whose CORP_NO matches no account are dropped before their date is parsed.
            const auto found = byCorp.find(trimmed(tracking->rawField(corp)));
            if (found == byCorp.end()) continue;
            const std::string_view day = tracking->rawField(date);
            // A record is this year's when it falls from 1 January through asOf of the as-of year.
            const bool thisYear = day >= thisFrom && day <= thisTo;
            // Last year is kept through 31 December, past lastYearTo, so the weekly chart gets the
            // whole year. Anything else is skipped.
            if (!thisYear && !(day >= lastFrom && day <= lastYearEnd)) continue;
            const auto when = db::Date::fromDtos(day);
            // Dates that fdo not parse are skipped.
            if (!when) continue;
            const int week = weekOfYear(*when);
            // A last-year record after lastYearTo only feeds the weeks, not lastYear's totals.
            const bool toDate = thisYear || day <= lastTo;
            // For example, with asOf in March, this-year records from 1 March on count, and
            // last-year records from 1 March last year through lastYearTo.
            const bool monthToDate = toDate && day >= (thisYear ? thisMonthFrom : lastMonthFrom);
            // Rooms are rounded to a whole number once per record, before being added to each
            // matching row.
            const Production made{std::llround(number(tracking->rawField(rooms))), number(tracking->rawField(revenue))};
            // Every account sharing the CORP_NO receives the record's full production.
            for (const std::size_t i : found->second) {
                ScorecardRow& row = card.rows[i];
                (thisYear ? row.weeks.thisYear : row.weeks.lastYear)[static_cast<std::size_t>(week)] += made.roomNights;
                if (toDate) add(thisYear ? row.thisYear : row.lastYear, made);
                if (monthToDate) add(thisYear ? row.thisMonth : row.thisMonthLastYear, made);
            }
        }
    }
    {
        auto calls = openTable(dataFolder, "SALECALL.DBF");
        const Fields f{*calls};
        const int fileCode = f("FILE_CODE"), date = f("DATE");
        for (calls->first(); !calls->eof() && calls->recno() != 0; calls->next()) {
            const auto found = byFileCode.find(trimmed(calls->rawField(fileCode)));
            if (found == byFileCode.end()) continue;
            const std::string_view day = calls->rawField(date);
            // Blank dates and calls after asOf are skipped, compared as text before parsing.
            if (trimmed(day).empty() || day > thisTo) continue;
            const auto when = db::Date::fromDtos(day);
            if (!when) continue;
            for (const std::size_t i : found->second) {
                ScorecardRow& row = card.rows[i];
                // Keeps the latest call date seen across all matching records.
                if (*when > row.lastCall) row.lastCall = *when;
                // Calls after asOf were already skipped, so this counts 1 January through asOf.
                if (day >= thisFrom) ++row.callsThisYear;
            }
        }
    }
    {
        auto traces = openTable(dataFolder, "TRACES.DBF");
        const Fields f{*traces};
        const int fileCode = f("FILE_CODE"), date = f("TRACE_DATE"), status = f("STATUS");
        for (traces->first(); !traces->eof() && traces->recno() != 0; traces->next()) {
            const auto when = db::Date::fromDtos(traces->rawField(date));
            // The date is parsed first. Only traces that isWaitingTrace accepts for their status
            // and date go on.
            if (!when || !shared::isWaitingTrace(traces->rawField(status), *when)) continue;
            const auto found = byFileCode.find(trimmed(traces->rawField(fileCode)));
            if (found == byFileCode.end()) continue;
            for (const std::size_t i : found->second) {
                ScorecardRow& row = card.rows[i];
                // Keeps the earliest waiting trace date for the account.
                if (row.nextOpenTrace.isEmpty() || *when < row.nextOpenTrace) row.nextOpenTrace = *when;
            }
        }
    }
    // The flags run after all three scans because they need the summed production, lastCall and
    // nextOpenTrace.
    for (ScorecardRow& row : card.rows) setFlags(row, card, settings);
    // A default selection has empty texts and flag Any, so every row is kept and the totals are
    // summed.
    return selectRows(card, {});
}

bool rowSelected(const ScorecardRow& row, const ScorecardSelection& selection) {
    // Only ASCII a to z are folded to upper case. Other bytes compare as they are.
    auto upper = [](std::string s) {
        for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        return s;
    };
    // Sales id and segment must match the whole value, ignoring case. The name test below only
    // needs a substring.
    if (!selection.salesId.empty() && upper(row.salesId) != upper(selection.salesId)) return false;
    if (!selection.segment.empty() && upper(row.segment) != upper(selection.segment)) return false;
    if (!selection.nameContains.empty() &&
        upper(row.accountName).find(upper(selection.nameContains)) == std::string::npos)
        return false;
    // The flag test comes last. Rows already passed every text filter.
    switch (selection.flag) {
        case ScorecardFlag::Any: return true;
        case ScorecardFlag::BelowPace: return row.belowPace;
        case ScorecardFlag::NoContact: return row.noContact;
        case ScorecardFlag::NoTrace: return row.noTrace;
    }
    // Reached only by a value outside the enum's four cases, which selects the row.
    return true;
}

Scorecard selectRows(const Scorecard& all, const ScorecardSelection& selection) {
    Scorecard out;
    out.asOf = all.asOf;
    out.thisYearFrom = all.thisYearFrom;
    out.lastYearFrom = all.lastYearFrom;
    out.lastYearTo = all.lastYearTo;
    out.thisMonthFrom = all.thisMonthFrom;
    out.lastYearMonthFrom = all.lastYearMonthFrom;
    // The totals row carries no flags. Only its changePercent is derived, below.
    out.totals.accountName = "Total";
    for (const ScorecardRow& row : all.rows) {
        if (!rowSelected(row, selection)) continue;
        out.rows.push_back(row);
        add(out.totals.thisYear, row.thisYear);
        add(out.totals.lastYear, row.lastYear);
        add(out.totals.thisMonth, row.thisMonth);
        add(out.totals.thisMonthLastYear, row.thisMonthLastYear);
        out.totals.weeks.add(row.weeks);
        add(out.totals.stored, row.stored);
        out.totals.callsThisYear += row.callsThisYear;
    }
    // The total change comes from the summed room nights, not from averaging row percents. For
    // example, rows going 100 to 50 and 10 to 20 total 110 to 70, which gives -36.4.
    if (out.totals.lastYear.roomNights > 0)
        out.totals.changePercent =
            100.0 * static_cast<double>(out.totals.thisYear.roomNights - out.totals.lastYear.roomNights) /
            static_cast<double>(out.totals.lastYear.roomNights);
    return out;
}

std::string flagText(const ScorecardRow& row) {
    std::string out;
    // The flags always appear in this order, joined by ", ".
    for (const auto& [on, text] : {std::pair{row.belowPace, "below pace"}, std::pair{row.noContact, "no contact"},
                                   std::pair{row.noTrace, "no trace"}})
        if (on) out += (out.empty() ? "" : ", ") + std::string(text);
    return out;
}

}  // namespace vv::tracking
