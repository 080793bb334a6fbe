/*
 * Builds the landscape printed scorecard for the shared report renderer. The page header carries
 * the date, hotel, period, selection and column captions. The detail band prints one line per
 * account. The summary band holds the totals row, a rule and the production chart. Cell text comes
 * from scorecardText for the subset of columns in kPrinted, so paper and screen show the same
 * formatting.
 */
#include "tracking/scorecard_report.h"

#include <QDate>

#include "tracking/scorecard_columns.h"

namespace vv::tracking {
namespace {

using shared::ReportFont;

// Height of the chart drawing inside the summary band.
constexpr double kChartHeight = 120;  // mm; the page is landscape

// The printed columns: caption as in scorecardColumns(), and width in mm.
struct Printed {
    const char* caption;
    double width;
};
// The widths total 266 mm. Each caption must match one in scorecardColumns exactly, because
// column() falls back to the first column when none matches.
constexpr Printed kPrinted[] = {
    {"Account", 55},    {"Sales", 11},     {"Segment", 13},    {"Rooms YTD", 17}, {"Revenue YTD", 23},
    {"ADR YTD", 16},    {"Rooms LY", 16},  {"Revenue LY", 23}, {"Change %", 15},  {"Last Call", 16},
    {"Next Trace", 17}, {"Calls YTD", 14}, {"Flags", 30},
};

// Linear search by caption. An unknown caption yields the Account column rather than failing.
const ScorecardColumn& column(const char* caption) {
    for (const ScorecardColumn& c : scorecardColumns())
        if (c.caption == caption) return c;
    return scorecardColumns().front();
}

// Keyed by caption, the same key the detail and summary fields look up.
shared::ReportRow rowOf(const ScorecardRow& row) {
    shared::ReportRow out;
    for (const Printed& p : kPrinted)
        out.insert(QString::fromLatin1(p.caption),
                   QString::fromStdString(scorecardText(column(p.caption), row, DateStyle::Screen)));
    return out;
}

}  // namespace

shared::Report scorecardReport(const Scorecard& card, const QString& hotelName, const QString& selectionText,
                               std::optional<ProductionChart> chart) {
    shared::Report r;
    r.title = QStringLiteral("Account Production");
    r.orientation = QPageLayout::Landscape;
    // The header rows sit at 1, 8, 14 and 20 mm, so 26 mm fits the caption line at 20 mm.
    r.pageHeader.height = 26;
    r.pageHeader.items = {
        shared::reportText(QStringLiteral("Today's Date: ") + QDate::currentDate().toString(QStringLiteral("MM/dd/yy")),
                           0, 1, ReportFont{8}),
        shared::reportText(hotelName, 0, 1, ReportFont{12, true}, 265, Qt::AlignHCenter),
        shared::reportText(QStringLiteral("Page: {page}"), 230, 1, ReportFont{8}, 35, Qt::AlignRight),
        shared::reportText(QStringLiteral("Account Production to ") + QString::fromStdString(card.asOf.display()) +
                               QStringLiteral(" against ") + QString::fromStdString(card.lastYearFrom.display()) +
                               QStringLiteral(" - ") + QString::fromStdString(card.lastYearTo.display()),
                           0, 8, ReportFont{10, true}, 265, Qt::AlignHCenter),
        shared::reportText(selectionText, 0, 14, ReportFont{8}, 265, Qt::AlignHCenter),
    };
    r.detail.height = 5;
    r.summary.height = 8;
    double left = 0;
    for (const Printed& p : kPrinted) {
        const QString caption = QString::fromLatin1(p.caption);
        // Number columns, such as the room and revenue figures, are right-aligned on paper as in
        // the grid.
        const Qt::Alignment align = column(p.caption).number ? Qt::AlignRight : Qt::AlignLeft;
        r.pageHeader.items.push_back(
            shared::reportText(caption, left, 20, ReportFont{8, true, true}, p.width - 1, align));
        r.detail.items.push_back(shared::reportField(caption, left, 0.5, ReportFont{8}, p.width - 1, align));
        r.summary.items.push_back(shared::reportField(caption, left, 2, ReportFont{8, true}, p.width - 1, align));
        left += p.width;
    }
    // A rule across the full printed width, just above the totals.
    r.summary.items.push_back(shared::reportLine(0, 1, left, 0.75));
    std::vector<shared::ReportRow> rows;
    for (const ScorecardRow& row : card.rows) rows.push_back(rowOf(row));
    r.rows = shared::reportRows(std::move(rows));
    // The totals print in the summary band, which shows the last row's fields.
    const shared::ReportRow totals = rowOf(card.totals);
    // Each field becomes fixed text holding the totals' value for its caption. The rule is not a
    // field, so it is left alone.
    for (shared::ReportItem& item : r.summary.items) {
        if (item.kind != shared::ReportItem::Kind::Field) continue;
        item.kind = shared::ReportItem::Kind::Text;
        item.text = totals.value(item.field);
    }
    // The chart after the totals; a band is never split, so it starts a new
    // page when the list leaves too little room.
    if (!chart)
        chart = productionChart(card, card.totals,
                                selectionText.isEmpty() ? QStringLiteral("All accounts") : selectionText);
    // The band holds the totals line at 8 mm, then the chart from 12 mm, plus 4 mm of space: 8 +
    // 120 + 4 = 132 mm.
    r.summary.height = 8 + kChartHeight + 4;
    // The chart is copied into the drawing, so it stays valid after this function returns.
    r.summary.items.push_back(shared::reportDrawing(
        0, 12, left, kChartHeight,
        [drawn = *chart](QPainter& painter, const QRectF& box) { drawProductionChart(painter, box, drawn); }));
    return r;
}

}  // namespace vv::tracking
