/*
 * Builds the Next Trace dialog from one table of choices. Each choice becomes a button in its own
 * grid row, with the date followUpDate gives for it beside it. A click, or the choice's key,
 * stores the choice and closes the dialog. None rejects the dialog and every other choice accepts
 * it, so choice() tells the caller the outcome either way.
 */
#include "traces/next_trace_dialog.h"

#include <QDate>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/user_interaction.h"

namespace vv::traces {
namespace {

// One choice: what it means, its caption (the & marks the underlined letter) and the key that
// picks it without Alt.
struct Choice {
    FollowUp followUp;
    const char* caption;
    Qt::Key key;
};

// The array order is the row order, top to bottom, with None in the last row.
constexpr Choice kChoices[] = {
    {FollowUp::Tomorrow, "&Tomorrow", Qt::Key_T},
    {FollowUp::InThreeDays, "In &3 Days", Qt::Key_3},
    {FollowUp::InAWeek, "In a &Week", Qt::Key_W},
    {FollowUp::InAMonth, "In a &Month", Qt::Key_M},
    {FollowUp::NextOfficeDay, "Next &Office Day", Qt::Key_O},
    {FollowUp::None, "&None", Qt::Key_N},
};

// For example, a Monday gives "Mon " followed by db::Date::display. The date goes through QDate
// because QLocale::dayName counts weekdays 1 Monday to 7 Sunday, as QDate::dayOfWeek does.
QString shownDate(db::Date date) {
    const QDate day(date.year(), date.month(), date.day());
    return QLocale(QLocale::English).dayName(day.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') +
           QString::fromStdString(date.display());
}

}  // namespace

NextTraceDialog::NextTraceDialog(const QString& contact, db::Date today, const OfficeDays& days, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("NextTrace"));
    setWindowTitle(QStringLiteral("Next Trace"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("When is the next trace for %1?").arg(contact.toHtmlEscaped()), this);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto* grid = new QGridLayout;
    int row = 0;
    for (const Choice& c : kChoices) {
        auto* button = new QPushButton(QString::fromLatin1(c.caption), this);
        // The name is taken from the enum's value: InAWeek is 3, so its button is "choice3".
        // buttonFor finds the button again by that name.
        button->setObjectName(QStringLiteral("choice%1").arg(static_cast<int>(c.followUp)));
        connect(button, &QPushButton::clicked, this, [this, choice = c.followUp] {
            choice_ = choice;
            // choice_ is set before closing, so choice() reports None after a reject as well.
            choice == FollowUp::None ? reject() : accept();
        });
        grid->addWidget(button, row, 0);
        // followUpDate gives no date for None, so that row has no label.
        if (const std::optional<db::Date> date = followUpDate(c.followUp, today, days))
            grid->addWidget(new QLabel(shownDate(*date), this), row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    shared::keepTitleWhole(*this);
}

QPushButton* NextTraceDialog::buttonFor(FollowUp choice) const {
    return findChild<QPushButton*>(QStringLiteral("choice%1").arg(static_cast<int>(choice)));
}

void NextTraceDialog::keyPressEvent(QKeyEvent* event) {
    // Alt and the keypad flag are masked out, so W, Alt+W and the keypad 3 all count. With Shift
    // or Ctrl held, the key goes to QDialog.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier);
    if (mods == Qt::NoModifier) {
        for (const Choice& c : kChoices) {
            if (event->key() != c.key) continue;
            // animateClick runs the button's clicked handler, which sets the choice and closes the
            // dialog. A matching key is used up even if no button is found.
            if (QPushButton* button = buttonFor(c.followUp)) button->animateClick();
            return;
        }
    }
    // Escape: no next trace.
    QDialog::keyPressEvent(event);
}

FollowUp askNextTrace(QWidget* parent, const QString& contact, db::Date today, const OfficeDays& days) {
    NextTraceDialog dialog(contact, today, days, parent);
    // The exec result is not used. choice_ starts as None, so closing the dialog any other way
    // returns None.
    dialog.exec();
    return dialog.choice();
}

}  // namespace vv::traces
