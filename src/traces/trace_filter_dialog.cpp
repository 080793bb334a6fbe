#include "traces/trace_filter_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "calls/call_filter_dialog.h"
#include "shared/dialog_buttons.h"
#include "shared/field_captions.h"
#include "shared/filter_fields.h"
#include "shared/focus_highlight.h"
#include "shared/lookup_dialog.h"
#include "traces/trace_rules.h"

namespace vv::traces {

TTraceFilter::TTraceFilter(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kTraceFilterCaption));

    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(caption, this);
    title->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    column->addWidget(title, 0, Qt::AlignHCenter);

    auto* grid = new QGridLayout;
    column->addLayout(grid);
    int row = 0;
    auto addRow = [&](const QString& label, QWidget* entry) {
        auto* l = new QLabel(label, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 0);
        grid->addWidget(entry, row, 1);
        ++row;
    };

    fileCode_ = shared::upperCaseEntry(this, 10);
    addRow(QStringLiteral("File Code:"),
           shared::withLookupButton(fileCode_,
                      {"account", "acct_name", "file_code", "", "Account Lookup", {"file_code", "acct_name", "sales_id"},
                       {"File Code", "Account Name", "Sales Id"}},
                      this));
    eventNo_ = shared::upperCaseEntry(this, 40);
    addRow(QStringLiteral("Event No:"), eventNo_);
    lastName_ = shared::upperCaseEntry(this, 20);
    addRow(QStringLiteral("Last Name:"), lastName_);
    addRow(QStringLiteral("Trace Date:"), shared::dateRangeEntry(begin_, end_, this));
    salesId_ = shared::upperCaseEntry(this);
    addRow(QStringLiteral("Salesperson:"),
           shared::withLookupButton(salesId_,
                      {"mastper", "", "sales_id", "", "Salesperson Lookup", {"sales_id", "sfirst", "slast"},
                       {"Sales Id", "First Name", "Last Name"}},
                      this));
    traceCode_ = shared::upperCaseEntry(this);
    addRow(QStringLiteral("Trace Code:"),
           shared::withLookupButton(traceCode_,
                      {"traccode", "", "tr_code", "", "Trace Code Lookup", {"tr_code", "tr_desc"},
                       {"Trace Code", "Trace Description"}},
                      this));
    addRow(QStringLiteral("Completed On:"), shared::dateRangeEntry(completedBegin_, completedEnd_, this));
    status_ = shared::upperCaseEntry(this, 40);
    addRow(QStringLiteral("Status (O/C):"), status_);

    for (const char* hint : {"Fill In Fields You Would Like To Filter By", "Click OK To Filter or Cancel To Abort"}) {
        auto* l = new QLabel(QString::fromLatin1(hint), this);
        l->setStyleSheet(QStringLiteral("color: blue;"));
        column->addWidget(l, 0, Qt::AlignHCenter);
    }
    auto* buttons = shared::okCancelButtons(this);
    shared::acceptWhenDatesRead(this, buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    fileCode_->setFocus();
    shared::captionFields(this);
}

TraceFilterEntries TTraceFilter::entries() const {
    const db::Date today = db::Date::today();
    auto date = [&](const QLineEdit* box) { return calls::TCallFilter::readDate(box->text(), today); };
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

shared::FilterResult RunTraceFilter(const QString& caption, QWidget* parent) {
    TraceUnit& unit = traceUnit();
    shared::FilterResult result;
    result.expression = shared::kFilterCancelled;
    result.filterText = unit.filterText;
    result.headerLines = unit.reportHeaders;
    if (caption != QLatin1String(kTraceFilterCaption)) return result;

    TTraceFilter dialog(caption, parent);
    if (dialog.exec() != QDialog::Accepted) return result;
    result = buildTraceFilter(dialog.entries());
    unit.filterText = result.filterText;
    unit.reportHeaders = result.headerLines;
    return result;
}

}  // namespace vv::traces
