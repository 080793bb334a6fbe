#include "calls/call_filter_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "calls/call_entry_rules.h"
#include "shared/dialog_buttons.h"
#include "shared/field_captions.h"
#include "shared/filter_date.h"
#include "shared/filter_fields.h"
#include "shared/focus_highlight.h"
#include "shared/lookup_dialog.h"
#include "shared/settings.h"

namespace vv::calls {

namespace {

shared::LookupRequest lookupOf(std::string table, std::string returnField, std::string caption,
                               std::vector<std::string> fields, std::vector<std::string> captions,
                               std::string index = {}) {
    return {std::move(table), std::move(index), std::move(returnField), {}, std::move(caption),
            std::move(fields), std::move(captions)};
}

}  // namespace

TCallFilter::TCallFilter(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Sales Call Filter"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Salescall Filter"), this);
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
        return l;
    };

    fileCode_ = shared::upperCaseEntry(this, 10);
    addRow(QStringLiteral("File Code:"),
           shared::withLookupButton(fileCode_,
                      lookupOf("account", "file_code", "Account Lookup", {"file_code", "acct_name", "sales_id"},
                               {"File Code", "Account Name", "Sales Id"}, "acct_name"),
                      this));
    acctName_ = shared::upperCaseEntry(this, 40);
    addRow(QStringLiteral("Account Name:"), acctName_);
    lastName_ = shared::upperCaseEntry(this, 20);
    addRow(QStringLiteral("Last Name:"), lastName_);

    addRow(QStringLiteral("Call Dates:"), shared::dateRangeEntry(begin_, end_, this));

    salesId_ = shared::upperCaseEntry(this, 3);
    addRow(QStringLiteral("Salesperson:"),
           shared::withLookupButton(salesId_, lookupOf("mastper", "sales_id", "Salesperson Lookup", {"sales_id", "sfirst", "slast"},
                                         {"Sales Id", "First Name", "Last Name"}),
                      this));
    callType_ = shared::upperCaseEntry(this, 3);
    addRow(QStringLiteral("Call Type:"),
           shared::withLookupButton(callType_, lookupOf("salecode", "sale_code", "Sales Call Code Lookup", {"sale_code", "sale_desc"},
                                          {"Call Code", "Call Description"}),
                      this));
    addr1_ = shared::upperCaseEntry(this, 40);
    addRow(QStringLiteral("Address 1:"), addr1_);
    addr2_ = shared::upperCaseEntry(this, 40);
    addRow(QStringLiteral("Address 2:"), addr2_);
    city_ = shared::upperCaseEntry(this, 40);
    addRow(QStringLiteral("City:"), city_);
    segment_ = shared::upperCaseEntry(this, 2);
    addRow(QStringLiteral("Market Segment:"),
           shared::withLookupButton(segment_, lookupOf("mastseg", "segment", "Market Segment Code Lookup", {"segment", "segname"},
                                         {"Segment", "Segment Description"}),
                      this));
    for (int n = 1; n <= 5; ++n) {
        QLineEdit* edit = shared::upperCaseEntry(this, 4);
        userCodes_[static_cast<std::size_t>(n - 1)] = edit;
        const std::string code = "u_code" + std::to_string(n);
        const std::string name = "u_name" + std::to_string(n);
        QLabel* label = addRow(
            QStringLiteral("User Fld %1:").arg(n),
            shared::withLookupButton(edit,
                       lookupOf("ufile" + std::to_string(n), code, "User Field " + std::to_string(n) + " Lookup",
                                {code, name}, {"Code", "Description"}),
                       this));
        label->setText(QString::fromStdString(shared::settings().UserFieldLabels[n]));
        // The hotel names its user fields; an unnamed one is still said.
        const QString caption = shared::captionText(label->text());
        shared::setCaption(label, edit, caption.isEmpty() ? QStringLiteral("User Field %1").arg(n) : caption);
    }

    column->addWidget(new QLabel(QStringLiteral("Fill In Fields You Would Like To Filter By"), this), 0,
                      Qt::AlignHCenter);
    column->addWidget(new QLabel(QStringLiteral("Click OK To Filter or Cancel To Abort"), this), 0, Qt::AlignHCenter);
    auto* buttons = shared::okCancelButtons(this);
    shared::acceptWhenDatesRead(this, buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    fileCode_->setFocus();
    shared::captionFields(this);
}

db::Date TCallFilter::readDate(const QString& typed, db::Date today) {
    return shared::readFilterDate(typed.toStdString(), today).value_or(db::Date());
}

CallFilterEntries TCallFilter::entries() const {
    CallFilterEntries e;
    const db::Date today = db::Date::today();
    e.begin = readDate(begin_->text(), today);
    e.end = readDate(end_->text(), today);
    e.fileCode = fileCode_->text();
    e.acctName = acctName_->text();
    e.lastName = lastName_->text();
    e.salesId = salesId_->text();
    e.callType = callType_->text();
    e.addr1 = addr1_->text();
    e.addr2 = addr2_->text();
    e.city = city_->text();
    e.segment = segment_->text();
    for (std::size_t n = 0; n < userCodes_.size(); ++n) e.userCodes[n] = userCodes_[n]->text();
    return e;
}

shared::FilterResult RunCallFilter(QWidget* parent) {
    CallUnit& unit = callUnit();
    shared::FilterResult result;
    result.expression = shared::kFilterCancelled;
    result.filterText = unit.filterText;
    result.headerLines = unit.reportHeaders;

    TCallFilter dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return result;
    result = buildCallFilter(dialog.entries(), shared::settings().UserFieldLabels);
    unit.filterText = result.filterText;
    unit.reportHeaders = result.headerLines;
    return result;
}

}  // namespace vv::calls
