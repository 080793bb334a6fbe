// The whole program from the keyboard: menus and toolbar buttons by their
// accelerators, Tab through every field (out of the notes too), Enter on a
// focused OK, and from window to window with Ctrl+Tab and the Window menu.
#include <memory>

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "app/main_window.h"
#include "calls/add_call_form.h"
#include "input/program_input.h"
#include "shared/record_grid.h"
#include "traces/traces_fixture.h"
#include "traces/traces_window.h"

namespace vv::app {
namespace {

class KeyboardInput : public test::ProgramInput {};

// Complete a trace and log the follow-up call without touching the mouse.
TEST_F(KeyboardInput, CompleteATraceAndLogTheFollowUpCall) {
    test::makeTracesFolder(dir_.str());
    traces::TTraces* w = traces::OpenTraces(*area_, "", "SALES_ID", programServices());
    activate(w);
    ASSERT_TRUE(focusOn(w->grid()));
    ASSERT_TRUE(w->grid()->hasCurrentRow());
    const std::size_t callsBefore = records("SALECALL.DBF").size();

    answer(Qt::Key_Y);  // "Close Traces?"
    answer(Qt::Key_Y);  // "Add New Sales Call?"
    alt('c');
    settle();
    auto* form = qobject_cast<calls::TAddCall*>(area_->activeSubWindow()->widget());
    ASSERT_NE(form, nullptr) << "the quick call form takes over";
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(form->callType()->edit()));
    type(QStringLiteral("tel"));

    // Through every field to OK: the notes take Enter as a new line and Tab as the way out.
    auto* notes = form->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(tabTo(notes));
    type(QStringLiteral("Booked"));
    press(Qt::Key_Return);
    type(QStringLiteral("the summer meeting"));
    auto* ok = form->findChild<QPushButton*>();
    ASSERT_EQ(ok->text(), QStringLiteral("&OK"));
    ASSERT_TRUE(tabTo(ok));
    EXPECT_FALSE(notes->toPlainText().contains(QLatin1Char('\t')));
    press(Qt::Key_Return);
    settle();

    const auto calls = records("SALECALL.DBF");
    ASSERT_EQ(calls.size(), callsBefore + 1);
    const auto& call = calls.back();
    EXPECT_EQ(call.at("FILE_CODE"), "ACME");
    EXPECT_EQ(call.at("CALL_TYPE"), "TEL");
    EXPECT_EQ(call.at("MEMO"), "Booked\r\nthe summer meeting") << "line breaks as the full edition stores them";
    EXPECT_FALSE(call.at("KEY").empty());
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

TEST_F(KeyboardInput, ToolbarCaptionsShowTheirAccelerators) {
    test::makeTracesFolder(dir_.str());
    traces::TTraces* w = traces::OpenTraces(*area_, "", "SALES_ID", programServices());
    QStringList captions;
    for (QToolButton* b : w->mainBar()->findChildren<QToolButton*>()) captions << b->text();
    for (const char* expected : {"&Add", "&Edit", "&Delete", "C&opy", "&Complete", "&Find", "&Print", "&Letters"})
        EXPECT_TRUE(captions.filter(QString::fromLatin1(expected)).size() == 1) << expected;
}

// The main window's Window menu and Ctrl+Tab reach every open window.
TEST_F(KeyboardInput, WindowMenuAndCtrlTabGoFromWindowToWindow) {
    std::unique_ptr<TMain> started = startProgram();
    ASSERT_NE(started, nullptr);
    TMain& main = *started;
    QMdiArea* area = main.mdiArea();

    // Traces, then Sales Calls, each from the menu by its letters.
    press(Qt::Key_T, Qt::AltModifier);
    press(Qt::Key_A);
    settle();
    press(Qt::Key_S, Qt::AltModifier);
    press(Qt::Key_A);
    settle();
    ASSERT_GE(area->subWindowList().size(), 4);  // About, Today, Traces, Sales Calls
    QMdiSubWindow* calls = area->activeSubWindow();
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls->widget()->objectName(), QStringLiteral("SalesCalls"));

    press(Qt::Key_Tab, Qt::ControlModifier);
    settle();
    EXPECT_NE(area->activeSubWindow(), calls);
    press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(area->activeSubWindow(), calls);

    // The Window menu lists the open windows; Tile and Cascade arrange them.
    press(Qt::Key_W, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* a : menu->actions()) items << a->text();
    EXPECT_TRUE(items.filter(QStringLiteral("Traces")).size() >= 1) << items.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(items.filter(QStringLiteral("Sales Calls")).size() >= 1) << items.join(QLatin1Char('|')).toStdString();
    press(Qt::Key_T);  // Tile
    settle();
    for (QMdiSubWindow* sub : area->subWindowList())
        EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()))
            << sub->windowTitle().toStdString() << " at " << sub->geometry().x() << "," << sub->geometry().y() << " "
            << sub->width() << "x" << sub->height() << " in " << area->viewport()->width() << "x"
            << area->viewport()->height() << ", least " << sub->minimumSizeHint().width() << "x"
            << sub->minimumSizeHint().height();
    EXPECT_LE(main.height(), 1000) << "the main window keeps to the screen, whatever its windows need";
    picture(&main, QStringLiteral("main-window-tiled"));

    area->closeAllSubWindows();
    settle();
}

// Escape closes the About box of start-up; Ctrl+F4 and Ctrl+W close the
// active window, and the one used before it comes back, never the About box.
TEST_F(KeyboardInput, CtrlF4ClosesTheActiveWindowAndEscapeTheAboutBox) {
    std::unique_ptr<TMain> started = startProgram();
    ASSERT_NE(started, nullptr);
    TMain& main = *started;
    QMdiArea* area = main.mdiArea();
    // About, with Today over it.
    ASSERT_EQ(area->subWindowList().size(), 2);
    QMdiSubWindow* about = area->subWindowList().front();
    ASSERT_EQ(about->windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(area->activeSubWindow()->windowTitle(), QStringLiteral("Today"));
    picture(about->widget(), QStringLiteral("about"));
    area->setActiveSubWindow(about);
    about->widget()->setFocus();
    press(Qt::Key_Escape);
    settle();
    ASSERT_EQ(area->subWindowList().size(), 1) << "Escape closes the About box";
    press(Qt::Key_F4, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(area->subWindowList().isEmpty()) << "Ctrl+F4 closes Today";

    // About again from the menu, then Traces and Sales Calls over it.
    press(Qt::Key_U, Qt::AltModifier);
    press(Qt::Key_A);
    settle();
    press(Qt::Key_T, Qt::AltModifier);
    press(Qt::Key_A);
    settle();
    QMdiSubWindow* traces = area->activeSubWindow();
    ASSERT_NE(traces, nullptr);
    press(Qt::Key_S, Qt::AltModifier);
    press(Qt::Key_A);
    settle();
    ASSERT_EQ(area->subWindowList().size(), 3);
    EXPECT_EQ(area->activeSubWindow()->widget()->objectName(), QStringLiteral("SalesCalls"));

    press(Qt::Key_F4, Qt::ControlModifier);
    settle();
    EXPECT_EQ(area->subWindowList().size(), 2);
    EXPECT_EQ(area->activeSubWindow(), traces) << "the window used before comes back";
    press(Qt::Key_W, Qt::ControlModifier);
    settle();
    ASSERT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(area->activeSubWindow()->widget()->windowTitle(), QStringLiteral("About"));
}

}  // namespace
}  // namespace vv::app
