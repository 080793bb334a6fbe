// A day without the mouse: every menu command, window, control, lookup,
// calendar and page is reached from the keyboard alone, through real key
// events on a real X server.
#include <map>
#include <set>

#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QTabWidget>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "app/about_box.h"
#include "app/every_window.h"
#include "app/index_window.h"
#include "app/main_window.h"
#include "app/window_controls.h"
#include "calls/call_filter_dialog.h"
#include "data/system_tables.h"
#include "input/record_window_input.h"
#include "shared/code_field.h"
#include "shared/date_field.h"
#include "shared/lookup_dialog.h"
#include "shared/report_preview.h"
#include "today/today_window.h"
#include "traces/traces_window.h"
#include "tracking/scorecard_window.h"

namespace vv::test {
namespace {

// The Alt letter of a caption ("Sa&ve List As..." gives V); null without one.
QChar altLetter(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

// The letters of the main window's menu bar.
std::set<QChar> menuBarLetters(const app::TMain& main) {
    std::set<QChar> letters;
    for (QAction* menu : main.menuBar()->actions()) letters.insert(altLetter(menu->text()));
    return letters;
}

// Every Alt letter a window answers to: its visible buttons, its labels'
// buddies and its page tabs, each with what carries it.
std::multimap<QChar, QString> windowLetters(QWidget* window) {
    std::multimap<QChar, QString> letters;
    auto add = [&](const QString& caption) {
        if (const QChar letter = altLetter(caption); !letter.isNull()) letters.emplace(letter, caption);
    };
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(window) && button->isEnabled()) add(button->text());
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() && label->isVisibleTo(window)) add(label->text());
    for (QTabBar* tabs : window->findChildren<QTabBar*>())
        for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
    return letters;
}

class KeyboardReach : public CallsWindowInput {};

TEST_F(KeyboardReach, EveryMenuCommandHasALetterOfItsOwn) {
    app::TMain main(shared::StartupPlaces{dir_.str(), dir_.str()}, programServices());  // never shown: no start-up
    std::set<QChar> bar;
    for (QAction* menu : main.menuBar()->actions()) {
        const QChar letter = altLetter(menu->text());
        EXPECT_FALSE(letter.isNull()) << menu->text().toStdString() << " has no Alt letter";
        EXPECT_TRUE(bar.insert(letter).second) << menu->text().toStdString() << " shares its letter";
        std::map<QChar, QString> items;
        for (QAction* item : menu->menu()->actions()) {
            if (item->isSeparator() || !item->isVisible()) continue;
            const QChar key = altLetter(item->text());
            EXPECT_FALSE(key.isNull()) << item->text().toStdString() << " has no letter";
            const auto [at, fresh] = items.emplace(key, item->text());
            EXPECT_TRUE(fresh) << menu->text().toStdString() << ": " << item->text().toStdString() << " and "
                               << at->second.toStdString() << " share " << QString(key).toStdString();
        }
    }
}

TEST_F(KeyboardReach, EachRecordWindowsLettersAreItsOwnAndLeaveTheMenusAlone) {
    app::TMain main(shared::StartupPlaces{dir_.str(), dir_.str()}, programServices());
    const std::set<QChar> menus = menuBarLetters(main);
    makeCallsFolder(dir_.str());
    fillTable(dir_.str(), "SALES.DBF", {});  // Account Production's tracking records
    std::vector<QWidget*> windows{calls::OpenSalesCalls(*area_, "", programServices()),
                                  traces::OpenTraces(*area_, "", "SALES_ID", programServices()),
                                  today::OpenToday(*area_, dir_.str() + "/", programServices())};
    tracking::OpenAccountProduction(*area_, dir_.str() + "/", programServices(), [](const std::string&) {});
    windows.push_back(area_->activeSubWindow()->widget());
    for (QWidget* window : windows) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        settle();
        const std::multimap<QChar, QString> letters = windowLetters(window);
        for (auto it = letters.begin(); it != letters.end(); ++it) {
            EXPECT_EQ(letters.count(it->first), 1u) << it->second.toStdString() << " shares its letter";
            EXPECT_FALSE(menus.contains(it->first)) << it->second.toStdString() << " takes a menu's letter";
        }
    }
}

// Tab alone, from the first control on, reaches every control that takes
// the focus, in every window and dialog; and each one has a spoken name.
TEST_F(KeyboardReach, TabAloneReachesEveryControlOfEveryWindow) {
    const std::string folder = dir_.str() + "/";
    makeDemoFolder(folder);
    // The program's settings folder, as start-up leaves it.
    data::writeSysPath(folder, folder, folder + "letters/");
    shared::settings().ProgramFolder = folder;
    for (const ProgramWindow& program : everyWindow()) {
        SCOPED_TRACE(program.name);
        QPointer<QWidget> window = program.open(frame_, *area_, folder, programServices());
        if (window) workIn(window);
        settle();
        ASSERT_FALSE(window.isNull()) << program.name << " did not open";
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) area_->setActiveSubWindow(sub);
        std::vector<QWidget*> controls;
        for (QWidget* control : window->findChildren<QWidget*>())
            if (reached(control, window) && control->isVisibleTo(window) && control->isEnabled() &&
                (control->focusPolicy() & Qt::TabFocus))
                controls.push_back(control);
        ASSERT_FALSE(controls.empty()) << program.name << " has nothing to reach";
        ASSERT_TRUE(focusOn(controls.front()));
        std::set<QWidget*> met;
        for (std::size_t i = 0; i < 2 * controls.size() + 10; ++i) {
            if (QWidget* now = QApplication::focusWidget()) met.insert(now);
            press(Qt::Key_Tab);
        }
        QStringList missed, unnamed;
        for (QWidget* control : controls) {
            if (!met.contains(control) && !met.contains(control->focusProxy())) missed << describe(control);
            if (spokenName(control, window).isEmpty()) unnamed << describe(control);
        }
        EXPECT_TRUE(missed.isEmpty()) << program.name << ": Tab never reaches\n  "
                                      << missed.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_TRUE(unnamed.isEmpty()) << program.name << ": no name for\n  "
                                       << unnamed.join(QStringLiteral("\n  ")).toStdString();
        area_->closeAllSubWindows();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &frame_ && top->isVisible()) top->close();
        settle();
    }
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

// F4 and Alt+Down open a code field's lookup and a date field's calendar;
// the picker's button is the next stop of Tab and opens it with Enter.
TEST_F(KeyboardReach, EveryLookupAndCalendarOpensFromTheKeyboard) {
    calls::TSalesCalls* w = openCalls();
    alt('a');
    settle();
    ASSERT_TRUE(w->inEntryMode());
    std::vector<QLineEdit*> codes, dates;
    for (shared::CodeField* field : w->findChildren<shared::CodeField*>())
        if (field->isVisibleTo(w) && field->isEnabled()) codes.push_back(field->edit());
    for (shared::DateField* field : w->findChildren<shared::DateField*>())
        if (field->isVisibleTo(w) && field->isEnabled()) dates.push_back(field->edit());
    ASSERT_GE(codes.size(), 4u);
    ASSERT_GE(dates.size(), 1u);
    int opened = 0;
    auto escapeAndCount = [&](QWidget* modal) {
        ++opened;
        QTest::keyClick(modal, Qt::Key_Escape);
    };
    std::size_t tried = 0;
    for (QLineEdit* edit : codes) {
        ASSERT_TRUE(focusOn(edit));
        whenModal(escapeAndCount);
        press(tried % 2 ? Qt::Key_Down : Qt::Key_F4, tried % 2 ? Qt::AltModifier : Qt::NoModifier);
        settle();
        ++tried;
    }
    for (QLineEdit* edit : dates) {
        ASSERT_TRUE(focusOn(edit));
        whenModal(escapeAndCount);
        press(Qt::Key_F4);
        settle();
        // Tab to the calendar button, Enter presses it.
        ASSERT_TRUE(focusOn(edit));
        press(Qt::Key_Tab);
        EXPECT_TRUE(qobject_cast<QToolButton*>(QApplication::focusWidget())) << "the calendar button is next";
        whenModal(escapeAndCount);
        press(Qt::Key_Return);
        settle();
    }
    EXPECT_EQ(opened, static_cast<int>(codes.size() + 2 * dates.size()));
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
    alt('c');
    settle();

    // The filter dialog's lookups and calendars the same way.
    int filterPickers = 0;
    whenModal([&](QWidget* dialog) {
        // Worked in once its box is up, so the boxes it opens are met in turn.
        QTimer::singleShot(0, dialog, [&, dialog] {
            for (QToolButton* button : dialog->findChildren<QToolButton*>()) {
                // A picker's box stands beside it in a row of their own.
                auto* edit = button->parentWidget()->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
                if (button->parentWidget() == dialog || !edit || !edit->isVisible()) continue;
                edit->setFocus(Qt::TabFocusReason);
                whenModal([&](QWidget* modal) {
                    ++filterPickers;
                    QTest::keyClick(modal, Qt::Key_Escape);
                });
                QTest::keyClick(edit, Qt::Key_F4);
                settle();
            }
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
    });
    alt('f');
    settle();
    EXPECT_GE(filterPickers, 4) << "the dates, file code and salesperson of the call filter";
}

TEST_F(KeyboardReach, PagesTurnFromTheGridAndEnterOpensTheHighlightedRecord) {
    calls::TSalesCalls* w = openCalls();
    QTabWidget* pages = w->pages();
    ASSERT_EQ(pages->currentIndex(), 0);
    press(Qt::Key_Down);
    const uint32_t highlighted = w->currentRecno();
    press(Qt::Key_Return);
    EXPECT_EQ(pages->currentIndex(), 1) << "Enter opens the details";
    EXPECT_EQ(w->currentRecno(), highlighted);
    EXPECT_TRUE(w->isAncestorOf(QApplication::focusWidget())) << "the keyboard stays in the window";
    press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), w->grid()) << "back on the list, the grid has the keys";
    press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 1);
    alt('r');
    EXPECT_EQ(pages->currentIndex(), 0);
    alt('i');
    EXPECT_EQ(pages->currentIndex(), 1);
    // While a call is entered the list is closed to it.
    alt('a');
    settle();
    press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 1);
    alt('c');
    settle();
    // Posted On is shown, not a stop of Tab.
    QWidget* postedOn = w->editorOf("POSTED_ON");
    ASSERT_NE(postedOn, nullptr);
    EXPECT_FALSE(postedOn->focusPolicy() & Qt::TabFocus);
}

// The report preview prints with Ctrl+P and saves a PDF with Ctrl+S; its
// buttons take the focus in turn.
TEST_F(KeyboardReach, ThePreviewPrintsAndSavesFromTheKeyboard) {
    makeCallsFolder(dir_.str());
    const QString pdf = QString::fromStdString(dir_.str() + "/calls report.pdf");
    saveFilesAs(pdf);
    // The program's own preview, not the tests' recorder of reports.
    shared::WindowServices services = programServices();
    calls::TSalesCalls* withPreview = calls::OpenSalesCalls(*area_, "", services);
    activate(withPreview);
    ASSERT_TRUE(focusOn(withPreview->grid()));
    bool printAsked = false;
    int focusableButtons = 0;
    // The filter as it is (all calls): no question of addresses follows.
    whenModal([](QWidget* filter) { QTest::keyClick(filter, Qt::Key_Return); });
    whenModal([&](QWidget* preview) {
        // Worked in once it is up, so the boxes it opens are met in turn.
        QTimer::singleShot(0, preview, [&, preview] {
            // The keys go to the preview once the window manager has made it
            // active and done maximising it.
            EXPECT_TRUE(QTest::qWaitForWindowActive(preview));
            waitUntilMaximised(preview);
            for (QToolButton* b : preview->findChildren<QToolButton*>())
                if (b->isVisible() && (b->focusPolicy() & Qt::TabFocus)) ++focusableButtons;
            whenModal([&](QWidget* print) {
                printAsked = qobject_cast<QPrintDialog*>(print) != nullptr;
                QTest::keyClick(print, Qt::Key_Escape);
            });
            QTest::keyClick(preview, Qt::Key_P, Qt::ControlModifier);
            settle();
            whenModal([](QWidget* saved) { QTest::keyClick(saved, Qt::Key_Return); });
            QTest::keyClick(preview, Qt::Key_S, Qt::ControlModifier);
            settle();
            QTest::keyClick(preview, Qt::Key_Escape);
        });
    });
    alt('p');
    settle();
    EXPECT_TRUE(printAsked) << "Ctrl+P opens the print dialog";
    EXPECT_GE(focusableButtons, 5);
    EXPECT_TRUE(QFileInfo(pdf).size() > 1000) << "Ctrl+S wrote the report";
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

// Tool windows take the keyboard when they open and close with Escape.
TEST_F(KeyboardReach, IndexFilesOpensWithTheKeyboardAndEscapeClosesIt) {
    makeCallsFolder(dir_.str());
    app::openIndexWindow(&frame_, dir_.str() + "/");
    QWidget* index = nullptr;
    for (int i = 0; i < 200 && !index; ++i) {
        QTest::qWait(5);
        if (QApplication::activeWindow() && QApplication::activeWindow() != &frame_)
            index = QApplication::activeWindow();
    }
    ASSERT_NE(index, nullptr) << "Index Files did not take the keyboard";
    EXPECT_EQ(index->windowTitle(), QStringLiteral("Index Files"));
    const QPointer<QWidget> alive(index);
    press(Qt::Key_Escape);
    settle();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible()) << "Escape closes it";
}

}  // namespace
}  // namespace vv::test
