// Every window of the program opened on a demo hotel, offscreen, for the
// tests that walk all of them (names for assistive technology, labels at a
// larger scale). A window opened here is shown and laid out; the dialogs
// are shown without their own event loop, so nothing waits on them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "app/about_box.h"
#include "app/browse_file_window.h"
#include "app/index_window.h"
#include "app/locate_data_dialog.h"
#include "app/program_config_window.h"
#include "app/update_keys_window.h"
#include "calls/add_call_form.h"
#include "calls/call_filter_dialog.h"
#include "calls/sales_calls_window.h"
#include "data/data_folder.h"
#include "data/index_rebuild.h"
#include "data/table_encryption_commands.h"
#include "db/table.h"
#include "exchange/export_calls_window.h"
#include "exchange/import_files_window.h"
#include "shared/field_captions.h"
#include "shared/lookup_dialog.h"
#include "shared/settings.h"
#include "shared/shared_fixture.h"
#include "support/temp_dir.h"
#include "traces/trace_filter.h"
#include "traces/trace_filter_dialog.h"
#include "traces/traces_window.h"
#include "today/today_window.h"
#include "tracking/scorecard_window.h"
#include "tracking/tracking_filter_dialog.h"
#include "tracking/tracking_window.h"

namespace vv::test {

// Pairs a window's name, used in failure messages, with a function that opens it over the given
// main window, MDI area, data folder and services and returns the widget to check.
struct ProgramWindow {
    const char* name;
    std::function<QWidget*(QMainWindow& main, QMdiArea& area, const std::string& folder,
                           const shared::WindowServices& services)>
        open;
};

// The newest visible top-level window besides the main one.
inline QWidget* newestToolWindow(QWidget* main) {
    // Keeps the last match in topLevelWidgets() order, skipping the main window, hidden windows,
    // popups and tooltips; null when nothing else is shown.
    QWidget* found = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != main && top->isVisible() && top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip)
            found = top;
    return found;
}

inline QWidget* shownDialog(QWidget* dialog) {
    // Deleted on close, so closeAll() frees it and a later search for top-level windows does not
    // find it again.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // show() rather than exec(), so the test goes on with the dialog open.
    dialog->show();
    return dialog;
}

inline QWidget* shownChild(QMdiArea& area, QWidget* child) {
    child->setAttribute(Qt::WA_DeleteOnClose);
    // addSubWindow wraps the widget in a QMdiSubWindow, which closeAllSubWindows() then closes.
    area.addSubWindow(child)->show();
    return child;
}

inline const std::vector<ProgramWindow>& everyWindow() {
    using M = QMainWindow;
    using A = QMdiArea;
    using F = std::string;
    using S = shared::WindowServices;
    // Built once on the first call and shared by every test; the lambdas capture nothing.
    static const std::vector<ProgramWindow> windows{
        {"sales-calls", [](M&, A& a, const F&, const S& s) -> QWidget* { return calls::OpenSalesCalls(a, "", s); }},
        {"traces", [](M&, A& a, const F&, const S& s) -> QWidget* { return traces::OpenTraces(a, "", "SALES_ID", s); }},
        {"tracking",
         [](M&, A& a, const F&, const S& s) -> QWidget* {
             tracking::OpenTracking(a, s);
             // OpenTracking returns nothing, so its window is taken from the area's last
             // sub-window, which requires that the opener added one.
             return a.subWindowList().back()->widget();
         }},
        {"quick-call", [](M&, A& a, const F&, const S& s) -> QWidget* { return calls::OpenAddCall(&a, {}, s); }},
        {"call-filter", [](M& m, A&, const F&, const S& s) { return shownDialog(new calls::TCallFilter(s, &m)); }},
        {"trace-filter",
         [](M& m, A&, const F&, const S& s) {
             // The trace filter is given its caption from traces::kTraceFilterCaption.
             return shownDialog(new traces::TTraceFilter(QString::fromLatin1(traces::kTraceFilterCaption), s, &m));
         }},
        {"tracking-filter",
         [](M& m, A&, const F&, const S& s) { return shownDialog(new tracking::TTrackingFilter(s, &m)); }},
        {"lookup",
         [](M& m, A&, const F& folder, const S& s) {
             const shared::LookupRequest request{"account",
                                                 "acct_name",
                                                 "file_code",
                                                 "",
                                                 "Account Lookup",
                                                 {"file_code", "acct_name"},
                                                 {"File Code", "Account Name"}};
             // The lookup opens on the demo folder with the account request above.
             return shownDialog(new shared::TLookup(folder, request, s.ask(), &m));
         }},
        {"browse-file",
         [](M& m, A&, const F& folder, const S& s) {
             // These openers return nothing, so the window is found afterwards among the visible
             // top-level windows.
             app::openBrowseFileWindow(&m, folder, s);
             return newestToolWindow(&m);
         }},
        {"index-files",
         [](M& m, A&, const F& folder, const S&) {
             app::openIndexWindow(&m, folder);
             return newestToolWindow(&m);
         }},
        {"update-keys",
         [](M& m, A&, const F& folder, const S&) {
             app::openUpdateKeysWindow(&m, folder);
             return newestToolWindow(&m);
         }},
        {"configure-program",
         [](M&, A& a, const F&, const S& s) { return shownChild(a, new app::TProgramConfig(shared::settings(), s)); }},
        {"locate-data", [](M& m, A&, const F& folder,
                           const S&) { return shownDialog(new app::TLocateData(shared::settings(), folder, &m)); }},
        {"export", [](M&, A& a, const F&, const S& s) -> QWidget* { return exchange::openExportCalls(a, s); }},
        {"import",
         [](M& m, A&, const F&, const S& s) {
             return shownDialog(new exchange::TImportFiles(shared::settings(), "Import Lookup Files", s, &m));
         }},
        {"account-production",
         [](M&, A& a, const F& folder, const S& s) -> QWidget* {
             // Opened with a callback that ignores what it is given.
             tracking::OpenAccountProduction(a, folder, s, [](const std::string&) {});
             return a.subWindowList().back()->widget();
         }},
        {"about", [](M&, A& a, const F&, const S&) { return shownChild(a, new app::TAboutbox); }},
        {"today", [](M&, A& a, const F& folder, const S& s) -> QWidget* { return today::OpenToday(a, folder, s); }},
    };
    return windows;
}

// A main window with its MDI area over a demo hotel as the admin tool makes
// it (filled, encrypted, indexed), the settings pointing at it, every box
// and error recorded instead of shown.
class EveryWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so TearDown can put back the settings that other tests see.
        previous_ = shared::settings();
        // The trailing slash matters because names are appended straight to the folder.
        folder_ = dir_.str() + "/";
        data::createDataFolder(folder_, {});
        data::fillDemoData(folder_, db::Date::today(), {});
        // Demo data is filled first and then encrypted and indexed, so every window reads
        // encrypted, indexed tables.
        data::encryptTables(folder_);
        data::indexNewDataFolder(folder_, {});
        shared::settings().DataFolder = folder_;
        shared::settings().LettersFolder = folder_;
        shared::settings().SalesId = "XXX";
        // Owned by main_ once it becomes the central widget.
        area_ = new QMdiArea;
        main_.setCentralWidget(area_);
        main_.resize(1280, 1000);
        main_.show();
        // The main window must be exposed before children are opened over it, or their own
        // exposure checks could fail.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_));
    }

    void TearDown() override {
        // Windows are closed before the settings are restored, so while closing they still see the
        // test's folder.
        closeAll();
        shared::settings() = previous_;
    }

    // Opens `w`, shown and laid out; null (with a failure) when it did not open.
    QWidget* open(const ProgramWindow& w) {
        // A QPointer becomes null if the window is deleted while events run, for example when it
        // closes itself on an error, so the null check catches that.
        QPointer<QWidget> window = w.open(main_, *area_, folder_, recorded_.services());
        QCoreApplication::processEvents();
        // Only top-level windows are waited on; an MDI child is shown inside main_, which is
        // already exposed.
        if (window && window->isWindow()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(window.isNull()) << w.name << " did not open; errors: "
                                      << (recorded_.errors.empty() ? "" : recorded_.errors.back().toStdString());
        return window;
    }

    void closeAll() {
        area_->closeAllSubWindows();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &main_ && w->isVisible()) w->close();
        // Deferred deletions, such as those from WA_DeleteOnClose, run now, so no window from this
        // test survives into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    TempDir dir_;
    std::string folder_;
    RecordedInteraction recorded_;
    // Members are destroyed in reverse order, so main_ and its area go before recorded_ and dir_.
    QMainWindow main_;
    QMdiArea* area_ = nullptr;

private:
    shared::Settings previous_;
};

}  // namespace vv::test
