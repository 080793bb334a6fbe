// The day's follow-ups worked from the keyboard: Done & Next (F9) closes the
// highlighted trace, the quick call form takes the call, one key sets the
// next trace, and the highlight is on the next open trace; Move to Next
// Office Day; address labels of the list; the office days in Configure
// Program. The tables are read back afterwards.
#include <filesystem>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

#include "app/program_config_window.h"
#include "calls/add_call_form.h"
#include "calls/sales_calls_window.h"
#include "data/archive_keys.h"
#include "data/data_folder.h"
#include "data/export_run.h"
#include "data/system_tables.h"
#include "input/input_fixture.h"
#include "shared/account_next_trace.h"
#include "shared/mdi_child.h"
#include "shared/program_preferences.h"
#include "shared/record_grid.h"
#include "traces/follow_up.h"
#include "traces/next_trace_dialog.h"
#include "traces/office_day_move.h"
#include "traces/traces_fixture.h"
#include "traces/traces_window.h"

namespace vv::traces {
namespace {

// Keys of the fixture's traces: 07/10/24 ACME open, 07/15/24 BOLT closed, 07/20/24 ACME open.
const std::string kFirstOpen = "000000000000001";
const std::string kClosed = "000000000000002";
const std::string kSecondOpen = "000000000000003";

std::string shown(db::Date d) { return d.display(); }

class FollowUpInput : public test::InputTest {
public:
    void SetUp() override {
        test::makeTracesFolder(dir_.str());
        InputTest::SetUp();
        if (IsSkipped()) return;
        // The program's own settings file lies in the test's folder.
        shared::settings().ProgramFolder = dir_.str() + "/";
    }

    TTraces* open() {
        TTraces* w = OpenTraces(*area_, "", "SALES_ID", programServices());
        activate(w);
        EXPECT_TRUE(focusOn(w->grid()));
        return w;
    }
    void find(const QString& code, const QString& status) {
        whenModal([code, status](QWidget* dialog) {
            clickInto(dialog->findChildren<QLineEdit*>().front());
            QTest::keyClicks(QApplication::focusWidget(), code);
            clickInto(dialog->findChildren<QLineEdit*>().back());
            QTest::keyClicks(QApplication::focusWidget(), status);
            click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        });
        alt('f');
        settle();
    }
    // A drop-down opened by the next key runs its own event loop: `choose`
    // meets it there, as the user's next key would.
    static void whenPopup(std::function<void(QMenu*)> choose) {
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, choose = std::move(choose)] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            choose(menu);
        });
        poll->start();
    }
    static uint32_t highlighted(TTraces* w) { return w->grid()->tableModel().recnoAt(w->grid()->currentIndex().row()); }
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }
    calls::TAddCall* quickCallForm() const {
        for (QMdiSubWindow* sub : area_->subWindowList())
            if (auto* form = qobject_cast<calls::TAddCall*>(sub->widget())) return form;
        return nullptr;
    }
    QString labelsToPdf();
    std::string nextTraceOf(const std::string& fileCode) {
        for (const auto& account : records("ACCOUNT.DBF"))
            if (account.at("FILE_CODE") == fileCode) return account.at("NEXT_TRACE");
        ADD_FAILURE() << "no account " << fileCode;
        return {};
    }
    static int recnoOf(const std::vector<std::map<std::string, std::string>>& rows, const std::string& key) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].at("KEY") == key) return static_cast<int>(i) + 1;
        return 0;
    }
};

TEST_F(FollowUpInput, DoneAndNextClosesLogsTheCallSetsTheNextTraceAndMovesOn) {
    TTraces* w = open();
    picture(w, QStringLiteral("traces-follow-up"));
    // The toolbar shows every button at the window's size: none behind the overflow arrow.
    auto* overflow = w->mainBar()->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    EXPECT_TRUE(!overflow || !overflow->isVisible()) << "toolbar buttons cut off";
    find(QStringLiteral("ACME"), QStringLiteral("O"));
    ASSERT_EQ(w->grid()->tableModel().rowCount(), 2);
    clickRow(w->grid(), 0);
    ASSERT_EQ(records("TRACES.DBF")[highlighted(w) - 1].at("KEY"), kFirstOpen);
    const std::size_t callsBefore = records("SALECALL.DBF").size();

    press(Qt::Key_F9);
    ASSERT_TRUE(waitFor([&] { return quickCallForm() != nullptr; })) << "F9 opens the quick call form";
    calls::TAddCall* form = quickCallForm();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == form->callType()->edit(); }))
        << "the form waits for the call type";
    EXPECT_EQ(record("TRACES.DBF", kFirstOpen).at("STATUS"), "C") << "done before the call is logged";

    // The next trace: "In a Week" by its letter.
    QString dialogText;
    whenModal([&dialogText](QWidget* dialog) {
        auto* next = qobject_cast<NextTraceDialog*>(dialog);
        ASSERT_NE(next, nullptr) << dialog->windowTitle().toStdString();
        picture(dialog, QStringLiteral("next-trace-dialog"));
        for (QLabel* label : dialog->findChildren<QLabel*>()) dialogText += label->text() + QLatin1Char('|');
        QTest::keyClick(dialog, Qt::Key_W, Qt::AltModifier);
    });
    type(QStringLiteral("TEL"));
    // The salesperson corrects the contact's name and phone in the call.
    for (const auto& [field, text] : {std::pair{"C_LAST", "Doe-Smith"}, std::pair{"C_PHONE", "555-0199"}}) {
        ASSERT_TRUE(clickInto(form->editorOf(field))) << field;
        press(Qt::Key_A, Qt::ControlModifier);
        type(QString::fromLatin1(text));
    }
    ASSERT_TRUE(tabTo(form->okButton()));
    press(Qt::Key_Return);
    settle();
    ASSERT_TRUE(waitFor([&] { return records("TRACES.DBF").size() == 4; })) << "no next trace was written";
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == w->grid(); })) << "the focus is back in the list";
    EXPECT_TRUE(dialogText.contains(QStringLiteral("Jane Doe-Smith, Acme Travel"))) << dialogText.toStdString();

    const db::Date today = db::Date::today();
    // A week on, or the next office day when that one is closed.
    const db::Date inAWeek = *traces::followUpDate(traces::FollowUp::InAWeek, today,
                                                   traces::configuredOfficeDays(shared::settings().ProgramFolder));
    const auto closed = record("TRACES.DBF", kFirstOpen);
    EXPECT_EQ(closed.at("STATUS"), "C");
    EXPECT_EQ(closed.at("COMP_DATE"), shown(today));
    EXPECT_EQ(closed.at("COMP_BY"), "XXX");
    const auto next = records("TRACES.DBF").back();
    EXPECT_EQ(next.at("STATUS"), "O");
    EXPECT_EQ(next.at("TRACE_DATE"), shown(inAWeek));
    EXPECT_EQ(next.at("FILE_CODE"), "ACME");
    EXPECT_EQ(next.at("C_FIRST"), "Jane");
    EXPECT_EQ(next.at("C_LAST"), "Doe-Smith") << "the contact as the call corrected it";
    EXPECT_EQ(next.at("C_PHONE"), "555-0199");
    EXPECT_EQ(next.at("TRACE_CODE"), "FU");
    EXPECT_EQ(next.at("ADD_METH"), "M");
    EXPECT_EQ(next.at("ADDED"), shown(today));
    EXPECT_EQ(next.at("MODIFIED"), shown(today));
    EXPECT_EQ(next.at("KEY").size(), 15u);

    const auto calls = records("SALECALL.DBF");
    ASSERT_EQ(calls.size(), callsBefore + 1);
    EXPECT_EQ(calls.back().at("FILE_CODE"), "ACME");
    EXPECT_EQ(calls.back().at("CALL_TYPE"), "TEL");
    EXPECT_EQ(calls.back().at("C_LAST"), "Doe-Smith");
    EXPECT_EQ(calls.back().at("DATE"), shown(today));

    // The account waits on its earliest open trace: the overdue one of 07/20/24, not the empty date the call left.
    EXPECT_EQ(nextTraceOf("ACME"), "07/20/24");

    // The highlight is on the open trace that followed the done one.
    EXPECT_EQ(highlighted(w), static_cast<uint32_t>(recnoOf(records("TRACES.DBF"), kSecondOpen)));
    EXPECT_EQ(w->grid()->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

// Leaving the quick call form without a call, by its Cancel button or by
// closing its window in the title bar, undoes the F9: the trace is open again and
// highlighted, ready for another try.
TEST_F(FollowUpInput, LeavingTheCallFormWithoutACallReopensTheTrace) {
    const struct {
        const char* how;
        std::function<void(FollowUpInput&, calls::TAddCall*)> leave;
    } ways[] = {
        {"Cancel",
         [](FollowUpInput& t, calls::TAddCall* form) {
             ASSERT_TRUE(t.tabTo(form->cancelButton()));
             t.press(Qt::Key_Return);
         }},
        {"title bar", [](FollowUpInput&, calls::TAddCall* form) { clickTitleBarClose(form); }},
    };
    TTraces* w = open();
    const auto before = record("TRACES.DBF", kFirstOpen);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        clickRow(w->grid(), 0);
        ASSERT_EQ(records("TRACES.DBF")[highlighted(w) - 1].at("KEY"), kFirstOpen);
        press(Qt::Key_F9);
        ASSERT_TRUE(waitFor([&] { return quickCallForm() != nullptr; }));
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == quickCallForm()->callType()->edit(); }));
        ASSERT_EQ(record("TRACES.DBF", kFirstOpen).at("STATUS"), "C");
        way.leave(*this, quickCallForm());
        settle();
        ASSERT_TRUE(waitFor([&] { return quickCallForm() == nullptr; })) << "the form is still open";
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == w->grid(); }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
        ASSERT_TRUE(waitFor([&] { return record("TRACES.DBF", kFirstOpen).at("STATUS") == "O"; }));
        const auto after = record("TRACES.DBF", kFirstOpen);
        for (const char* field : {"COMP_DATE", "COMP_BY", "TRACE_DATE", "C_LAST"})
            EXPECT_EQ(after.at(field), before.at(field)) << field;
        EXPECT_EQ(records("TRACES.DBF").size(), 3u) << "no next trace";
        EXPECT_EQ(records("SALECALL.DBF").size(), 2u) << "no call";
        EXPECT_EQ(highlighted(w), static_cast<uint32_t>(recnoOf(records("TRACES.DBF"), kFirstOpen)));
    }
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

TEST_F(FollowUpInput, OverdueTracesMoveToTheNextOfficeDayStampedForTheExport) {
    shared::storeOfficeDays(shared::settings().ProgramFolder, "Sun Sat;");
    TTraces* w = open();
    clickRow(w->grid(), 1);
    const uint32_t before = highlighted(w);
    whenPopup([](QMenu* menu) { QTest::keyClick(menu, Qt::Key_O); });  // "All Overdue Traces of the List"
    answer(Qt::Key_Return);                                            // the count
    alt('m');
    settle();
    const db::Date today = db::Date::today();
    const db::Date target = OfficeDays().nextAfter(today);
    ASSERT_FALSE(boxes().empty());
    const QDate day(target.year(), target.month(), target.day());
    EXPECT_EQ(boxes().back(),
              QStringLiteral("2 traces moved to %1 %2.")
                  .arg(QLocale(QLocale::English).dayName(day.dayOfWeek()), QString::fromStdString(target.display())));
    for (const std::string& key : {kFirstOpen, kSecondOpen}) {
        EXPECT_EQ(record("TRACES.DBF", key).at("TRACE_DATE"), shown(target)) << key;
        EXPECT_EQ(record("TRACES.DBF", key).at("MODIFIED"), shown(today)) << key;
    }
    EXPECT_EQ(nextTraceOf("ACME"), shown(target)) << "the account waits on its earliest open trace";
    EXPECT_EQ(record("TRACES.DBF", kClosed).at("TRACE_DATE"), "07/15/24") << "closed traces stay";
    EXPECT_EQ(record("TRACES.DBF", kClosed).at("MODIFIED"), "");
    // The same trace is highlighted, and it is one the list shows.
    EXPECT_EQ(highlighted(w), before);
    EXPECT_EQ(w->grid()->tableModel().rowCount(), 2);
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

// A salesperson's day through the windows: the noon export, then F9 with a
// call and a next trace, F9 left without a call, Move to Next Office Day;
// the evening export ships every afternoon change exactly once more, the
// one after it has nothing new, and every account waits on its earliest
// open trace.
TEST_F(FollowUpInput, ADaysWorkIsShippedOnceMoreAndEveryAccountWaitsOnItsEarliestTrace) {
    const std::string day = dir_.file("day");
    data::createDataFolder(day, {});
    test::makeTracesFolder(day);
    shared::settings().DataFolder = day + "/";
    const std::string out = dir_.file("out");
    std::filesystem::create_directories(out);
    const db::Date today = db::Date::today();
    const auto exportNew = [&] { return data::runExport({day, out, data::ExportChoice::New, today, {}}); };
    // The morning's work: every call and trace touched today, so the noon export ships them all.
    for (const char* table : {"SALECALL.DBF", "TRACES.DBF"}) {
        auto t = db::Table::open(day, table);
        for (t->first(); !t->eof(); t->next()) {
            t->edit();
            t->setDate("MODIFIED", today);
            t->post();
        }
    }
    ASSERT_EQ(exportNew().outcome, data::ExportOutcome::Finished) << "the noon export";
    // Each call and trace by its KEY, as it stands.
    const auto snapshot = [&] {
        std::map<std::string, std::string> rows;
        for (const char* table : {"SALECALL.DBF", "TRACES.DBF"}) {
            auto t = db::Table::open(day, table);
            for (t->first(); !t->eof(); t->next()) {
                std::string values;
                for (const db::FieldDef& f : t->fields())
                    if (f.name != "EXPORTED") values += t->getText(f.name) + '|';
                rows[t->getText("KEY")] = values;
            }
        }
        return rows;
    };
    const auto atNoon = snapshot();

    TTraces* w = open();
    // F9 on the first open trace, a call logged, the next trace in a week.
    clickRow(w->grid(), 0);
    press(Qt::Key_F9);
    ASSERT_TRUE(waitFor([&] { return quickCallForm() != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == quickCallForm()->callType()->edit(); }));
    whenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_W, Qt::AltModifier); });
    type(QStringLiteral("TEL"));
    ASSERT_TRUE(tabTo(quickCallForm()->okButton()));
    press(Qt::Key_Return);
    settle();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == w->grid() && quickCallForm() == nullptr; }));
    // F9 on the trace now highlighted, the form left without a call.
    press(Qt::Key_F9);
    ASSERT_TRUE(waitFor([&] { return quickCallForm() != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == quickCallForm()->callType()->edit(); }));
    ASSERT_TRUE(tabTo(quickCallForm()->cancelButton()));
    press(Qt::Key_Return);
    settle();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == w->grid() && quickCallForm() == nullptr; }));
    // Every overdue trace of the list to the next office day.
    whenPopup([](QMenu* menu) { QTest::keyClick(menu, Qt::Key_O); });
    answer(Qt::Key_Return);
    alt('m');
    settle();

    // Every record changed this afternoon goes with the evening export, once.
    std::set<std::string> changed;
    for (const auto& [key, values] : snapshot()) {
        if (key.empty()) continue;  // a call of the fixture from before keys
        if (!atNoon.contains(key) || atNoon.at(key) != values) changed.insert(key);
    }
    ASSERT_GE(changed.size(), 4u) << "the closed trace, the call, the next trace, the moved ones";
    const auto evening = exportNew();
    ASSERT_EQ(evening.outcome, data::ExportOutcome::Finished) << evening.problem;
    const auto shipped = data::test::keysInArchive(evening.archivePath, dir_.file("evening"));
    for (const std::string& key : changed) EXPECT_EQ(shipped.count(key), 1u) << key;
    EXPECT_EQ(exportNew().outcome, data::ExportOutcome::NothingNew);

    auto accounts = db::Table::open(day, "ACCOUNT.DBF");
    auto traces = db::Table::open(day, "TRACES.DBF");
    for (accounts->first(); !accounts->eof(); accounts->next()) {
        const std::string fileCode = accounts->getText("FILE_CODE");
        EXPECT_EQ(accounts->getDate("NEXT_TRACE"), shared::earliestOpenTrace(*traces, fileCode)) << fileCode;
    }
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

// Labels of the list as filtered, to a PDF file: the choice by its letter,
// the file named where the save dialog asks; the text read back.
QString FollowUpInput::labelsToPdf() {
    const QString pdf = QString::fromStdString(dir_.file("labels.pdf"));
    saveFilesAs(pdf);
    whenModal([](QWidget* box) {
        picture(box, QStringLiteral("print-labels"));
        QTest::keyClick(box, Qt::Key_D);  // "PDF File..."
    });
    answer(Qt::Key_Return);  // "Saved ... to ..."
    alt('b');
    settle();
    saveFilesAs({});
    EXPECT_TRUE(std::filesystem::exists(pdf.toStdString()));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.waitForFinished(20000));
    return QString::fromUtf8(text.readAllStandardOutput());
}

TEST_F(FollowUpInput, LabelsOfTheTracesListGoToAPdfFile) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    open();
    find(QStringLiteral("ACME"), QStringLiteral("O"));
    const QString page = labelsToPdf();
    // Two open traces of one contact: one label.
    EXPECT_EQ(page.count(QStringLiteral("Jane Doe")), 1) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Acme Travel"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("Bolt"))) << "outside the filter";
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

TEST_F(FollowUpInput, LabelsOfTheSalesCallsListGoToAPdfFile) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    calls::TSalesCalls* calls = calls::OpenSalesCalls(*area_, "", programServices());
    activate(calls);
    ASSERT_TRUE(focusOn(calls->grid()));
    const QString page = labelsToPdf();
    EXPECT_EQ(page.count(QStringLiteral("Jane Doe")), 1) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Bolt & Sons"))) << page.toStdString();
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

}  // namespace
}  // namespace vv::traces

namespace vv::app {
namespace {

class ProgramConfigInput : public test::InputTest {};

// The closed days and the label paper sit in the window at its default size
// with what is stored (the checks on OK are in the app tests).
TEST_F(ProgramConfigInput, ShowsTheProgramsOwnSettings) {
    const std::string program = dir_.file("program") + "/";
    const std::string data = dir_.file("data") + "/";
    std::filesystem::create_directories(program);
    test::makeDemoFolder(data);
    data::writeSysPath(program, data, data + "letters/");
    shared::settings().ProgramFolder = program;
    shared::settings().DataFolder = data;
    shared::storeLabelPaper(program, shared::LabelPaper::A4);

    auto* window = new TProgramConfig(shared::settings(), programServices());
    shared::showMdiChild(*area_, window, true);
    settle();
    picture(window, QStringLiteral("configure-program"));
    EXPECT_EQ(window->closedDaysEdit()->text(), QStringLiteral("Sun Sat;"));
    EXPECT_EQ(window->labelPaperBox()->currentText(), QStringLiteral("A4"));
    EXPECT_TRUE(window->closedDaysEdit()->isVisible());
    ASSERT_TRUE(clickInto(window->closedDaysEdit()));
    EXPECT_TRUE(unexpectedBoxes().empty());
}

}  // namespace
}  // namespace vv::app
