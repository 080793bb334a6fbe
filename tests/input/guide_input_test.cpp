// F1 anywhere in the program opens the user guide at the page of the window
// in use: the main window and its MDI windows, the tool windows over it, the
// modal dialogs the menus and the windows open. Help > User Guide does the
// same from the menu. The windows are reached through the program's menus
// and buttons; the document opener is the test's, so no browser starts, and
// each F1 must open the page once, a file of the guide the build assembled.
#include <memory>
#include <utility>
#include <vector>

#include <QFileInfo>
#include <QMenu>
#include <QUrl>

#include "input/program_input.h"
#include "shared/record_grid.h"
#include "shared/record_window.h"

namespace vv::app {
namespace {

class GuideInput : public test::ProgramInput {
protected:
    std::unique_ptr<TMain> start() {
        shared::WindowServices services = programServices();
        services.openDocument = [this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        };
        return startProgram(services);
    }

    // The page the last key opened: one file of the guide, opened once.
    std::string pageOpened() {
        settle();
        const std::vector<QUrl> opened = std::exchange(opened_, {});
        if (opened.size() != 1) return std::to_string(opened.size()) + " pages opened";
        EXPECT_TRUE(QFileInfo(opened.front().toLocalFile()).isFile()) << opened.front().toString().toStdString();
        return opened.front().fileName().toStdString();
    }

    // F1 where the user is.
    std::string f1() {
        press(Qt::Key_F1);
        return pageOpened();
    }

    // Menu letter, then command letter.
    static void menu(char bar, char item) {
        alt(bar);
        press(Qt::Key_A + (item - 'a'));
    }

    // The next modal dialog: pictured (when named), F1 pressed in it and
    // the page noted in `page`, then left with Escape.
    void f1InNextDialog(std::string& page, const QString& pictureName = {}) {
        whenModal([this, &page, pictureName](QWidget* dialog) {
            // The user's keys go to the dialog once it has the keyboard.
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            if (!pictureName.isEmpty()) picture(dialog, pictureName);
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_F1);
            page = pageOpened();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
    }

    void closeOtherWindows(TMain& main) {
        main.mdiArea()->closeAllSubWindows();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &main && top != &frame_ && top->isVisible()) top->close();
        settle();
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }

    // The record window of menu `bar` > Add/Edit, its list focused; null when it did not open.
    shared::RecordWindow* openRecordWindow(TMain& main, char bar) {
        menu(bar, 'a');
        settle();
        QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
        auto* window = sub ? qobject_cast<shared::RecordWindow*>(sub->widget()) : nullptr;
        return window && focusOn(window->grid()) ? window : nullptr;
    }

    std::vector<QUrl> opened_;
};

TEST_F(GuideInput, F1InTheMainWindowAndEachWindowOfItsMenusOpensThatWindowsPage) {
    std::unique_ptr<TMain> started = start();
    ASSERT_NE(started, nullptr);
    TMain& main = *started;
    picture(&main, QStringLiteral("main-window"));
    closeOtherWindows(main);
    EXPECT_EQ(f1(), "index.html") << "the main window alone";

    // Help > User Guide, by its letters.
    alt('h');
    auto* help = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(help, nullptr);
    picture(help, QStringLiteral("help-menu"));
    press(Qt::Key_U);
    EXPECT_EQ(pageOpened(), "index.html");
    // From the menu too, the page is the one of the window in use.
    menu('s', 'a');
    settle();
    alt('h');
    press(Qt::Key_U);
    EXPECT_EQ(pageOpened(), "sales-calls.html");
    closeOtherWindows(main);

    struct Window {
        char menu, item;
        const char* page;
        const char* picture;
    };
    const std::vector<Window> windows{
        {'w', 'd', "today.html", nullptr},
        {'s', 'a', "sales-calls.html", nullptr},
        {'t', 'a', "traces.html", nullptr},
        {'y', 'a', "daily-tracking.html", nullptr},
        {'y', 'p', "account-production.html", "account-production"},
        {'u', 'a', "about.html", nullptr},
        {'u', 'i', "index-files.html", nullptr},
        {'u', 'c', "configure-program.html", nullptr},
        {'u', 'e', "export.html", nullptr},
        {'u', 'b', "browse-file.html", nullptr},
        {'u', 'k', "update-keys.html", nullptr},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.page);
        menu(w.menu, w.item);
        settle();
        // A tool window over the main one, as a click into it makes it the one in use.
        QWidget* tool = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &main && top->isVisible() && top->windowType() == Qt::Tool) tool = top;
        EXPECT_TRUE(!tool || focusOn(tool));
        if (w.picture) {
            ASSERT_NE(main.mdiArea()->activeSubWindow(), nullptr);
            picture(main.mdiArea()->activeSubWindow()->widget(), QString::fromLatin1(w.picture));
        }
        EXPECT_EQ(f1(), w.page);
        closeOtherWindows(main);
    }

    // The modal windows of the Utilities menu.
    std::string page;
    f1InNextDialog(page, QStringLiteral("exchange-journal"));
    menu('u', 'j');
    settle();
    EXPECT_EQ(page, "import.html") << "Exchange Journal";
    f1InNextDialog(page);
    menu('u', 'l');
    settle();
    EXPECT_EQ(page, "import.html") << "Import Lookup Files";
    closeOtherWindows(main);  // the Index Files window that follows an import
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

TEST_F(GuideInput, F1InADialogOverAWindowOpensTheDialogsPage) {
    std::unique_ptr<TMain> started = start();
    ASSERT_NE(started, nullptr);
    TMain& main = *started;
    closeOtherWindows(main);

    // Find's filter dialog in each record window.
    struct Filter {
        char menu;
        const char* page;
        const char* windowPage;
    };
    for (const Filter& filter : std::vector<Filter>{{'s', "call-filter.html", "sales-calls.html"},
                                                    {'t', "trace-filter.html", "traces.html"},
                                                    {'y', "tracking-filter.html", "daily-tracking.html"}}) {
        SCOPED_TRACE(filter.page);
        ASSERT_NE(openRecordWindow(main, filter.menu), nullptr);
        std::string page;
        f1InNextDialog(page);
        alt('f');
        settle();
        EXPECT_EQ(page, filter.page);
        EXPECT_EQ(f1(), filter.windowPage) << "back in the window";
        closeOtherWindows(main);
    }

    // A code's lookup, from a call being added.
    ASSERT_NE(openRecordWindow(main, 's'), nullptr);
    alt('a');
    settle();
    std::string page;
    f1InNextDialog(page, QStringLiteral("lookup"));
    press(Qt::Key_F4);
    settle();
    EXPECT_EQ(page, "lookup.html");
    alt('c');
    settle();
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

// Done & Next: F1 in the quick call form, then in the Next Trace question.
TEST_F(GuideInput, F1InTheFormsOfDoneAndNextOpensTheirPages) {
    std::unique_ptr<TMain> started = start();
    ASSERT_NE(started, nullptr);
    TMain& main = *started;
    closeOtherWindows(main);
    shared::RecordWindow* traces = openRecordWindow(main, 't');
    ASSERT_NE(traces, nullptr);
    ASSERT_TRUE(traces->grid()->hasCurrentRow());
    press(Qt::Key_F9);
    settle();
    EXPECT_EQ(f1(), "quick-call.html");
    type(QStringLiteral("TEL"));
    std::string page;
    f1InNextDialog(page);  // Escape: no next trace
    alt('o');
    settle();
    EXPECT_EQ(page, "next-trace.html");
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

}  // namespace
}  // namespace vv::app
