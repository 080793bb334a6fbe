/*
 * Makes the filter dialogs' entries. upperCaseEntry gives a highlighted box that turns typing into
 * capitals. withLookupButton and the date boxes put a button beside a box, which openPickerOnKey
 * also lets a key trigger. Date boxes carry a property that acceptWhenDatesRead looks for when OK
 * is pressed, refusing the dialog while any of them fails readFilterDate.
 */
#include "shared/filter_fields.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "shared/date_entry.h"
#include "shared/filter_date.h"
#include "shared/focus_highlight.h"
#include "shared/lookup_dialog.h"
#include "shared/picker_key.h"
#include "shared/user_interaction.h"

namespace vv::shared {

namespace {

// The calendar, starting on the box's date (today when it has none); a
// chosen date is written into the box.
void dropCalendar(QLineEdit* edit, const WindowServices& services) {
    const DateEntry::Parsed typed = DateEntry::parse(edit->text().toStdString());
    const db::Date start = DateEntry::calendarStart(typed.date, services.today());
    // Converted field by field into a QDate for the picker.
    const QDate startDay(start.year(), start.month(), start.day());
    if (const std::optional<QDate> picked = services.ask().pickDate(edit->window(), startDay)) {
        // The picked day is written as MM/dd/yy, a form readFilterDate takes, and the focus is put
        // back on the box.
        edit->setText(picked->toString(QStringLiteral("MM/dd/yy")));
        edit->setFocus(Qt::OtherFocusReason);
    }
}

// Marks the date boxes, so the dialog's OK finds them.
constexpr const char* kDateBoxProperty = "vvFilterDate";

// nullopt means the text is no date; an engaged but empty date means the box is blank.
std::optional<db::Date> boxDate(const QLineEdit* edit, const WindowServices& services) {
    return readFilterDate(edit->text().toStdString(), services.today());
}

QWidget* dateEntry(QLineEdit*& edit, const WindowServices& services, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Eight characters hold the picture MM/DD/yy as well as the longest digits-only form,
    // MMDDYYYY.
    edit = upperCaseEntry(box, 8);
    edit->setProperty(kDateBoxProperty, true);
    // "121526" becomes "12/15/26" on leaving, so the box shows the date the filter takes.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, services] {
        const QString text = edit->text().trimmed();
        // Only digit-only text is rewritten: blank boxes and text holding a slash are left as
        // typed, and digits that make no date stay for OK to refuse.
        if (text.isEmpty() || text.contains(QLatin1Char('/'))) return;
        if (const std::optional<db::Date> date = boxDate(edit, services); date && !date->isEmpty())
            edit->setText(QString::fromStdString(date->display()));
    });
    edit->setPlaceholderText(QStringLiteral("MM/DD/yy"));
    // Wide enough for the picture, in the font's own measure (it grows with scaling).
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 16);
    auto* button = new QToolButton(box);
    button->setArrowType(Qt::DownArrow);
    button->setToolTip(QStringLiteral("Calendar (F4 or Alt+Down)"));
    // Button and key open the same calendar; the lambdas capture services by copy, so they do not
    // depend on the caller's reference.
    QObject::connect(button, &QToolButton::clicked, edit, [edit, services] { dropCalendar(edit, services); });
    openPickerOnKey(edit, button, [edit, services] { dropCalendar(edit, services); });
    row->addWidget(edit, 1);
    row->addWidget(button);
    return box;
}

}  // namespace

QLineEdit* upperCaseEntry(QWidget* parent, int maxLength) {
    auto* edit = new QLineEdit(parent);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    // textEdited fires for the user's typing but not for setText, so writing the capitals back
    // does not loop; the cursor is restored because setText moves it to the end.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
    FocusHighlight::attach(edit);
    return edit;
}

QWidget* withLookupButton(QLineEdit* edit, LookupRequest request, UserInteraction& ask, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The box becomes the edit's parent, so the pair is placed and deleted together.
    edit->setParent(box);
    row->addWidget(edit, 1);
    auto* button = new QToolButton(box);
    button->setText(QStringLiteral("..."));
    button->setToolTip(QString::fromStdString(request.caption));
    button->setAccessibleName(button->toolTip());
    row->addWidget(button);
    // ask is captured by reference, so the UserInteraction must outlive the button.
    QObject::connect(button, &QToolButton::clicked, edit, [edit, request, &ask] {
        const std::string value = RunLookup(ask, request, edit->window());
        if (!value.empty()) edit->setText(QString::fromStdString(value));
    });
    // The key acts as a click, so it takes the same path as the button.
    openPickerOnKey(edit, button, [button] { button->click(); });
    return box;
}

void acceptWhenDatesRead(QDialog* dialog, QDialogButtonBox* buttons, const WindowServices& services) {
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, services] {
        // Every QLineEdit of the dialog is scanned when OK is pressed; boxes without the date
        // property are skipped, and the first date box that reads as no date stops the accept.
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
            if (!edit->property(kDateBoxProperty).toBool() || boxDate(edit, services)) continue;
            services.ask().beep();
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            services.ask().information(dialog, QStringLiteral("\"%1\" is not a date: %2.")
                                                   .arg(edit->text().trimmed(), QLatin1String(kFilterDateForms)));
            return;
        }
        dialog->accept();
    });
}

// dateEntry sets from and to through the references, so the caller receives both edits along with
// the row.
QWidget* dateRangeEntry(QLineEdit*& from, QLineEdit*& to, const WindowServices& services, QWidget* parent) {
    auto* dates = new QWidget(parent);
    auto* row = new QHBoxLayout(dates);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(dateEntry(from, services, dates));
    row->addWidget(new QLabel(QStringLiteral("Through"), dates));
    row->addWidget(dateEntry(to, services, dates));
    return dates;
}

}  // namespace vv::shared
