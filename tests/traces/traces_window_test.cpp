/*
 * Drives the traces window inside a shown QMdiArea over the fixture folder. It covers the opening
 * list, overdue colouring, Complete closing or reopening, copying, editing and adding, what
 * happens to an entry when the window closes, required-field focus, find and print filters, exit
 * checks typed through the editors, and sorting by column. The fixture points the shared settings
 * at the temporary folder and restores the saved copy on teardown. It also swaps in window
 * services that record questions, errors, the quick call hand-over and the report preview instead
 * of showing them. Tests call the window's public actions directly and read results from the main
 * table, the grid model or stored(), which rereads TRACES.DBF.
 */
#include "traces/traces_window.h"

#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "db/table.h"
#include "shared/code_field.h"
#include "shared/date_field.h"
#include "shared/field_binder.h"
#include "shared/record_grid.h"
#include "shared/report_document.h"
#include "shared/settings.h"
#include "support/temp_dir.h"
#include "traces/trace_filter.h"
#include "traces/traces_fixture.h"

namespace vv::traces {
namespace {

// Stamps written by the window use the real date, so the expected text comes from today() in
// display form.
std::string todayText() { return db::Date::today().display(); }

class TracesWindowTest : public ::testing::Test {
protected:
    // previous_ copies the settings before the data folder, letters folder and salesperson XXX are
    // set. The area is shown and activated so that focus and key clicks reach the editors.
    TracesWindowTest() : previous_(shared::settings()) {
        test::makeTracesFolder(dir_.str());
        shared::settings().DataFolder = dir_.str() + "/";
        shared::settings().LettersFolder = dir_.str() + "/";
        shared::settings().SalesId = "XXX";
        area_.resize(1200, 900);
        area_.show();
        area_.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&area_));
    }
    // Closes the subwindows and runs the pending deferred deletes while the test's settings are
    // still in place, and only then restores them.
    ~TracesWindowTest() override {
        area_.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shared::settings() = previous_;
    }

    // The program's services, with the boxes, the quick call form's
    // hand-over and the report preview recorded instead.
    shared::WindowServices services() {
        // Starts from the recorded services. openCall stores each prefill and returns false, and
        // showReport passes the report on to showReport_ only when a test has set it.
        shared::WindowServices s = recorded_.services();
        s.openCall = [this](const shared::AddCallPrefill& values, QWidget*, shared::WindowServices::CallClosed) {
            handedOver_.push_back(values);
            return false;
        };
        s.showReport = [this](const shared::Report& report, QWidget* parent, shared::UserInteraction&) {
            if (showReport_) showReport_(report, parent);
        };
        return s;
    }

    TTraces* open() {
        // Opens with an empty salesperson, which gives the plain Status=O text, and makes the new
        // subwindow the active one.
        TTraces* w = OpenTraces(area_, "", "SALES_ID", services());
        area_.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        return w;
    }

    // The stored trace with `key`, field by field.
    std::map<std::string, std::string> stored(const std::string& key) {
        auto traces = db::Table::open(dir_.str(), "TRACES.DBF");
        for (traces->first(); !traces->eof(); traces->next()) {
            if (traces->getText("KEY") != key) continue;
            std::map<std::string, std::string> row;
            for (const db::FieldDef& f : traces->fields()) row[f.name] = traces->getText(f.name);
            return row;
        }
        return {};
    }

    // Shows every trace and goes to the one with `key`.
    static void showAllAndGo(TTraces* w, const std::string& key) {
        // An empty expression shows every trace. The loop then stops on the record with the key,
        // or at eof when no record has it, and the grid is moved to that record.
        w->findWith({"", QStringLiteral("All Traces"), {}});
        db::Table& t = *w->mainTable();
        for (t.first(); !t.eof() && t.getText("KEY") != key; t.next()) {
        }
        w->grid()->showCurrentRecord();
    }

    test::TempDir dir_;
    test::RecordedInteraction recorded_;
    shared::Settings previous_;
    std::function<void(const shared::Report&, QWidget*)> showReport_;
    std::vector<shared::AddCallPrefill> handedOver_;
    QMdiArea area_;
};

// Only the two open fixture traces are listed, in date order. The fixture folder supplies two
// letters.
TEST_F(TracesWindowTest, OpensOnTheOpenTracesInTraceDateOrder) {
    TTraces* w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Traces/Appointments"));
    EXPECT_EQ(w->filterTextLabel()->text(), QStringLiteral("Status=O"));
    EXPECT_EQ(w->mainTable()->filter(), "status = 'O'");
    ASSERT_EQ(w->grid()->model()->rowCount(), 2);
    EXPECT_EQ(w->grid()->model()->index(0, 0).data().toString(), QStringLiteral("07/10/24"));
    EXPECT_EQ(w->grid()->model()->index(1, 0).data().toString(), QStringLiteral("07/20/24"));
    EXPECT_EQ(w->letters().size(), 2u);
}

TEST_F(TracesWindowTest, RowsDueBeforeTodayAreRedDueTodayIsNot) {
    {
        auto traces = db::Table::open(dir_.str(), "TRACES.DBF");
        // Adds an open trace dated today, so the window lists three rows.
        traces->append();
        traces->setDate("TRACE_DATE", db::Date::today());
        traces->setText("STATUS", "O");
        traces->post();
    }
    TTraces* w = open();
    QAbstractItemModel* model = w->grid()->model();
    ASSERT_EQ(model->rowCount(), 3);
    // Reads the foreground colour of column 4: red for 07/10/24, which is before today, and not
    // red for the trace due today.
    auto colour = [&](int row) { return model->index(row, 4).data(Qt::ForegroundRole).value<QColor>(); };
    EXPECT_EQ(colour(0), QColor(Qt::red));  // 07/10/24
    EXPECT_NE(colour(2), QColor(Qt::red));  // today
}

TEST_F(TracesWindowTest, CompleteClosesEverySelectedTraceAndHandsTheLastToTheQuickCall) {
    TTraces* w = open();
    // Answers yes to both questions. Both listed traces are closed by XXX, and the second question
    // leads to one hand-over carrying the last trace's fields.
    recorded_.ui->yesNoAnswer = true;
    w->grid()->selectAll();
    w->complete();
    for (const char* key : {"000000000000001", "000000000000003"}) {
        auto row = stored(key);
        EXPECT_EQ(row["STATUS"], "C") << key;
        EXPECT_EQ(row["COMP_DATE"], todayText()) << key;
        EXPECT_EQ(row["COMP_BY"], "XXX") << key;
    }
    ASSERT_EQ(recorded_.ui->questions.size(), 2u);
    EXPECT_EQ(recorded_.ui->questions[0], QStringLiteral("Close Traces | Close Traces?"));
    EXPECT_EQ(recorded_.ui->questions[1], QStringLiteral("Add New Sales Call | Add New Sales Call?"));
    ASSERT_EQ(handedOver_.size(), 1u);
    EXPECT_EQ(handedOver_[0].fileCode, "ACME      ");
    EXPECT_EQ(handedOver_[0].last, "Doe");
}

TEST_F(TracesWindowTest, CompleteOnAClosedTraceReopensAndOnABlankStatusDoesNothing) {
    TTraces* w = open();
    // Record 2 is closed, so Complete asks only the reopen question and hands nothing to the quick
    // call.
    showAllAndGo(w, "000000000000002");
    recorded_.ui->yesNoAnswer = true;
    w->complete();
    EXPECT_EQ(stored("000000000000002")["STATUS"], "O");
    EXPECT_EQ(stored("000000000000002")["COMP_DATE"], "");
    EXPECT_EQ(recorded_.ui->questions, std::vector<QString>{QStringLiteral("Re-Open Traces | Re-Open Traces?")});
    EXPECT_TRUE(handedOver_.empty());

    {
        // Blanks record 3's status directly in the file. Complete then asks nothing, so the
        // question count stays at one.
        auto traces = db::Table::open(dir_.str(), "TRACES.DBF");
        traces->go(3);
        traces->edit();
        traces->setText("STATUS", "");
        traces->post();
    }
    showAllAndGo(w, "000000000000003");
    w->complete();
    EXPECT_EQ(recorded_.ui->questions.size(), 1u);
}

TEST_F(TracesWindowTest, CopyOfAClosedTraceIsClosedWithoutCompletionOrAddress) {
    TTraces* w = open();
    showAllAndGo(w, "000000000000002");
    // The copy keeps STATUS C, the file code and the contact, but leaves COMP_DATE and ACCT_NAME
    // empty. Saving gives it a 15-character key and ADD_METH M.
    w->copyTrace();
    ASSERT_TRUE(w->inEntryMode());
    db::Table& t = *w->mainTable();
    EXPECT_EQ(t.getText("STATUS"), "C");
    EXPECT_EQ(t.getText("FILE_CODE"), "BOLT");
    EXPECT_EQ(t.getText("C_LAST"), "Bolt");
    EXPECT_EQ(t.getText("COMP_DATE"), "");
    EXPECT_EQ(t.getText("ACCT_NAME"), "");
    w->saveEntry();
    EXPECT_FALSE(w->inEntryMode());
    EXPECT_EQ(t.getText("KEY").size(), 15u);
    EXPECT_EQ(t.getText("ADD_METH"), "M");
    EXPECT_EQ(t.getText("EVENT_NO"), "");  // six blanks, read back trimmed
}

TEST_F(TracesWindowTest, EditKeepsTheKeyAndClosingWhileEditingKeepsTheEdit) {
    TTraces* w = open();
    w->editTrace();
    ASSERT_TRUE(w->inEntryMode());
    // The value is set on the table directly, and load() brings the editors up to date so the
    // saved entry carries the 7.
    w->mainTable()->setText("EVENT_NO", "7");
    w->fields().load();
    w->saveEntry();
    EXPECT_EQ(stored("000000000000001")["EVENT_NO"], "     7");
    EXPECT_EQ(stored("000000000000001")["MODIFIED"], todayText());

    w->editTrace();
    w->mainTable()->setText("MEMO", "Edited then closed");
    // Closing the subwindow during an edit keeps the edit, as the stored MEMO shows.
    qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stored("000000000000001")["MEMO"], "Edited then closed");

    // Kept on closing, the edit is stamped for the next export like an OK.
    TTraces* third = open();
    // Grid row 1 is the 07/20/24 trace, key 3, whose MODIFIED is empty in the fixture. After the
    // window closes it holds today.
    third->grid()->tableModel().goToRow(1);  // 07/20/24, never modified
    third->grid()->showCurrentRecord();
    ASSERT_EQ(third->mainTable()->getText("KEY"), "000000000000003");
    third->editTrace();
    third->mainTable()->setText("MEMO", "Changed, then the window closed");
    qobject_cast<QMdiSubWindow*>(third->parentWidget())->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stored("000000000000003")["MEMO"], "Changed, then the window closed");
    EXPECT_EQ(stored("000000000000003")["MODIFIED"], todayText());

    // A new trace being added is lost with the window.
    TTraces* second = open();
    // A trace being added when the window closes is not stored, and the table still has its three
    // records.
    second->addTrace();
    second->mainTable()->setText("KEY", "000000000000009");
    qobject_cast<QMdiSubWindow*>(second->parentWidget())->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(stored("000000000000009").empty());
    EXPECT_EQ(db::Table::open(dir_.str(), "TRACES.DBF")->recordCount(), 3u);
}

TEST_F(TracesWindowTest, OkAsksForTheFileCodeLastAndASalespersonPickCancelledEmptiesIt) {
    TTraces* w = open();
    // A new trace starts open. salespersonPicked with an empty code, standing for a cancelled
    // pick, empties SALES_ID. Saving then stays in entry mode with the focus on the FILE_CODE
    // editor.
    w->addTrace();
    ASSERT_TRUE(w->inEntryMode());
    EXPECT_EQ(w->mainTable()->getText("STATUS"), "O");
    w->mainTable()->setText("SALES_ID", "ABC");
    w->salespersonPicked("");
    EXPECT_EQ(w->mainTable()->getText("SALES_ID"), "");
    w->saveEntry();
    EXPECT_TRUE(w->inEntryMode());
    EXPECT_EQ(QApplication::focusWidget(), w->editorOf("FILE_CODE"));
}

TEST_F(TracesWindowTest, FindWithAnEmptyFilterShowsAllTracesAndGoesToTheFirst) {
    TTraces* w = open();
    // An empty expression replaces the given text with All Traces and lists all three rows. After
    // moving to the last record, a result with expression Cancel leaves the label unchanged and
    // puts the table back on the first record.
    w->findWith({"", QStringLiteral("anything"), {}});
    EXPECT_EQ(w->filterTextLabel()->text(), QStringLiteral("All Traces"));
    EXPECT_EQ(w->grid()->model()->rowCount(), 3);
    w->mainTable()->last();
    w->findWith({"Cancel", {}, {}});
    EXPECT_EQ(w->mainTable()->getText("KEY"), "000000000000001");
    EXPECT_EQ(w->filterTextLabel()->text(), QStringLiteral("All Traces"));
}

TEST_F(TracesWindowTest, LeavingTheFileCodeFillsANewTraceOnlyAndTheDateShowsItsWeekdayWhenNew) {
    TTraces* w = open();
    w->addTrace();
    ASSERT_TRUE(w->inEntryMode());
    // Typing a lowercase code and tabbing out runs the exit check, which fills the new trace from
    // the ACME account and shows its name.
    w->fileCode()->edit()->setFocus();
    QTest::keyClicks(w->fileCode()->edit(), "acme");
    QTest::keyClick(w->fileCode()->edit(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->mainTable()->getText("ACCT_NAME"), "Acme Travel");
    EXPECT_EQ(w->mainTable()->getText("U_CODE1"), "U1");
    EXPECT_EQ(w->accountLabel()->text(), QStringLiteral("Acme Travel"));

    w->traceDate()->edit()->setFocus();
    QCoreApplication::processEvents();                     // the field takes the focus and selects its date
    QTest::keyClicks(w->traceDate()->edit(), "07/14/24");  // a Sunday
    QTest::keyClick(w->traceDate()->edit(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    // 07/14/24 is a Sunday, which is day 7 in QLocale numbering. The weekday is shown only while
    // the trace is new.
    EXPECT_EQ(w->dayLabel()->text(), QLocale::system().dayName(7, QLocale::LongFormat));
    w->cancelEntry();

    w->mainTable()->first();
    w->grid()->showCurrentRecord();
    // When editing, the typed code is stored in upper case but the account fields are not
    // refilled, and both labels stay empty.
    w->editTrace();  // 07/10/24, Acme
    w->fileCode()->edit()->setFocus();
    w->fileCode()->edit()->selectAll();
    QTest::keyClicks(w->fileCode()->edit(), "bolt");
    QTest::keyClick(w->fileCode()->edit(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->mainTable()->getText("FILE_CODE"), "BOLT");
    EXPECT_EQ(w->mainTable()->getText("ACCT_NAME"), "Acme Travel");
    EXPECT_EQ(w->accountLabel()->text(), QString());
    w->traceDate()->edit()->setFocus();
    QTest::keyClick(w->traceDate()->edit(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->dayLabel()->text(), QString());
}

TEST_F(TracesWindowTest, AnUnknownTraceCodeEmptiesCodeAndDescription) {
    TTraces* w = open();
    w->editTrace();
    // The unknown code zz empties the code, the description and its editor, and records exactly
    // one error.
    w->traceCode()->edit()->setFocus();
    w->traceCode()->edit()->selectAll();
    QTest::keyClicks(w->traceCode()->edit(), "zz");
    QTest::keyClick(w->traceCode()->edit(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->mainTable()->getText("TRACE_CODE"), "");
    EXPECT_EQ(w->mainTable()->getText("TRACE_DESC"), "");
    EXPECT_EQ(qobject_cast<QLineEdit*>(w->editorOf("TRACE_DESC"))->text(), QString());
    EXPECT_EQ(recorded_.errors, std::vector<QString>{QStringLiteral("Invalid Trace Code")});
}

TEST_F(TracesWindowTest, LastReordersByLastNameNotesChangesNothing) {
    TTraces* w = open();
    // Clicking the Notes title leaves the DATE index in place, while the Last title switches to
    // LASTNAME.
    w->grid()->columnTitleClicked(8);  // Notes
    EXPECT_EQ(w->mainTable()->indexName(), "DATE");
    w->grid()->columnTitleClicked(6);  // Last
    EXPECT_EQ(w->mainTable()->indexName(), "LASTNAME");
}

TEST_F(TracesWindowTest, PrintShowsTheFilteredTracesAndLeavesTheFilterOnTheList) {
    TTraces* w = open();
    std::vector<QString> printed;
    QString heading;
    // Collects FILE_CODE from each report row along with the title. printWith also leaves its
    // filter on the list, which then shows only BOLT.
    showReport_ = [&](const shared::Report& report, QWidget*) {
        report.rows([&](const shared::ReportRow& row) { printed.push_back(row.value(QStringLiteral("FILE_CODE"))); });
        heading = report.title;
    };
    shared::FilterResult filter{"Status = 'C'", QStringLiteral("Status = C"), allTracesHeadings()};
    w->printWith(filter);
    EXPECT_EQ(printed, std::vector<QString>{QStringLiteral("BOLT")});
    EXPECT_EQ(heading, QStringLiteral("Trace Report"));
    EXPECT_EQ(w->mainTable()->filter(), "Status = 'C'");
    EXPECT_EQ(w->filterTextLabel()->text(), QStringLiteral("Status = C"));
    EXPECT_EQ(w->grid()->model()->rowCount(), 1);
}

}  // namespace
}  // namespace vv::traces
