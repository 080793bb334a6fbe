/*
 * Builds a date field from an edit bound as a date through FieldBinder and a calendar button. Both
 * reach the record only through the binder's table. The calendar reads the field, asks the user
 * for a day through the binder's interaction object, writes the day back and reloads the edit so
 * it shows the stored value.
 */
#include "shared/date_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "db/table.h"
#include "shared/date_entry.h"
#include "shared/error_box.h"
#include "shared/field_binder.h"
#include "shared/picker_key.h"
#include "shared/user_interaction.h"

namespace vv::shared {

namespace {

// An empty field date becomes a null QDate.
QDate toQDate(db::Date d) { return d.isEmpty() ? QDate() : QDate(d.year(), d.month(), d.day()); }

}  // namespace

DateField::DateField(FieldBinder& binder, std::string field, QWidget* parent, bool highlight)
    : QWidget(parent), binder_(binder), field_(std::move(field)) {
    edit_ = new QLineEdit(this);
    // The width fits the picture's eight characters plus two, measured in widths of '0', plus 12
    // pixels.
    const int chars = static_cast<int>(std::char_traits<char>::length(DateEntry::kPicture)) + 2;
    edit_->setMaximumWidth(edit_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 12);
    button_ = new QToolButton(this);
    button_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    button_->setToolTip(QStringLiteral("Calendar"));
    // Named after its field once a caption is set (setCaption).
    button_->setAccessibleName(QStringLiteral("Calendar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    layout->addStretch(1);
    layout_ = layout;
    setFocusProxy(edit_);
    binder_.bindDate(edit_, field_, this, highlight);
    connect(button_, &QToolButton::clicked, this, &DateField::calendarClicked);
    openPickerOnKey(edit_, button_, [this] { button_->click(); });
}

void DateField::showBeside(QWidget* label) {
    // The layout is edit, button, stretch. The label goes in at index 2, and the spacing inserted
    // there afterwards sits between the button and the label, both ahead of the stretch.
    layout_->insertWidget(2, label);
    layout_->insertSpacing(2, 8);
}

void DateField::calendarClicked() {
    db::Table* table = binder_.table();
    if (!table || !DateEntry::calendarActs(table->state())) return;
    runGuarded(window(), [&] {
        const db::Date start = DateEntry::calendarStart(table->getDate(field_), binder_.services().today());
        const std::optional<QDate> picked = binder_.ask().pickDate(window(), toQDate(start));
        // Cancelling, or an invalid day, leaves the field unchanged.
        if (!picked || !picked->isValid()) return;
        table->setDate(field_, db::Date::fromYmd(picked->year(), picked->month(), picked->day()));
        binder_.load(edit_);
        edit_->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace vv::shared
