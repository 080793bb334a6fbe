// Today as the salesperson meets it: the program opens on it, the
// salesperson is picked from its drop-down and remembered, F9 completes the
// highlighted trace and logs the call as in Traces, the list follows what
// the other windows stored, and Enter opens a trace in Traces.
#include <filesystem>

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>

#include "app/main_window.h"
#include "app/program_windows.h"
#include "app/window_openers.h"
#include "calls/add_call_form.h"
#include "data/login_name.h"
#include "data/system_tables.h"
#include "input/input_fixture.h"
#include "input/program_input.h"
#include "shared/program_preferences.h"
#include "today/today_window.h"
#include "traces/next_trace_dialog.h"
#include "traces/traces_fixture.h"
#include "traces/traces_window.h"
#include "tracking/scorecard_fixture.h"
#include "tracking/production_chart_view.h"

namespace vv::today {
namespace {

class TodayInput : public test::ProgramInput {
public:
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }
    calls::TAddCall* quickCallForm() const {
        for (QMdiSubWindow* sub : area_->subWindowList())
            if (auto* form = qobject_cast<calls::TAddCall*>(sub->widget())) return form;
        return nullptr;
    }
};

TEST_F(TodayInput, TheProgramOpensOnTodayInFrontOfTheAboutBox) {
    std::unique_ptr<app::TMain> main = startProgram();
    ASSERT_NE(main, nullptr);

    QMdiSubWindow* active = main->mdiArea()->activeSubWindow();
    ASSERT_NE(active, nullptr);
    auto* today = qobject_cast<TodayWindow*>(active->widget());
    ASSERT_NE(today, nullptr) << "the program opens on Today";
    ASSERT_TRUE(waitFor([&] { return today->paceShown(); }));
    EXPECT_GT(today->dueList()->rowCount(), 0) << "the demo hotel has work due";
    const QRect shown = active->geometry();
    EXPECT_TRUE(main->mdiArea()->viewport()->rect().contains(shown)) << "nothing cut off";
    picture(main.get(), QStringLiteral("today"));

    // The chart's context menu saves it as a PNG picture.
    const QString png = QString::fromStdString(dir_.file("chart.png"));
    saveFilesAs(png);
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        QTest::keyClick(menu, Qt::Key_A);
    });
    poll->start();
    // Through the window, as the desktop delivers a click: a context menu comes of it.
    QTest::mouseClick(main->windowHandle(), Qt::RightButton, {},
                      today->chart()->mapTo(main.get(), today->chart()->rect().center()));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(png); }));
    EXPECT_EQ(QImage(png).size(), QSize(1600, 700));
    saveFilesAs({});

    // Ctrl+D from another window brings the one Today forward.
    press(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return main->mdiArea()->subWindowList().size() == 1; }));
    press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return main->mdiArea()->subWindowList().size() == 2; }));
    press(Qt::Key_D, Qt::ControlModifier);
    settle();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
    EXPECT_NE(qobject_cast<TodayWindow*>(main->mdiArea()->activeSubWindow()->widget()), nullptr);
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

TEST_F(TodayInput, F9CompletesTheTraceAndTheListFollowsWhatWasStored) {
    test::makeTracesFolder(dir_.str());
    shared::settings().ProgramFolder = dir_.str() + "/";
    TodayWindow* today = OpenToday(*area_, dir_.str() + "/", programServices());
    activate(today);
    ASSERT_TRUE(waitFor([&] { return today->paceShown(); }));
    QTableWidget* due = today->dueList();
    ASSERT_EQ(due->rowCount(), 2) << "the two open traces of ACME, both overdue";

    // The salesperson by the keyboard, remembered for this user.
    alt('l');
    auto* salesperson = today->findChild<QComboBox*>(QStringLiteral("SalespersonChoice"));
    ASSERT_EQ(QApplication::focusWidget(), salesperson);
    const int abc = salesperson->findData(QStringLiteral("ABC"));
    ASSERT_GT(abc, 0);
    for (int i = salesperson->currentIndex(); i < abc; ++i) press(Qt::Key_Down);
    EXPECT_EQ(salesperson->currentText(), QStringLiteral("ABC"));
    EXPECT_EQ(shared::storedTodaySalesperson(shared::settings().ProgramFolder, data::loginName()), "ABC");
    ASSERT_EQ(due->rowCount(), 2);
    const uint32_t first = today->due()[0].recno, second = today->due()[1].recno;

    alt('d');
    ASSERT_EQ(QApplication::focusWidget(), due);
    const std::size_t tracesBefore = records("TRACES.DBF").size();
    press(Qt::Key_F9);
    ASSERT_TRUE(waitFor([&] { return quickCallForm() != nullptr; })) << "F9 opens the quick call form";
    calls::TAddCall* form = quickCallForm();
    ASSERT_TRUE(
        waitFor([&] { return QApplication::focusWidget() == static_cast<QWidget*>(form->callType()->edit()); }));
    EXPECT_EQ(records("TRACES.DBF")[first - 1].at("STATUS"), "C");
    whenModal([](QWidget* dialog) {
        ASSERT_NE(qobject_cast<traces::NextTraceDialog*>(dialog), nullptr);
        QTest::keyClick(dialog, Qt::Key_W, Qt::AltModifier);  // in a week: not due today
    });
    type(QStringLiteral("TEL"));
    ASSERT_TRUE(tabTo(form->okButton()));
    press(Qt::Key_Return);
    settle();
    ASSERT_TRUE(waitFor([&] { return records("TRACES.DBF").size() == tracesBefore + 1; }));

    // Today read the tables again when the Traces window stored them.
    ASSERT_TRUE(waitFor([&] { return due->rowCount() == 1; })) << "the completed trace left the list";
    EXPECT_EQ(today->due()[0].recno, second);

    // Enter opens the trace in Traces, highlighted.
    activate(today);
    ASSERT_TRUE(focusOn(due));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] {
        auto* traces = qobject_cast<traces::TTraces*>(area_->activeSubWindow()->widget());
        return traces && traces->currentRecno() == second;
    }));
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

// With nothing due, F9 and the buttons say so and open nothing.
TEST_F(TodayInput, NothingDueOpensNothing) {
    test::makeCallsFolder(dir_.str());
    TodayWindow* today = OpenToday(*area_, dir_.str() + "/", programServices());
    activate(today);
    ASSERT_TRUE(waitFor([&] { return today->paceShown(); }));
    ASSERT_EQ(today->dueList()->rowCount(), 0);
    EXPECT_FALSE(today->findChild<QPushButton*>(QStringLiteral("DoneNextButton"))->isEnabled());
    answer(Qt::Key_Return);
    alt('d');
    press(Qt::Key_F9);
    settle();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], QStringLiteral("No trace is due: there is none to open."));
    EXPECT_EQ(area_->subWindowList().size(), 1);
}

// Tracking records another copy of the program stores reach Today's pace
// and chart without a key pressed.
TEST_F(TodayInput, ThePaceFollowsTrackingStoredElsewhere) {
    test::makeScorecardHotel(dir_.str());
    shared::WindowServices services = programServices();
    services.today = [] { return db::Date::fromYmd(2028, 2, 29); };
    TodayWindow* today = OpenToday(*area_, dir_.str() + "/", services);
    activate(today);
    ASSERT_TRUE(waitFor([&] { return today->paceShown(); }));
    EXPECT_EQ(tracking::chartSummary(today->chart()->chart()),
              QStringLiteral("2028 to date 49 room nights, 2027 same weeks 67."));
    {
        auto tracking = db::Table::open(dir_.str(), "SALES.DBF");
        tracking->append();
        tracking->setDate("DATE", db::Date::fromYmd(2028, 2, 29));
        tracking->setText("CORP_NO", "C2");
        tracking->setInt("ROOMS", 6);
        tracking->post();
    }
    ASSERT_TRUE(waitFor([&] {
        return tracking::chartSummary(today->chart()->chart()) ==
               QStringLiteral("2028 to date 55 room nights, 2027 same weeks 67.");
    })) << tracking::chartSummary(today->chart()->chart()).toStdString();
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

// Left open past midnight, the next store anywhere brings in the new day's
// work: the trace of 07/20/24 is due once the clock reaches 07/21/24.
TEST_F(TodayInput, AStoreAfterMidnightShowsTheNewDaysWork) {
    test::makeTracesFolder(dir_.str());
    db::Date day = db::Date::fromYmd(2024, 7, 12);
    shared::WindowServices services = programServices();
    services.today = [&day] { return day; };
    TodayWindow* today = OpenToday(*area_, dir_.str() + "/", services);
    activate(today);
    ASSERT_TRUE(waitFor([&] { return today->paceShown(); }));
    ASSERT_EQ(today->dueList()->rowCount(), 1);

    day = db::Date::fromYmd(2024, 7, 21);
    {
        auto traces = db::Table::open(dir_.str(), "TRACES.DBF");
        traces->append();
        traces->setText("FILE_CODE", "BOLT");
        traces->setText("STATUS", "C");
        traces->post();
    }
    ASSERT_TRUE(waitFor([&] { return today->dueList()->rowCount() == 2; }));
    EXPECT_TRUE(today->findChild<QLabel*>(QStringLiteral("DateLabel"))->text().endsWith(QStringLiteral("07/21/24")));
}

}  // namespace
}  // namespace vv::today
