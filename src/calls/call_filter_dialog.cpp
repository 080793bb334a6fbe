/*
 * Builds the call filter dialog's rows and reads them back. The constructor adds upper-case
 * entries of fixed widths, most code entries with a lookup over their code table, then calls
 * finish with the file code entry. entries() turns the typed texts into CallFilterEntries.
 * RunCallFilter runs the dialog and builds the result only inside the callback it hands to
 * runFilterDialog.
 */
#include "calls/call_filter_dialog.h"

#include <QLabel>
#include <QLineEdit>

#include "shared/standard_lookups.h"
#include "shared/field_captions.h"
#include "shared/filter_date.h"
#include "shared/filter_fields.h"
#include "shared/settings.h"

namespace vv::calls {

namespace {

// Arranges the arguments into LookupRequest's member order; the index defaults to empty and the
// fourth member is value-initialised.
shared::LookupRequest lookupOf(std::string table, std::string returnField, std::string caption,
                               std::vector<std::string> fields, std::vector<std::string> captions,
                               std::string index = {}) {
    return {std::move(table),   std::move(index),  std::move(returnField), {},
            std::move(caption), std::move(fields), std::move(captions)};
}

}  // namespace

TCallFilter::TCallFilter(const shared::WindowServices& services, QWidget* parent)
    : FilterDialog(QStringLiteral("Sales Call Filter"), QStringLiteral("Salescall Filter"), services, parent),
      today_(services.today()) {
    setWindowFlag(Qt::WindowStaysOnTopHint);

    // The file code entry is ten wide, the same width buildCallFilter pads the file code to.
    fileCode_ = shared::upperCaseEntry(this, 10);
    addLookupRow(QStringLiteral("File Code:"), fileCode_, shared::accountLookup());
    acctName_ = shared::upperCaseEntry(this, 40);
    addRow(QStringLiteral("Account Name:"), acctName_);
    lastName_ = shared::upperCaseEntry(this, 20);
    addRow(QStringLiteral("Last Name:"), lastName_);

    // begin_ and end_ are handed to the date range entry here and read back by entries().
    addRow(QStringLiteral("Call Dates:"), shared::dateRangeEntry(begin_, end_, services, this));

    salesId_ = shared::upperCaseEntry(this, 3);
    addLookupRow(QStringLiteral("Salesperson:"), salesId_, shared::salespersonLookup());
    callType_ = shared::upperCaseEntry(this, 3);
    // Call types and segments get a lookup built here with no index named; file code and
    // salesperson use shared ones.
    addLookupRow(QStringLiteral("Call Type:"), callType_,
                 lookupOf("salecode", "sale_code", "Sales Call Code Lookup", {"sale_code", "sale_desc"},
                          {"Call Code", "Call Description"}));
    addr1_ = shared::upperCaseEntry(this, 40);
    addRow(QStringLiteral("Address 1:"), addr1_);
    addr2_ = shared::upperCaseEntry(this, 40);
    addRow(QStringLiteral("Address 2:"), addr2_);
    city_ = shared::upperCaseEntry(this, 40);
    addRow(QStringLiteral("City:"), city_);
    segment_ = shared::upperCaseEntry(this, 2);
    addLookupRow(QStringLiteral("Market Segment:"), segment_,
                 lookupOf("mastseg", "segment", "Market Segment Code Lookup", {"segment", "segname"},
                          {"Segment", "Segment Description"}));
    // For n = 3 the row looks up table ufile3, returning u_code3 and listing u_name3 beside it.
    for (int n = 1; n <= 5; ++n) {
        QLineEdit* edit = shared::upperCaseEntry(this, 4);
        userCodes_[static_cast<std::size_t>(n - 1)] = edit;
        const std::string code = "u_code" + std::to_string(n);
        const std::string name = "u_name" + std::to_string(n);
        QLabel* label =
            addLookupRow(QStringLiteral("User Fld %1:").arg(n), edit,
                         lookupOf("ufile" + std::to_string(n), code, "User Field " + std::to_string(n) + " Lookup",
                                  {code, name}, {"Code", "Description"}));
        // The label shows the configured user field caption, the same one buildCallFilter writes
        // into the filter text.
        label->setText(QString::fromStdString(shared::settings().UserFieldLabels[n]));
        // The hotel names its user fields; an unnamed one is still said.
        const QString caption = shared::captionText(label->text());
        // An empty caption falls back to, e.g., "User Field 3".
        shared::setCaption(label, edit, caption.isEmpty() ? QStringLiteral("User Field %1").arg(n) : caption);
    }
    finish(fileCode_, false);
}

CallFilterEntries TCallFilter::entries() const {
    CallFilterEntries e;
    // A date that cannot be read becomes the empty Date, which buildCallFilter treats as no bound.
    e.begin = shared::readFilterDate(begin_->text().toStdString(), today_).value_or(db::Date());
    e.end = shared::readFilterDate(end_->text().toStdString(), today_).value_or(db::Date());
    e.fileCode = fileCode_->text();
    e.acctName = acctName_->text();
    e.lastName = lastName_->text();
    e.salesId = salesId_->text();
    e.callType = callType_->text();
    e.addr1 = addr1_->text();
    e.addr2 = addr2_->text();
    e.city = city_->text();
    e.segment = segment_->text();
    // Index 0 holds U_CODE1 in both arrays.
    for (std::size_t n = 0; n < userCodes_.size(); ++n) e.userCodes[n] = userCodes_[n]->text();
    return e;
}

shared::FilterResult RunCallFilter(const shared::FilterResult& previous, const shared::WindowServices& services,
                                   QWidget* parent) {
    TCallFilter dialog(services, parent);
    // The lambda captures dialog by reference; the entries and user field captions are read when
    // the builder is called, not before.
    return shared::runFilterDialog(
        dialog, previous, [&] { return buildCallFilter(dialog.entries(), shared::settings().UserFieldLabels); });
}

}  // namespace vv::calls
