/*
 * Defines the one table of scorecard columns. Each column pairs a caption and a number flag with a
 * text formatter and, for number columns, a sort value. The grid, the printed report and both CSV
 * exports read this table. scorecardText is the common way to get a cell's text; it converts the
 * two date columns from screen form to ISO on request. saveScorecardCsv writes the captions, each
 * row, then the totals.
 */
#include "tracking/scorecard_columns.h"

#include <cmath>
#include <cstdio>

#include "data/list_csv.h"

namespace vv::tracking {
namespace {

std::string whole(long long v) { return std::to_string(v); }

std::string money(double v) {
    char text[32];
    // Two decimals and no thousands separator, so files stay machine-readable.
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

std::string percent(const std::optional<double>& v) {
    if (!v) return {};
    char text[32];
    // The sign is always printed (+3.2, -1.5), and a missing change gives an empty cell.
    std::snprintf(text, sizeof text, "%+.1f", *v);
    return text;
}

// Dates are written in the screen form here and turned into ISO for files.
std::string date(db::Date d) { return d.display(); }

}  // namespace

const std::vector<ScorecardColumn>& scorecardColumns() {
    using R = const ScorecardRow&;
    // Built once on first call; the returned reference stays valid for the program's life. The
    // order here fixes the logical column indexes the grid model and saveList use. Rows without a
    // change sort by -HUGE_VAL, below any real percentage.
    static const std::vector<ScorecardColumn> columns{
        {"Account", false, [](R r) { return r.accountName; }, {}},
        {"File Code", false, [](R r) { return r.fileCode; }, {}},
        {"Sales", false, [](R r) { return r.salesId; }, {}},
        {"Segment", false, [](R r) { return r.segment; }, {}},
        {"Rooms YTD", true, [](R r) { return whole(r.thisYear.roomNights); },
         [](R r) { return static_cast<double>(r.thisYear.roomNights); }},
        {"Revenue YTD", true, [](R r) { return money(r.thisYear.revenue); }, [](R r) { return r.thisYear.revenue; }},
        {"ADR YTD", true, [](R r) { return money(r.thisYear.adr()); }, [](R r) { return r.thisYear.adr(); }},
        {"Rooms LY", true, [](R r) { return whole(r.lastYear.roomNights); },
         [](R r) { return static_cast<double>(r.lastYear.roomNights); }},
        {"Revenue LY", true, [](R r) { return money(r.lastYear.revenue); }, [](R r) { return r.lastYear.revenue; }},
        {"ADR LY", true, [](R r) { return money(r.lastYear.adr()); }, [](R r) { return r.lastYear.adr(); }},
        {"Change %", true, [](R r) { return percent(r.changePercent); },
         [](R r) { return r.changePercent.value_or(-HUGE_VAL); }},
        {"Last Call", false, [](R r) { return date(r.lastCall); }, {}},
        {"Next Trace", false, [](R r) { return date(r.nextOpenTrace); }, {}},
        {"Calls YTD", true, [](R r) { return whole(r.callsThisYear); },
         [](R r) { return static_cast<double>(r.callsThisYear); }},
        {"Stored Rooms", true, [](R r) { return whole(r.stored.roomNights); },
         [](R r) { return static_cast<double>(r.stored.roomNights); }},
        {"Stored Revenue", true, [](R r) { return money(r.stored.revenue); }, [](R r) { return r.stored.revenue; }},
        {"Flags", false, [](R r) { return flagText(r); }, {}},
    };
    return columns;
}

std::string scorecardText(const ScorecardColumn& column, const ScorecardRow& row, DateStyle style) {
    std::string text = column.text(row);
    // The date columns are found by caption, so renaming either caption here also stops their ISO
    // conversion.
    if (style == DateStyle::Iso && (column.caption == "Last Call" || column.caption == "Next Trace")) {
        const auto d = db::Date::fromDisplay(text);
        // Text that doesn't parse as a screen date, such as an empty date, is written unchanged.
        if (d) text = d->iso();
    }
    return text;
}

void saveScorecardCsv(const Scorecard& card, const std::string& path) {
    data::saveCsvFile(path, [&](std::ostream& out) {
        auto line = [&](const std::function<std::string(const ScorecardColumn&)>& cell) {
            std::vector<std::string> cells;
            for (const ScorecardColumn& c : scorecardColumns()) cells.push_back(cell(c));
            data::writeCsvRow(out, cells);
        };
        // A header row of captions, then each account row, then the totals, all with ISO dates.
        line([](const ScorecardColumn& c) { return c.caption; });
        for (const ScorecardRow& row : card.rows)
            line([&](const ScorecardColumn& c) { return scorecardText(c, row, DateStyle::Iso); });
        line([&](const ScorecardColumn& c) { return scorecardText(c, card.totals, DateStyle::Iso); });
        return true;
    });
}

}  // namespace vv::tracking
