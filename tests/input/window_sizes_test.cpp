// Every window opens readable at its default size on the screen the suite
// runs on (1280x1024, 1024x768, 200 %): it fits, no label is cut, every
// grid column is as wide as its caption. With VV_SCREENSHOT_DIR set, a picture of each window at its
// default size is saved there to be looked at.
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "app/browse_file_window.h"
#include "app/index_window.h"
#include "app/update_keys_window.h"
#include "calls/add_call_form.h"
#include "calls/call_filter_dialog.h"
#include "calls/sales_calls_window.h"
#include "data/data_folder.h"
#include "exchange/export_calls_window.h"
#include "input/input_fixture.h"
#include "shared/record_window.h"
#include "today/today_window.h"
#include "traces/trace_filter_dialog.h"
#include "traces/traces_window.h"
#include "tracking/scorecard_window.h"
#include "tracking/tracking_filter_dialog.h"
#include "tracking/tracking_window.h"

namespace vv::app {
namespace {

// The fixture builds a demo data folder for every test, and each test opens its windows over that
// folder and hands each one to readable.
class WindowSizes : public test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The demo folder goes into the settings' DataFolder, which the openers below read, so it
        // is only built when the input fixture has not skipped the test.
        if (IsSkipped()) return;
        test::makeDemoFolder(shared::settings().DataFolder);
    }

    // Checks one window at its default size.
    static void readable(QWidget* window, const QString& name) {
        SCOPED_TRACE(name.toStdString());
        // A dialog just shown gets its final layout once it is on screen.
        if (window->isWindow()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        QCoreApplication::processEvents();
        // For an MDI child the size checked is that of its subwindow frame, so the title bar and
        // borders count against the screen; a top-level window is measured itself.
        QWidget* frame = window->parentWidget() && !window->isWindow() ? window->parentWidget() : window;
        // Within the screen it is shown on (1280x1024, 1024x768, or either at 200 %).
        const QRect screen = window->screen()->availableGeometry();
        EXPECT_LE(frame->width(), screen.width());
        EXPECT_LE(frame->height(), screen.height());
        for (QLabel* label : window->findChildren<QLabel*>()) {
            // Hidden, empty and word-wrapping labels are skipped, since a wrapping label may
            // legitimately be narrower than its one-line size hint.
            if (!label->isVisibleTo(window) || label->text().isEmpty() || label->wordWrap()) continue;
            if (label->textFormat() == Qt::RichText || label->pixmap().isNull() == false) continue;
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << "cut: " << label->text().toStdString();
        }
        for (QTableView* grid : window->findChildren<QTableView*>()) {
            if (!grid->isVisibleTo(window) || !grid->model()) continue;
            QHeaderView* header = grid->horizontalHeader();
            for (int c = 0; c < header->count(); ++c) {
                if (header->isSectionHidden(c)) continue;
                const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
                // The section's size hint is the width its caption asks for, so a narrower section
                // means the caption is cut.
                EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c))
                    << "column cut: " << caption.toStdString();
            }
            // Columns sized to what they show: the calls' and tracking lists
            // show every column on a 1280 screen without scrolling sideways
            // (the traces list, with its completion columns, scrolls to those).
            if (screen.width() >= 1280 && qobject_cast<shared::RecordWindow*>(window) &&
                !window->inherits("vv::traces::TTraces")) {
                // Sums the visible section widths; for example, sections of 300, 400 and 500 give
                // 1200, which must fit in the viewport or the last columns need sideways
                // scrolling.
                int columns = 0;
                for (int c = 0; c < header->count(); ++c)
                    if (!header->isSectionHidden(c)) columns += header->sectionSize(c);
                EXPECT_LE(columns, grid->viewport()->width()) << "columns hidden to the right";
            }
            EXPECT_TRUE(header->sectionsMovable()) << "the user moves columns";
            // Only the first section's resize mode is checked.
            EXPECT_NE(header->sectionResizeMode(0), QHeaderView::Fixed) << "the user resizes columns";
        }
        // The picture is taken after the checks, so it shows the layout they ran on.
        picture(window, name);
    }
};

TEST_F(WindowSizes, RecordWindowsAndFormsOpenReadable) {
    struct Window {
        const char* name;
        // Returns the widget to check; the tracking and account-production openers return nothing,
        // so their window is taken as the newest subwindow's widget.
        std::function<QWidget*(QMdiArea&)> open;
    };
    const std::vector<Window> windows{
        {"sales-calls", [this](QMdiArea& a) -> QWidget* { return calls::OpenSalesCalls(a, "", programServices()); }},
        {"traces",
         [this](QMdiArea& a) -> QWidget* { return traces::OpenTraces(a, "", "SALES_ID", programServices()); }},
        {"tracking",
         [this](QMdiArea& a) -> QWidget* {
             tracking::OpenTracking(a, programServices());
             return a.subWindowList().back()->widget();
         }},
        {"quick-call", [this](QMdiArea& a) -> QWidget* { return calls::OpenAddCall(&a, {}, programServices()); }},
        {"export", [this](QMdiArea& a) -> QWidget* { return exchange::openExportCalls(a, programServices()); }},
        {"today",
         [this](QMdiArea& a) -> QWidget* {
             auto* today = today::OpenToday(a, shared::settings().DataFolder, programServices());
             // The today window is checked only once paceShown is true, waiting at most 10000 ms.
             EXPECT_TRUE(QTest::qWaitFor([today] { return today->paceShown(); }, 10000));
             return today;
         }},
        {"account-production",
         [this](QMdiArea& a) -> QWidget* {
             tracking::OpenAccountProduction(a, shared::settings().DataFolder, programServices(),
                                             [](const std::string&) {});
             return a.subWindowList().back()->widget();
         }},
    };
    for (const Window& w : windows) {
        // A QPointer becomes null if the window closes itself while events settle, so the
        // assertion below reports it instead of using a dangling pointer.
        QPointer<QWidget> window = w.open(*area_);
        settle();
        ASSERT_FALSE(window.isNull()) << w.name << " closed; boxes: "
                                      << (unexpectedBoxes().empty() ? "" : unexpectedBoxes().back().toStdString());
        readable(window, QString::fromLatin1(w.name));
        // The details page too, where there is one.
        if (auto* record = qobject_cast<shared::RecordWindow*>(window)) {
            // Page 1 is the details page, checked under its own name.
            record->pages()->setCurrentIndex(1);
            readable(window, QString::fromLatin1(w.name) + QStringLiteral("-details"));
        }
        // Closing every subwindow lets the next window open alone in the area.
        area_->closeAllSubWindows();
        settle();
    }
}

TEST_F(WindowSizes, FilterDialogsOpenReadable) {
    struct Dialog {
        const char* name;
        // Running a filter dialog blocks until the dialog is dismissed.
        std::function<void(QWidget*)> run;
    };
    const std::vector<Dialog> dialogs{
        {"call-filter", [this](QWidget* p) { calls::RunCallFilter({}, programServices(), p); }},
        {"trace-filter",
         [this](QWidget* p) {
             traces::RunTraceFilter(QString::fromLatin1(traces::kTraceFilterCaption), {}, programServices(), p);
         }},
        {"tracking-filter",
         [this](QWidget* p) { tracking::RunTrackingFilter(QStringLiteral("Tracking"), programServices(), p); }},
    };
    for (const Dialog& d : dialogs) {
        // The handler is set before run, checks the modal dialog once it appears and closes it
        // with Escape so that run returns.
        whenModal([name = QString::fromLatin1(d.name)](QWidget* dialog) {
            readable(dialog, name);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        d.run(&frame_);
        settle();
    }
}

TEST_F(WindowSizes, ToolWindowsOpenReadableOverTheMainWindow) {
    struct Tool {
        const char* name;
        std::function<void()> open;
    };
    const std::string folder = shared::settings().DataFolder;
    const std::vector<Tool> tools{
        {"browse-file", [&] { openBrowseFileWindow(&frame_, folder, programServices()); }},
        {"index-files", [&] { openIndexWindow(&frame_, folder); }},
        {"update-keys", [&] { openUpdateKeysWindow(&frame_, folder); }},
    };
    for (const Tool& t : tools) {
        t.open();
        QWidget* window = nullptr;
        // Takes a visible top-level widget other than the main window and popups; if several
        // qualify, the last one listed wins.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &frame_ && top->isVisible() && top->windowType() != Qt::Popup) window = top;
        ASSERT_NE(window, nullptr) << t.name;
        EXPECT_EQ(window->parentWidget(), &frame_) << "stays over the main window";
        readable(window, QString::fromLatin1(t.name));
        // Each tool window is closed and events are settled before the next one opens.
        window->close();
        settle();
    }
}

}  // namespace
}  // namespace vv::app
