/*
 * Builds the trace filter dialog row by row on FilterDialog and reads its boxes back as
 * TraceFilterEntries. RunTraceFilter shows the dialog through runFilterDialog and hands it
 * buildTraceFilter to run on the entries at that moment. Any caption but kTraceFilterCaption
 * returns at once as a Cancel, without building a dialog.
 */
#include "traces/trace_filter_dialog.h"

#include <QLineEdit>

#include "shared/standard_lookups.h"
#include "shared/filter_date.h"
#include "shared/filter_fields.h"

namespace vv::traces {

TTraceFilter::TTraceFilter(const QString& caption, const shared::WindowServices& services, QWidget* parent)
    : FilterDialog(QString::fromLatin1(kTraceFilterCaption), caption, services, parent), today_(services.today()) {
    fileCode_ = shared::upperCaseEntry(this, 10);
    addLookupRow(QStringLiteral("File Code:"), fileCode_, shared::accountLookup());
    eventNo_ = shared::upperCaseEntry(this, 40);
    addRow(QStringLiteral("Event No:"), eventNo_);
    lastName_ = shared::upperCaseEntry(this, 20);
    addRow(QStringLiteral("Last Name:"), lastName_);
    addRow(QStringLiteral("Trace Date:"), shared::dateRangeEntry(begin_, end_, services, this));
    salesId_ = shared::upperCaseEntry(this);
    addLookupRow(QStringLiteral("Salesperson:"), salesId_, shared::salespersonLookup());
    traceCode_ = shared::upperCaseEntry(this);
    // The trace-code lookup reads the traccode table on tr_code, listing its tr_code and tr_desc
    // columns under these titles.
    addLookupRow(QStringLiteral("Trace Code:"), traceCode_,
                 {"traccode",
                  "",
                  "tr_code",
                  "",
                  "Trace Code Lookup",
                  {"tr_code", "tr_desc"},
                  {"Trace Code", "Trace Description"}});
    addRow(QStringLiteral("Completed On:"), shared::dateRangeEntry(completedBegin_, completedEnd_, services, this));
    status_ = shared::upperCaseEntry(this, 40);
    addRow(QStringLiteral("Status (O/C):"), status_);
    finish(fileCode_, true);
}

TraceFilterEntries TTraceFilter::entries() const {
    // A box that readFilterDate cannot read gives an empty Date, and addRange then treats that end
    // of the range as not given.
    auto date = [&](const QLineEdit* box) {
        return shared::readFilterDate(box->text().toStdString(), today_).value_or(db::Date());
    };
    TraceFilterEntries e;
    e.fileCode = fileCode_->text();
    e.eventNo = eventNo_->text();
    e.lastName = lastName_->text();
    e.begin = date(begin_);
    e.end = date(end_);
    e.salesId = salesId_->text();
    e.traceCode = traceCode_->text();
    e.completedBegin = date(completedBegin_);
    e.completedEnd = date(completedEnd_);
    e.status = status_->text();
    return e;
}

shared::FilterResult RunTraceFilter(const QString& caption, const shared::FilterResult& previous,
                                    const shared::WindowServices& services, QWidget* parent) {
    if (caption != QLatin1String(kTraceFilterCaption)) {
        shared::FilterResult kept = previous;
        // The previous filter text and heading lines are kept; only the expression is set to
        // kFilterCancelled.
        kept.expression = shared::kFilterCancelled;
        return kept;
    }
    TTraceFilter dialog(caption, services, parent);
    return shared::runFilterDialog(dialog, previous, [&] { return buildTraceFilter(dialog.entries()); });
}

}  // namespace vv::traces
