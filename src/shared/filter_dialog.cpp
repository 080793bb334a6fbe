/*
 * Builds the frame shared by filter dialogs. The constructor lays a centred heading above a grid,
 * addRow and addLookupRow fill the grid one row at a time, and finish appends the hint lines and
 * the buttons below it and gives the focus to the first entry. runFilterDialog then runs such a
 * dialog modally.
 */
#include "shared/filter_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "shared/dialog_buttons.h"
#include "shared/field_captions.h"
#include "shared/filter_fields.h"

namespace vv::shared {

FilterDialog::FilterDialog(const QString& windowTitle, const QString& heading, WindowServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)), column_(new QVBoxLayout(this)), grid_(new QGridLayout) {
    setWindowTitle(windowTitle);
    auto* title = new QLabel(heading, this);
    title->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    column_->addWidget(title, 0, Qt::AlignHCenter);
    column_->addLayout(grid_);
}

QLabel* FilterDialog::addRow(const QString& caption, QWidget* entry) {
    auto* label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_->addWidget(label, row_, 0);
    grid_->addWidget(entry, row_, 1);
    // row_ counts the rows added so far, so each call lands below the last.
    ++row_;
    return label;
}

QLabel* FilterDialog::addLookupRow(const QString& caption, QLineEdit* edit, LookupRequest lookup) {
    return addRow(caption, withLookupButton(edit, std::move(lookup), services_.ask(), this));
}

void FilterDialog::finish(QLineEdit* first, bool blueHints) {
    for (const char* hint : {"Fill In Fields You Would Like To Filter By", "Click OK To Filter or Cancel To Abort"}) {
        auto* label = new QLabel(QString::fromLatin1(hint), this);
        if (blueHints) label->setStyleSheet(QStringLiteral("color: blue;"));
        column_->addWidget(label, 0, Qt::AlignHCenter);
    }
    auto* buttons = okCancelButtons(this);
    // OK only once every date box holds a date or nothing.
    acceptWhenDatesRead(this, buttons, services_);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column_->addWidget(buttons);
    first->setFocus();
    captionFields(this);
}

FilterResult runFilterDialog(QDialog& dialog, const FilterResult& previous,
                             const std::function<FilterResult()>& build) {
    // Cancel, Escape and the close box all give something other than Accepted; the caller's text
    // and heading lines are copied and only the expression becomes kFilterCancelled, so the window
    // keeps its state. build runs only on OK.
    if (dialog.exec() != QDialog::Accepted) {
        FilterResult kept = previous;
        kept.expression = kFilterCancelled;
        return kept;
    }
    return build();
}

}  // namespace vv::shared
