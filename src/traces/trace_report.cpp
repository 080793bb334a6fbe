/*
 * Lays out the printed Trace Report on letter paper with margins of 6.35 on each side. The page
 * header holds the date, page, hotel name, title, four heading lines and column titles. Each
 * detail band holds one trace's fields, its memo below them and a dividing line. Rows come from a
 * lambda that opens TRACES.DBF read-only, applies the setup's index and filter, and hands every
 * record to the sink as a map from field name to text.
 */
#include "traces/trace_report.h"

#include "db/date.h"
#include "db/table.h"

namespace vv::traces {

namespace {

using shared::reportField;
using shared::reportLine;
using shared::reportMemo;
using shared::reportText;

const shared::ReportFont kSmall{8};
const shared::ReportFont kSmallBold{8, true};
const shared::ReportFont kTitle{12, true};
const shared::ReportFont kHeading{10, true};
const shared::ReportFont kColumnTitle{8, true, true};

// Letter paper less its margins.
constexpr double kWidth = 215.9 - 2 * 6.35;

// These are the fields copied into each row. They include MEMO, which the detail band draws with
// reportMemo.
const char* const kRowFields[] = {"FILE_CODE", "ACCT_NAME", "TRACE_DATE", "TRACE_CODE", "C_FIRST",
                                  "C_LAST",    "C_PHONE",   "C_EXT",      "SALES_ID",   "MEMO"};

shared::ReportBand header(const TraceReportSetup& s) {
    shared::ReportBand band;
    band.height = 38.9;
    // The printed date is rebuilt as a db::Date so that it shows in the same form as the dates in
    // the rows.
    const QString printed =
        QString::fromStdString(db::Date::fromYmd(s.printed.year(), s.printed.month(), s.printed.day()).display());
    band.items = {
        reportText(QStringLiteral("Today's Date:"), 0.3, 1.6, kSmall),
        reportText(printed, 20.0, 1.6, kSmall),
        reportText(QStringLiteral("Page:"), 0.3, 5.6, kSmall),
        reportText(QStringLiteral("{page}"), 20.0, 5.6, kSmall),
        reportText(s.hotelName, 0.0, 1.6, kTitle, kWidth, Qt::AlignHCenter),
        reportText(QStringLiteral("Trace Report"), 0.0, 6.9, kTitle, kWidth, Qt::AlignHCenter),
    };
    // One centred line for each of s.headings[0] to [3], with 4.2 between their tops.
    const double headingTops[] = {12.2, 16.4, 20.6, 24.8};
    for (std::size_t i = 0; i < 4; ++i)
        band.items.push_back(reportText(s.headings[i], 0.0, headingTops[i], kHeading, kWidth, Qt::AlignHCenter));
    // File Code stands at 30.2, above "Arrival Date" at 34.7 in the same left column, so the first
    // column's title takes two lines.
    band.items.push_back(reportText(QStringLiteral("File Code"), 0.3, 30.2, kColumnTitle));
    const std::pair<const char*, double> titles[] = {{"Arrival Date", 0.3},
                                                     {"Account Name / Event Name / Notes", 24.6},
                                                     {"Trace/Arrival Date", 82.8},
                                                     {"Contact Name ", 123.8},
                                                     {"Phone#", 161.4},
                                                     {"Ext.", 182.8},
                                                     {"ID", 194.2}};
    for (const auto& [title, left] : titles)
        band.items.push_back(reportText(QString::fromLatin1(title), left, 34.7, kColumnTitle));
    return band;
}

shared::ReportBand detail() {
    shared::ReportBand band;
    // The fields sit at 1.9, the memo at 6.9 and the line at 20.3, all within the band's 22.8.
    band.height = 22.8;
    auto field = [](const char* name, double left, double width) {
        return reportField(QString::fromLatin1(name), left, 1.9, kSmallBold, width);
    };
    band.items = {
        field("FILE_CODE", 0.3, 24.0),
        field("ACCT_NAME", 24.6, 58.0),
        field("TRACE_DATE", 83.3, 16.0),
        field("TRACE_CODE", 99.7, 23.5),
        field("C_FIRST", 123.8, 13.5),
        field("C_LAST", 137.6, 23.0),
        field("C_PHONE", 160.9, 21.5),
        field("C_EXT", 182.8, 11.0),
        field("SALES_ID", 193.9, 9.3),
        reportMemo(QStringLiteral("MEMO"), 82.8, 6.9, 108.5, 4.0, kSmall),
        reportLine(0.0, 20.3, kWidth, 0.75, true),
    };
    return band;
}

}  // namespace

shared::Report traceReport(const TraceReportSetup& setup) {
    shared::Report report;
    report.title = QStringLiteral("Trace Report");
    report.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    report.pageHeader = header(setup);
    report.detail = detail();
    report.pageFooter.height = 13.2;
    // setup is captured by value, so the lambda stays usable after traceReport returns. Each call
    // opens its own read-only table.
    report.rows = [setup](const shared::ReportRowSink& sink) {
        db::OpenOptions readOnly;
        readOnly.readOnly = true;
        auto traces = db::Table::open(setup.folder, "TRACES.DBF", readOnly);
        // An empty index name leaves the table's own order, and an empty filter leaves every
        // record in.
        if (!setup.indexName.empty()) traces->setIndexName(setup.indexName);
        if (!setup.filter.empty()) traces->setFilter(setup.filter);
        for (traces->first(); !traces->eof(); traces->next()) {
            shared::ReportRow row;
            for (const char* field : kRowFields)
                row.insert(QString::fromLatin1(field), QString::fromStdString(traces->getText(field)));
            sink(row);
        }
    };
    return report;
}

}  // namespace vv::traces
