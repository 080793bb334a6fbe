// The calendar of the filter dialogs' date boxes, from the keyboard: Alt+Down
// drops it, the arrow keys move the day, Enter takes it into the box.
//
// The calendar is a modal dialog over the modal filter dialog. Each step
// that opens a modal runs from the event loop (a zero timer), so that the
// answer before it has returned and the fixture meets the next modal; every
// step closes what it opened when something goes wrong, so nothing waits.
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "calls/calls_fixture.h"
#include "calls/sales_calls_window.h"
#include "input/input_fixture.h"
#include "shared/record_grid.h"

namespace vv::calls {
namespace {

class FilterCalendarInput : public test::InputTest {};

// The date boxes of a filter dialog, in order.
QList<QLineEdit*> dateBoxes(QWidget* dialog) {
    QList<QLineEdit*> boxes;
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
        if (e->placeholderText() == QStringLiteral("MM/DD/yy")) boxes << e;
    return boxes;
}

TEST_F(FilterCalendarInput, AltDownPicksADayWithTheArrowKeysAndEnter) {
    test::makeCallsFolder(dir_.str());
    TSalesCalls* w = OpenSalesCalls(*area_, "File_Code = ''", programServices());
    activate(w);
    ASSERT_TRUE(focusOn(w->grid()));
    // The calendar starts on today: two days on, then a week on.
    const QDate start = QDate::currentDate();
    const QString expected = start.addDays(9).toString(QStringLiteral("MM/dd/yy"));
    QString boxAfter;
    bool focusBack = false;
    bool calendarMet = false;

    whenModal([&](QWidget* filter) {
        const QList<QLineEdit*> boxes = dateBoxes(filter);
        if (boxes.isEmpty()) {
            ADD_FAILURE() << "no date box";
            QTest::keyClick(filter, Qt::Key_Escape);
            return;
        }
        QLineEdit* begin = boxes.front();
        EXPECT_TRUE(clickInto(begin));
        const QPointer<QWidget> dialog(filter);
        QTimer::singleShot(0, filter, [&, begin, dialog] {
            press(Qt::Key_Down, Qt::AltModifier);  // returns once the calendar has closed
            boxAfter = begin->text();
            // The window manager gives the filter dialog its activation back a moment later.
            for (int i = 0; i < 200 && QApplication::focusWidget() != begin; ++i) QTest::qWait(10);
            focusBack = QApplication::focusWidget() == begin;
            if (dialog) click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        });
    });
    whenModal([&](QWidget* calendarDialog) {
        calendarMet = true;
        auto* calendar = calendarDialog->findChild<QCalendarWidget*>();
        if (!calendar) {
            ADD_FAILURE() << "not a calendar: " << calendarDialog->windowTitle().toStdString();
            QTest::keyClick(calendarDialog, Qt::Key_Escape);
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(calendarDialog, 3000));
        EXPECT_EQ(calendar->selectedDate(), start);
        QWidget* days = calendar->focusProxy() ? calendar->focusProxy() : calendar;
        for (int i = 0; i < 200 && !calendarDialog->isAncestorOf(QApplication::focusWidget()); ++i) QTest::qWait(10);
        EXPECT_TRUE(QApplication::focusWidget() == days || QApplication::focusWidget() == calendar)
            << "the days have the focus, not "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}) QTest::keyClick(days, key);
        EXPECT_EQ(calendar->selectedDate(), start.addDays(9));
        QTest::keyClick(days, Qt::Key_Return);
        if (calendarDialog->isVisible()) {
            ADD_FAILURE() << "Enter did not take the day";
            QTest::keyClick(calendarDialog, Qt::Key_Escape);
        }
    });
    alt('f');
    settle();

    EXPECT_TRUE(calendarMet);
    EXPECT_EQ(boxAfter, expected);
    EXPECT_TRUE(focusBack) << "the focus is back in the date box";
    EXPECT_EQ(w->filterTextLabel()->text(), QStringLiteral("Dates Later Than ") + expected);
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

}  // namespace
}  // namespace vv::calls
