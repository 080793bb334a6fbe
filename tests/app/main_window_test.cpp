/*
 * Checks the start-up of the TMain main window, its menu and how each command opens its window.
 * The fixture builds a program folder, a data folder holding SYSTEM.DBF, LOCINFO.DBF and
 * ACCOUNT.DBF, and a work folder. SetUp clears the process-wide settings and window openers and
 * records error boxes; TearDown restores the openers and the presenter. start() shows a window and
 * blocks until startupFinished reports whether start-up succeeded. Tests that want a working
 * start-up write SYSPATH.DBF first. The others let TLocateData ask for the folder, answering it
 * with whenModal handlers registered before start().
 */
#include "app/main_window.h"

#include <filesystem>
#include <fstream>

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/locate_data_dialog.h"
#include "app/program_config_window.h"
#include "data/system_tables.h"
#include "db/error.h"
#include "shared/error_box.h"
#include "shared/settings.h"
#include "shared/shared_fixture.h"
#include "support/temp_dir.h"
#include "support_qt/modal_helper.h"
#include "support_qt/system_tables_fixture.h"

namespace vv::app {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
    // LOCINFO.DBF holds one location, H01 "Harbour Hotel", which start-up copies into the
    // settings. No SYSPATH.DBF is made here.
    MainWindowTest()
        : program_(root_.str() + "/program/"), data_(root_.str() + "/data/"), work_(root_.str() + "/work/") {
        std::filesystem::create_directories(program_);
        std::filesystem::create_directories(work_);
        test::makeTable(data_, "SYSTEM.DBF", {{"BACKUPTO", "A"}, {"USER_FLD1", "Industry"}});
        test::makeTable(data_, "LOCINFO.DBF", {{"LOCCODE", "H01"}, {"LOCNAM", "Harbour Hotel"}});
        std::ofstream(data_ + "ACCOUNT.DBF") << "";
    }

    // TMain reads shared::settings() and windowOpeners(), both process-wide, so each test starts
    // them empty. The real openers are saved so TearDown can restore them after a test has plugged
    // in its own.
    void SetUp() override {
        shared::settings() = shared::Settings{};
        savedOpeners_ = windowOpeners();
        windowOpeners() = WindowOpeners{};
        previous_ = shared::setErrorPresenter([this](QWidget*, const shared::ErrorReport& r) { errors_.push_back(r); });
    }
    void TearDown() override {
        shared::setErrorPresenter(previous_);
        windowOpeners() = savedOpeners_;
    }

    // Writes the SYSPATH.DBF record that points start-up at data_. The letters folder given with
    // it is never checked.
    void pointSysPathAtData() { data::writeSysPath(program_, data_, data_ + "letters/"); }

    // Shows a main window and waits until its start-up has run; `complete` tells how it ended.
    std::unique_ptr<TMain> start(bool* complete = nullptr) {
        // Windows opened from the menu receive these services, so their questions go to ui_.
        shared::WindowServices services = shared::WindowServices::standard();
        services.interaction = &ui_;
        auto window = std::make_unique<TMain>(shared::StartupPlaces{work_, program_}, std::move(services));
        // The spy is connected before show() so the start-up signal cannot be missed. Its first
        // argument tells whether start-up completed.
        QSignalSpy finished(window.get(), &TMain::startupFinished);
        window->resize(1000, 700);
        window->show();
        // wait() returns false after 10 seconds without the signal. `complete` is then left as the
        // caller set it.
        EXPECT_TRUE(finished.wait(10000));
        if (complete && !finished.isEmpty()) *complete = finished.first().first().toBool();
        return window;
    }

    static QStringList windowTitles(TMain& window) {
        QStringList titles;
        // Titles of the MDI children's widgets, in the MDI area's list order. Tests count titles
        // to see how many windows of a kind are open.
        for (QMdiSubWindow* sub : window.mdiArea()->subWindowList()) titles << sub->widget()->windowTitle();
        return titles;
    }

    static QAction* action(TMain& window, const char* name) {
        return window.findChild<QAction*>(QString::fromLatin1(name));
    }

    test::TempDir root_;
    std::string program_, data_, work_;
    std::vector<shared::ErrorReport> errors_;
    shared::ErrorPresenter previous_;
    WindowOpeners savedOpeners_;
    test::RecordingInteraction ui_;  // what the main window hands the windows it opens
};

// Runs start-up twice, without and then with an OMVI file in the work folder. That file selects
// the "OMVI LITE" title. Settings are reset between runs so the second run loads them afresh.
TEST_F(MainWindowTest, StartUpBrandsLoadsTheSettingsAndShowsTheAboutBox) {
    pointSysPathAtData();
    for (bool marker : {false, true}) {
        if (marker) std::ofstream(work_ + "OMVI") << "";
        shared::settings() = shared::Settings{};
        bool complete = false;
        auto window = start(&complete);
        EXPECT_TRUE(complete);
        EXPECT_EQ(window->windowTitle(), marker ? QStringLiteral("OMVI LITE") : QStringLiteral("VEK LITE"));
        EXPECT_EQ(shared::settings().LocName, "Harbour Hotel");
        EXPECT_EQ(shared::settings().DataFolder, data_);
        EXPECT_EQ(windowTitles(*window), QStringList{QStringLiteral("About")});
        EXPECT_TRUE(window->mdiArea()->subWindowList().first()->isVisible());
    }
    EXPECT_TRUE(errors_.empty());
}

TEST_F(MainWindowTest, MenuHasItsCaptionsInOrderWithTwoHiddenItemsAndNoShortcuts) {
    pointSysPathAtData();
    auto window = start();
    struct Item {
        const char* name;
        const char* caption;
        bool visible;
    };
    const std::vector<std::pair<const char*, std::vector<Item>>> expected = {
        {"Daily Tracking", {{"AddEdit2", "Add/Edit", true}, {"AccountProduction1", "Account Production", true}}},
        {"Sales Calls", {{"AddEditCalls1", "Add/Edit Calls", true}}},
        {"Traces", {{"AddEdit1", "Add/Edit Traces", true}}},
        {"Utilities",
         {{"About1", "About", true},
          {"IndexFiles1", "Index Files", true},
          {"ConfigureProgram1", "Configure Program", true},
          {"ExportCalls1", "Export Calls/Traces", true},
          {"EncryptTables1", "Encrypt Tables", false},
          {"DecryptTables1", "Decrypt Tables", false},
          {"ImportLookupFiles1", "Import Lookup Files", true},
          {"UndoLastImport1", "Undo Last Import", true},
          {"ExchangeJournal1", "Exchange Journal", true},
          {"BrowseFile1", "Browse File", true},
          {"UpdateKeys1", "Update Keys", true}}},
        {"Quit", {{"QuitProgram1", "Quit Program", true}}},
    };
    // The captions carry accelerators; the Window and Help menus follow the program's own.
    const QList<QAction*> menus = window->menuBar()->actions();
    // The two extra menus are Window and Help, which come after the program's own menus.
    ASSERT_EQ(menus.size(), static_cast<int>(expected.size()) + 2);
    EXPECT_EQ(menus[menus.size() - 2]->text(), QStringLiteral("&Window"));
    EXPECT_EQ(menus.back()->text(), QStringLiteral("&Help"));
    const QList<QAction*> help = menus.back()->menu()->actions();
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help[0]->text(), QStringLiteral("&User Guide"));
    EXPECT_EQ(help[0]->shortcut(), QKeySequence(Qt::Key_F1));
    for (std::size_t m = 0; m < expected.size(); ++m) {
        // Ampersands are stripped, so the captions are compared without checking where their
        // accelerators sit.
        EXPECT_EQ(QString(menus[m]->text()).remove(QLatin1Char('&')), QString::fromLatin1(expected[m].first));
        const QList<QAction*> items = menus[m]->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<int>(expected[m].second.size())) << expected[m].first;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item& e = expected[m].second[static_cast<std::size_t>(i)];
            EXPECT_EQ(QString(items[i]->text()).remove(QLatin1Char('&')), QString::fromLatin1(e.caption));
            EXPECT_EQ(items[i]->objectName(), QString::fromLatin1(e.name));
            // Encrypt Tables and Decrypt Tables exist but are hidden. The next test still triggers
            // them through their actions.
            EXPECT_EQ(items[i]->isVisible(), e.visible) << e.name;
            EXPECT_TRUE(items[i]->shortcut().isEmpty()) << e.name;
        }
    }
}

// Two triggers of a command give two windows of that title, except About, which stays single. The
// start-up About box is closed first, and processEvents lets those closes finish before titles are
// counted.
TEST_F(MainWindowTest, EachCommandOpensANewWindowEveryTime) {
    pointSysPathAtData();
    auto window = start();
    window->mdiArea()->closeAllSubWindows();
    QCoreApplication::processEvents();
    const std::vector<std::pair<const char*, QString>> commands = {
        {"AddEdit2", "Daily Tracking"},
        {"AddEditCalls1", "Sales Calls"},
        {"AddEdit1", "Traces"},
        {"IndexFiles1", "Index Files"},
        {"ConfigureProgram1", "ProgramConfig"},
        {"ExportCalls1", "Export Calls/Traces"},
        {"EncryptTables1", "Encrypt Tables"},
        {"DecryptTables1", "Decrypt Tables"},
        {"ImportLookupFiles1", "Import Lookup Files"},
        {"BrowseFile1", "Browse File"},
        {"UpdateKeys1", "Update Keys"},
    };
    for (const auto& [name, title] : commands) {
        action(*window, name)->trigger();
        action(*window, name)->trigger();
        // Windows from earlier commands stay open, so only this command's title is counted.
        EXPECT_EQ(windowTitles(*window).count(title), 2) << name;
    }
    // The About box is one: asked for again, it comes forward.
    action(*window, "About1")->trigger();
    action(*window, "About1")->trigger();
    EXPECT_EQ(windowTitles(*window).count(QStringLiteral("About")), 1);
    EXPECT_EQ(window->mdiArea()->activeSubWindow()->widget()->windowTitle(), QStringLiteral("About"));
    // The second Configure Program window finds the location record held by
    // the first, which is still editing it.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(errors_[0].details.contains(QStringLiteral("LOCINFO.DBF is locked")))
        << errors_[0].details.toStdString();
}

// Plugged-in openers are called with the main window's context and the arguments each menu item
// passes. A db::Error thrown by an opener is caught and reported naming the menu item, and the
// window keeps working.
TEST_F(MainWindowTest, PluggedInWindowsAreOpenedWithTheMenusArguments) {
    pointSysPathAtData();
    std::vector<std::string> calls;
    windowOpeners().salesCalls = [&](const WindowContext& c, const std::string& filter) {
        EXPECT_NE(c.mdiArea, nullptr);
        // The context's services must be the ones handed to this main window, so ask() returns
        // ui_.
        EXPECT_EQ(&c.services.ask(), &ui_) << "the main window's own services";
        calls.push_back("calls " + filter);
    };
    windowOpeners().traces = [&](const WindowContext&, const std::string& value, const std::string& mode) {
        calls.push_back("traces '" + value + "' " + mode);
    };
    windowOpeners().importLookupFiles = [&](const WindowContext&, const std::string& mode) {
        calls.push_back("import " + mode);
    };
    windowOpeners().tracking = [&](const WindowContext&) {
        calls.push_back("tracking");
        // Thrown on purpose, to show that an opener's failure reaches the error box instead of
        // ending the program.
        throw db::Error(db::ErrorKind::FileNotFound, "Table SALES.DBF: not found");
    };
    auto window = start();
    for (const char* name : {"AddEditCalls1", "AddEditCalls1", "AddEdit1", "ImportLookupFiles1", "AddEdit2"})
        action(*window, name)->trigger();
    // Opening Sales Calls twice calls its opener twice. Traces gets an empty value and SALES_ID,
    // and Import Lookup Files gets "Restore Files".
    const std::vector<std::string> expected = {"calls File_Code = ''", "calls File_Code = ''", "traces '' SALES_ID",
                                               "import Restore Files", "tracking"};
    EXPECT_EQ(calls, expected);
    // The failing opener ended in the error box and the program goes on.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(errors_[0].details.contains(QStringLiteral("AddEdit2")));
    action(*window, "About1")->trigger();
    // The failing command did not disturb the start-up About box, which is brought forward instead
    // of a second one being opened.
    EXPECT_EQ(windowTitles(*window).count(QStringLiteral("About")), 1) << "the About box of start-up comes forward";
}

// With no SYSPATH.DBF, start-up shows TLocateData, and the handler types data_ and presses OK.
// Start-up then goes on to record the folder and load the location from LOCINFO.DBF.
TEST_F(MainWindowTest, WithoutSysPathLocateDataAsksAndStartUpGoesOn) {
    test::whenModal<TLocateData>([&](TLocateData* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QString::fromStdString(data_));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
    });
    bool complete = false;
    auto window = start(&complete);
    EXPECT_TRUE(complete);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(test::firstRecordField(program_, "SYSPATH.DBF", "PROG_PATH"), data_);
    EXPECT_EQ(shared::settings().DataFolder, data_);
    EXPECT_EQ(shared::settings().LocCode, "H01");
    EXPECT_EQ(windowTitles(*window), QStringList{QStringLiteral("About")});
}

TEST_F(MainWindowTest, CancelledLocateDataEndsInTheErrorBoxWithTheMenuStillUsable) {
    int dialogs = 0;
    // The first call registers the handler again before rejecting, so the second TLocateData
    // dialog is rejected too. `dialogs` ends at 2, showing that start-up asks twice before giving
    // up.
    std::function<void(TLocateData*)> cancel = [&](TLocateData* dialog) {
        ++dialogs;
        if (dialogs == 1) test::whenModal<TLocateData>(cancel);
        dialog->reject();
    };
    test::whenModal<TLocateData>(cancel);
    // Starts true, so the check below proves start-up reported failure rather than leaving the
    // flag alone.
    bool complete = true;
    auto window = start(&complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(errors_.size(), 1u);
    // The dialog left an empty SYSPATH.DBF behind, so the data folder is empty.
    EXPECT_TRUE(errors_[0].text.contains(QStringLiteral("SYSTEM.DBF"))) << errors_[0].text.toStdString();
    EXPECT_EQ(shared::settings().DataFolder, "");
    // After the failed start-up no About box is shown and the default title stays. About can still
    // be opened from the menu.
    EXPECT_TRUE(windowTitles(*window).isEmpty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VEK LITE"));
    action(*window, "About1")->trigger();
    EXPECT_EQ(windowTitles(*window), QStringList{QStringLiteral("About")});
}

// Configure Program saves a changed location name to the settings and to LOCINFO.DBF. Its window
// then leaves the MDI area, and the test polls for that rather than checking at once.
TEST_F(MainWindowTest, ConfigureProgramFromTheMenuSavesTheLocation) {
    pointSysPathAtData();
    auto window = start();
    action(*window, "ConfigureProgram1")->trigger();
    auto* config = window->findChild<TProgramConfig*>();
    ASSERT_NE(config, nullptr);
    QLineEdit* name = config->editFor(ConfigField::LocName);
    // Selecting the whole text first makes the typed name replace the old one instead of being
    // added to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Harbour Inn"));
    QTest::mouseClick(config->findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(shared::settings().LocName, "Harbour Inn");
    EXPECT_EQ(test::firstRecordField(data_, "LOCINFO.DBF", "LOCNAM"), "Harbour Inn");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !windowTitles(*window).contains(QStringLiteral("ProgramConfig")); }));
}

}  // namespace
}  // namespace vv::app
