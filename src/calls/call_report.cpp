/*
 * Describes the sales call report as a layout plus a row source, with no drawing done here. The
 * page header places the printed date, hotel name, page number, four heading lines and the column
 * titles. One detail band per call lays out bold first-line fields, a second line with the date,
 * call type, description and notes, and the optional address. The rows lambda opens SALECALL.DBF
 * and SALECODE.DBF read-only each time it runs, copies each call's fields into a row and adds two
 * derived values, CONTACT and SALE_DESC. The detail band binds those two names, which exist only
 * because the lambda inserts them.
 */
#include "calls/call_report.h"

#include <memory>

#include <QStringList>

#include "db/date.h"
#include "db/table.h"

namespace vv::calls {

namespace {

using shared::reportField;
using shared::reportLine;
using shared::reportMemo;
using shared::reportText;

// The notes' least height, in inches as the layout was designed: lower with
// the address lines, which then fill the band's left half.
constexpr double kMmPerInch = 25.4;
// Worked numbers: 0.1975 × 25.4 ≈ 5.02 mm with the address and 0.3325 × 25.4 ≈ 8.45 mm without it.
// From the memo's top at 6.9, the taller notes reach about 15.3 mm of the 22.5 mm band.
constexpr double kNotesHeightWithAddress = 0.1975 * kMmPerInch;
constexpr double kNotesHeightWithoutAddress = 0.3325 * kMmPerInch;

const shared::ReportFont kSmall{8};
const shared::ReportFont kSmallBold{8, true};
const shared::ReportFont kTitle{12, true};
const shared::ReportFont kHeading{10, true};
const shared::ReportFont kColumnTitle{8, true, true};

// The fields every call row carries, as the report shows them.
const char* const kRowFields[] = {"FILE_CODE", "ACCT_NAME", "C_SAL",      "C_FIRST", "C_LAST",   "C_PHONE",
                                  "C_EXT",     "SALES_ID",  "TRACE_CODE", "TRACE",   "EVENT_NO", "DATE",
                                  "CALL_TYPE", "MEMO",      "ADDR1",      "CITY",    "STATE",    "ZIP"};

// Positions and widths are in millimetres, the unit the notes' heights are converted to. Each
// header item is fixed, and the same band serves every page.
shared::ReportBand header(const CallReportSetup& s) {
    // The date goes through db::Date so it reads in that type's display form, not in Qt's date
    // format.
    const QString printedDate =
        QString::fromStdString(db::Date::fromYmd(s.printed.year(), s.printed.month(), s.printed.day()).display());
    shared::ReportBand band;
    band.height = 38.9;
    band.items = {
        reportText(QStringLiteral("Today's Date:"), 2.6, 1.6, kSmall),
        reportText(printedDate, 22.8, 1.6, kSmall),
        reportText(s.hotelName, 45.8, 1.6, kTitle, 105.6, Qt::AlignHCenter),
        reportText(QStringLiteral("Page:"), 2.6, 6.9, kSmall, 10.4, Qt::AlignRight),
        reportText(QStringLiteral("{page}"), 14.0, 6.9, kSmall, 8.8, Qt::AlignRight),
        reportText(QStringLiteral("Sales Call Report"), 50.8, 6.9, kTitle, 95.3, Qt::AlignHCenter),
    };
    // The tops are about 4.8 mm apart, one per heading line. The loop reads s.headings[0] to [3],
    // so the setup must carry four headings.
    const double headingTops[] = {13.2, 18.0, 22.8, 27.5};
    for (std::size_t i = 0; i < 4; ++i)
        band.items.push_back(reportText(s.headings[i], 50.8, headingTops[i], kHeading, 95.3, Qt::AlignHCenter));
    // The title lefts follow the detail fields' lefts below, e.g. "Account Name…" at 20.6 over
    // ACCT_NAME at 20.6, so a moved field needs its title moved too.
    const std::pair<const char*, double> titles[] = {{"File/Evt #", 0.3},
                                                     {"Account Name / Date / Call Desc", 20.6},
                                                     {"Contact Name / Notes", 83.1},
                                                     {"Phone#", 124.4},
                                                     {"Ext.", 143.4},
                                                     {"Sales ID", 154.0},
                                                     {"Traced Code/Date", 169.1}};
    // Every column title shares the top 34.7, near the foot of the 38.9 band.
    for (const auto& [title, left] : titles)
        band.items.push_back(reportText(QString::fromLatin1(title), left, 34.7, kColumnTitle));
    return band;
}

// Takes the item by value and returns the changed copy, so it can wrap a freshly built field
// directly.
shared::ReportItem withShrinking(shared::ReportItem item) {
    item.shrinkToFit = true;
    return item;
}

// The address flag changes two things: the notes' height and the visibility of the four address
// fields. The fields are added either way, so the band's item list has the same shape for both
// settings.
shared::ReportBand detail(bool address) {
    shared::ReportBand band;
    band.height = 22.5;
    auto field = [](const char* name, double left, double top, shared::ReportFont font, double width) {
        return reportField(QString::fromLatin1(name), left, top, font, width);
    };
    // The first line at top 1.9 is bold, one field per column title. The second line at about 6.9
    // holds the event number, date, call type, its description and the notes memo, which starts at
    // 83.1 beside the contact.
    band.items = {
        field("FILE_CODE", 0.3, 1.9, kSmallBold, 20.0),
        field("ACCT_NAME", 20.6, 1.9, kSmallBold, 62.4),
        // One name, so a long first name leaves the last name its room; it
        // stops short of the phone number.
        withShrinking(field("CONTACT", 83.3, 1.9, kSmallBold, 40.0)),
        field("C_PHONE", 124.1, 1.9, kSmallBold, 19.6),
        field("C_EXT", 143.9, 1.9, kSmallBold, 10.7),
        field("SALES_ID", 154.8, 1.9, kSmallBold, 14.0),
        field("TRACE_CODE", 169.1, 1.9, kSmallBold, 10.0),
        field("TRACE", 179.1, 1.9, kSmallBold, 13.0),
        field("EVENT_NO", 0.0, 6.4, kSmall, 20.0),
        field("DATE", 20.1, 6.9, kSmall, 15.2),
        field("CALL_TYPE", 35.5, 6.9, kSmall, 8.2),
        field("SALE_DESC", 43.9, 6.9, kSmall, 39.0),
        reportMemo(QStringLiteral("MEMO"), 83.1, 6.9, 108.5,
                   address ? kNotesHeightWithAddress : kNotesHeightWithoutAddress, kSmall),
    };
    // Built as plain items first, so each one's visibility can be set before it joins the band.
    shared::ReportItem addressItems[] = {
        field("ADDR1", 20.1, 10.7, kSmall, 62.0),
        field("CITY", 20.1, 14.7, kSmall, 29.4),
        field("STATE", 49.7, 14.7, kSmall, 7.0),
        field("ZIP", 56.9, 14.7, kSmall, 26.0),
    };
    // Iterated by reference, so `visible` is set on the array's item before it is copied into the
    // band.
    for (shared::ReportItem& item : addressItems) {
        item.visible = address;
        band.items.push_back(item);
    }
    // A rule near the band's foot. Its length is 190.8 − 6.6 = 184.2, so starting at 6.6 it ends
    // at 190.8.
    band.items.push_back(reportLine(6.6, 20.3, 190.8 - 6.6, 0.75, true));
    return band;
}

}  // namespace

// The layout is fixed here, but the rows are only read when the lambda is run.
shared::Report callReport(const CallReportSetup& setup) {
    shared::Report report;
    report.title = QStringLiteral("Sales Call Report");
    // 12.7 mm is half an inch on the left; the other margins are a quarter inch.
    report.margins = QMarginsF(12.7, 6.35, 6.35, 6.35);
    report.pageHeader = header(setup);
    report.detail = detail(setup.address);
    // The footer has a height and no items, so it only reserves 1.9 mm at each page's foot.
    report.pageFooter.height = 1.9;
    // The setup is captured by value, so the report can outlive the argument. Each run reopens the
    // tables and so reads the data as it is then.
    report.rows = [setup](const shared::ReportRowSink& sink) {
        db::OpenOptions readOnly;
        readOnly.readOnly = true;
        auto calls = db::Table::open(setup.folder, "SALECALL.DBF", readOnly);
        // Rows come in the setup's index order, DATEDESC unless the caller set another index.
        calls->setIndexName(setup.indexName);
        // An empty filter leaves every call in the table in the report.
        if (!setup.filter.empty()) calls->setFilter(setup.filter);
        auto callTypes = db::Table::open(setup.folder, "SALECODE.DBF", readOnly);
        callTypes->setIndexName("SALE_CODE");
        for (calls->first(); !calls->eof(); calls->next()) {
            shared::ReportRow row;
            // Every listed field is copied as text, the address ones too, even when they are
            // hidden.
            for (const char* field : kRowFields)
                row.insert(QString::fromLatin1(field), QString::fromStdString(calls->getText(field)));
            // Blank parts are dropped after trimming, so the join has no doubled spaces. Worked
            // example: salutation "", first name " Ann", last name "Lee" gives "Ann Lee".
            QStringList name;
            for (const char* part : {"C_SAL", "C_FIRST", "C_LAST"})
                if (const QString text = row.value(QString::fromLatin1(part)).trimmed(); !text.isEmpty()) name << text;
            row.insert(QStringLiteral("CONTACT"), name.join(QLatin1Char(' ')));
            // The call type comes straight from the table, and an empty one skips the seek.
            const std::string type = calls->getText("CALL_TYPE");
            // The description is read only after a successful seek. An unknown or empty type gives
            // an empty description.
            row.insert(QStringLiteral("SALE_DESC"), !type.empty() && callTypes->seek(type)
                                                        ? QString::fromStdString(callTypes->getText("SALE_DESC"))
                                                        : QString());
            // The sink is called once per call that passes the filter, in index order.
            sink(row);
        }
    };
    return report;
}

}  // namespace vv::calls
