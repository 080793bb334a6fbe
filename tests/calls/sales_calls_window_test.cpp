/*
 * Drives the sales calls MDI window against the fixture folder: opening, adding, editing, copying,
 * deleting, filtering, printing, copying to the clipboard and filling letters. Each test gets a
 * fresh temp folder, points the global settings at it and opens the window inside a shown
 * QMdiArea. It then checks the window's widgets, its in-memory main table and the dbf files
 * reopened from disk. Message boxes, the report preview and the desktop "open" go through
 * WindowServices, where they are recorded so the tests can read what would have been shown.
 * Settings are copied before the test and put back afterwards.
 */
#include "calls/sales_calls_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QUrl>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include "calls/call_filter_dialog.h"
#include "calls_fixture.h"
#include "db/table.h"
#include "shared/code_field.h"
#include "shared/date_field.h"
#include "shared/field_binder.h"
#include "shared/window_services.h"
#include "shared/letter_filler.h"
#include "shared/lookup_dialog.h"
#include "shared/record_grid.h"
#include "shared/report_document.h"
#include "shared/settings.h"
#include "support/temp_dir.h"
#include "support_qt/modal_helper.h"

namespace vv::calls {
namespace {

// Today's date in the form the date fields display, for comparing fields that default to today.
QString today() { return QString::fromStdString(db::Date::today().display()); }

class SalesCallsWindowTest : public ::testing::Test {
protected:
    // previous_ copies the settings before the body changes them. dir_ is constructed before the
    // body runs, so the fixture folder can be written into it here.
    SalesCallsWindowTest() : previous_(shared::settings()) {
        test::makeCallsFolder(dir_.str());
        shared::settings().DataFolder = dir_.str() + "/";
        shared::settings().LettersFolder = dir_.str() + "/";
        shared::settings().LocName = "Hotel Vek";
        // Labels 1 to 5 are set, and the first test reads label 3 back as "Field 3".
        for (int n = 1; n <= 5; ++n) shared::settings().UserFieldLabels[n] = "Field " + std::to_string(n);
        area_.resize(1200, 900);
        area_.show();
        area_.activateWindow();
        // The area must be the active window for the focus checks through
        // QApplication::focusWidget and for key clicks to reach the edits.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&area_));
    }
    ~SalesCallsWindowTest() override {
        // Closing the subwindows and then flushing deferred deletes destroys the windows while the
        // settings still point at the temp folder. This happens before the members, dir_ among
        // them, are destroyed.
        area_.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The settings are restored only after the windows are gone, so no window sees the old
        // folders.
        shared::settings() = previous_;
    }

    // The program's services, with the boxes, the report preview and the
    // desktop's "open" recorded instead.
    shared::WindowServices services() {
        // Starts from the recorded services, so errors, questions, information boxes and beeps are
        // still captured.
        shared::WindowServices s = recorded_.services();
        // The report is kept for inspection rather than previewed; its rows can be walked later.
        s.showReport = [this](const shared::Report& report, QWidget*, shared::UserInteraction&) {
            shown_.push_back(report);
        };
        // Returning true reports the open as successful without launching anything.
        s.openDocument = [this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        };
        return s;
    }

    TSalesCalls* open() {
        // The window keeps this string as its table filter; the first test checks that it is still
        // there while every call is listed.
        TSalesCalls* w = OpenSalesCalls(area_, "File_Code = ''", services());
        // The window's parent is the QMdiSubWindow that wraps it, and making it active ensures key
        // clicks and focus checks go to this window.
        area_.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        w->activateWindow();
        return w;
    }

    // Tab moves the focus away, which runs the field's on-leave check; processEvents then delivers
    // any work that check queued.
    static void leave(QWidget* edit) {
        QTest::keyClick(edit, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }

    // Sets fields of the pending call as if typed, and shows them.
    static void fill(TSalesCalls* w, const std::map<std::string, std::string>& values) {
        // Writing straight into the record buffer skips the per-field leave checks, so a test can
        // reach the OK checks with any values; load() then shows the new values in the editors.
        for (const auto& [field, value] : values) w->mainTable()->setText(field, value);
        w->fields().load();
    }

    // Opens a separate Table on the file, so a test reads what was actually written to disk and
    // not the window's buffer.
    std::unique_ptr<db::Table> table(const std::string& file) { return db::Table::open(dir_.str(), file); }

    test::TempDir dir_;
    test::RecordedInteraction recorded_;
    shared::Settings previous_;
    QMdiArea area_;
    std::vector<shared::Report> shown_;
    std::vector<QUrl> opened_;
};

// The grid is newest first, so row 0 is ACME (05/06/24) above BOLT (03/04/24). The header shows
// the field name with a space in place of the underscore, and the file code is disabled outside
// entry mode.
TEST_F(SalesCallsWindowTest, OpensOnEveryCallNewestFirstWithItsLettersAndCaptions) {
    TSalesCalls* w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Sales Calls"));
    EXPECT_EQ(w->filterTextLabel()->text(), QStringLiteral("All Calls"));
    EXPECT_EQ(w->mainTable()->filter(), "File_Code = ''");
    ASSERT_EQ(w->grid()->model()->rowCount(), 2);
    EXPECT_EQ(w->grid()->model()->index(0, 1).data().toString(), QStringLiteral("ACME")) << "DATEDESC";
    EXPECT_TRUE(w->grid()->isColumnHidden(0)) << "LOCCODE";
    EXPECT_EQ(w->grid()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("ACCT NAME"));
    EXPECT_EQ(w->letters(), (std::vector<QString>{QStringLiteral("thanks.txt"), QStringLiteral("visit.odt")}));
    EXPECT_EQ(w->userFieldLabel(3)->text(), QStringLiteral("Field 3"));
    EXPECT_FALSE(w->fileCode()->isEnabled());
    EXPECT_TRUE(recorded_.errors.empty());
}

// Typing lowercase "acme" still finds ACME, and its name and SALES_ID ABC are copied into the
// call. OK then writes one trace for SALES_ID and one for SALES_ID2, and both share the call's
// KEY.
TEST_F(SalesCallsWindowTest, AddTakesTheAccountAndStoresTheCallWithATraceForEachSalesperson) {
    TSalesCalls* w = open();
    w->addCall();
    ASSERT_TRUE(w->inEntryMode());
    EXPECT_EQ(w->entryKind(), shared::EntryKind::New);
    EXPECT_EQ(w->callDate()->edit()->text(), today());
    EXPECT_EQ(w->mainTable()->getText("POSTED_ON"), today().toStdString());
    EXPECT_EQ(QApplication::focusWidget(), w->fileCode()->edit());

    QTest::keyClicks(w->fileCode()->edit(), "acme");
    leave(w->fileCode()->edit());
    EXPECT_EQ(w->fileCode()->description()->text(), QStringLiteral("Acme Travel"));
    EXPECT_EQ(w->accountName()->text(), QStringLiteral("Acme Travel"));
    EXPECT_EQ(w->mainTable()->getText("SALES_ID"), "ABC");

    fill(w, {{"C_LAST", "Doe"},
             {"CALL_TYPE", "TEL"},
             {"TRACE", "08/01/24"},
             {"TRACE_CODE", "FU"},
             {"SALES_ID2", "XYZ"},
             {"MEMO", "Rates sent"}});
    w->okAction()->trigger();
    // If OK failed, the first recorded error is printed.
    EXPECT_FALSE(w->inEntryMode()) << (recorded_.errors.empty() ? QString() : recorded_.errors[0]).toStdString();
    EXPECT_TRUE(recorded_.ui->informations.empty());

    auto calls = table("SALECALL.DBF");
    // The new call is record 3, after the fixture's two calls.
    calls->go(3);
    EXPECT_EQ(calls->getText("FILE_CODE"), "ACME");
    EXPECT_EQ(calls->getText("ADD_METH"), "M");
    EXPECT_EQ(calls->getText("KEY").size(), 15u);
    EXPECT_EQ(calls->getText("EVENT_NO"), "");  // six blanks
    auto traces = table("TRACES.DBF");
    EXPECT_EQ(traces->recordCount(), 2u);
    // The second trace belongs to the second salesperson, XYZ.
    traces->go(2);
    EXPECT_EQ(traces->getText("SALES_ID"), "XYZ");
    EXPECT_EQ(traces->getText("KEY"), calls->getText("KEY"));
    EXPECT_EQ(w->grid()->model()->rowCount(), 3);
}

// A trace date alone is refused: the window stays in entry mode, the focus goes to the trace code,
// and SALECALL still has its two rows.
TEST_F(SalesCallsWindowTest, OkRefusesATraceDateWithoutItsCode) {
    TSalesCalls* w = open();
    w->addCall();
    fill(w, {{"FILE_CODE", "ACME"},
             {"ACCT_NAME", "Acme"},
             {"C_LAST", "Doe"},
             {"SALES_ID", "ABC"},
             {"CALL_TYPE", "TEL"},
             {"TRACE", "08/01/24"}});
    w->okAction()->trigger();
    EXPECT_TRUE(w->inEntryMode());
    ASSERT_EQ(recorded_.ui->informations.size(), 1u);
    EXPECT_EQ(recorded_.ui->informations[0], QStringLiteral("Please Fill In Fields"));
    EXPECT_EQ(QApplication::focusWidget(), w->traceCode()->edit());
    EXPECT_EQ(table("SALECALL.DBF")->recordCount(), 2u);
}

// When editing, an unknown code is reported and cleared. A known code such as BOLT is accepted but
// leaves the account name as Acme Travel. Saving the edited call writes no trace even though it
// has one.
TEST_F(SalesCallsWindowTest, EditingRefusesAnUnknownFileCodeAndKeepsTheAccountOfAKnownOne) {
    TSalesCalls* w = open();
    w->editCall();  // the newest call, ACME, which has a trace
    EXPECT_EQ(w->entryKind(), shared::EntryKind::Existing);
    w->fileCode()->edit()->selectAll();
    QTest::keyClicks(w->fileCode()->edit(), "NOPE");
    leave(w->fileCode()->edit());
    ASSERT_EQ(recorded_.errors.size(), 1u);
    EXPECT_EQ(recorded_.errors[0], QStringLiteral("Invalid File Code"));
    EXPECT_EQ(w->fileCode()->description()->text(), QStringLiteral("Account Not Found!"));
    EXPECT_EQ(w->fileCode()->edit()->text(), QString());

    QTest::keyClicks(w->fileCode()->edit(), "BOLT");
    leave(w->fileCode()->edit());
    EXPECT_EQ(w->accountName()->text(), QStringLiteral("Acme Travel"));
    w->okAction()->trigger();
    EXPECT_FALSE(w->inEntryMode());
    EXPECT_EQ(table("TRACES.DBF")->recordCount(), 0u) << "an edited call that had a trace writes none";
}

// Unlike editing, a new call keeps an unknown code without any error and with an empty
// description.
TEST_F(SalesCallsWindowTest, ANewCallKeepsAnUnknownFileCode) {
    TSalesCalls* w = open();
    w->addCall();
    QTest::keyClicks(w->fileCode()->edit(), "NEWCO");
    leave(w->fileCode()->edit());
    EXPECT_TRUE(recorded_.errors.empty());
    EXPECT_EQ(w->fileCode()->description()->text(), QString());
    EXPECT_EQ(w->mainTable()->getText("FILE_CODE"), "NEWCO");
}

TEST_F(SalesCallsWindowTest, TheContactPickOffersTheAccountsContactsAndCopiesTheChosenOne) {
    TSalesCalls* w = open();
    w->addCall();
    fill(w, {{"FILE_CODE", "ACME"}});
    int offered = -1;
    // The handler runs on the next TLookup to open: it counts the rows offered and accepts the
    // selected one.
    test::whenModal<shared::TLookup>([&](shared::TLookup* d) {
        offered = d->grid()->model()->rowCount();
        d->accept();
    });
    w->contact()->button()->click();
    // Only ACME's single contact is offered; BOLT's contact is left out.
    EXPECT_EQ(offered, 1) << "only the contacts of the call's account";
    db::Table& call = *w->mainTable();
    EXPECT_EQ(call.getText("C_FIRST"), "Jane");
    EXPECT_EQ(call.getText("C_LAST"), "Doe");
    EXPECT_EQ(call.getText("C_TITLE"), "Buyer");
    EXPECT_EQ(call.getText("ADDR1"), "PO Box 7");
    EXPECT_EQ(w->contact()->edit()->text(), QStringLiteral("Doe"));
}

// The copy is inserted with the account, contact, type and memo of the current call. The date
// becomes today, while the posting date, trace, trace code and second salesperson are left blank.
// Cancel leaves entry mode and enables tab 0 again.
TEST_F(SalesCallsWindowTest, CopyCarriesTheContactButNotTheTraceOrPostingDate) {
    TSalesCalls* w = open();  // on the newest call: ACME, Jane Doe, with a trace
    w->copyCall();
    db::Table& call = *w->mainTable();
    EXPECT_EQ(call.state(), db::Table::State::Insert);
    EXPECT_EQ(call.getText("FILE_CODE"), "ACME");
    EXPECT_EQ(call.getText("C_FIRST"), "Jane");
    EXPECT_EQ(call.getText("CALL_TYPE"), "VIS");
    EXPECT_EQ(call.getText("MEMO"), "Newest call");
    EXPECT_EQ(call.getText("DATE"), today().toStdString());
    EXPECT_EQ(call.getText("POSTED_ON"), "");
    EXPECT_EQ(call.getText("TRACE"), "");
    EXPECT_EQ(call.getText("TRACE_CODE"), "");
    EXPECT_EQ(call.getText("SALES_ID2"), "");
    w->cancelAction()->trigger();
    EXPECT_FALSE(w->inEntryMode());
    EXPECT_TRUE(w->pages()->isTabEnabled(0));
}

// 07/15/24 is a Monday, and Qt's dayName(1) is Monday. Leaving the segment field rejects QQQ
// because MASTPER has no such salesperson, blanks SALES_ID2 and returns the focus to it.
TEST_F(SalesCallsWindowTest, TheTraceDateShowsItsWeekdayAndTheSegmentChecksTheCcSalesperson) {
    TSalesCalls* w = open();
    w->addCall();
    fill(w, {{"TRACE", "07/15/24"}, {"SALES_ID2", "QQQ"}});
    w->traceDate()->edit()->setFocus();
    leave(w->traceDate()->edit());
    EXPECT_EQ(w->traceDayLabel()->text(), QLocale::system().dayName(1, QLocale::LongFormat));

    w->segment()->edit()->setFocus();
    leave(w->segment()->edit());
    ASSERT_EQ(recorded_.errors.size(), 1u);
    EXPECT_EQ(recorded_.errors[0], QStringLiteral("Invalid Sales ID"));
    EXPECT_EQ(w->mainTable()->getText("SALES_ID2"), "");
    EXPECT_EQ(QApplication::focusWidget(), w->salesId2()->edit());
}

// The typed "abc" appears uppercased in both the caption and the filter expression, and only the
// ACME call passes. Rejecting the dialog keeps the filter, while accepting an empty dialog clears
// it and lists both calls again.
TEST_F(SalesCallsWindowTest, FindSetsTheFilterBuiltInTheDialog) {
    TSalesCalls* w = open();
    test::whenModal<TCallFilter>([](TCallFilter* d) {
        QTest::keyClicks(d->salesId(), "abc");
        d->accept();
    });
    w->find();
    EXPECT_EQ(w->filterTextLabel()->text(), QStringLiteral("Salesperson = ABC"));
    EXPECT_EQ(w->mainTable()->filter(), "sales_id = 'ABC'");
    EXPECT_EQ(w->grid()->model()->rowCount(), 1);
    // The filter also carries header lines for the printed report; index 3 holds the salesperson
    // line.
    EXPECT_EQ(w->lastFilter().headerLines[3], QStringLiteral("Salesperson: ABC"));

    test::whenModal<TCallFilter>([](TCallFilter* d) { d->reject(); });
    w->find();
    EXPECT_EQ(w->mainTable()->filter(), "sales_id = 'ABC'") << "Cancel changes nothing";

    test::whenModal<TCallFilter>([](TCallFilter* d) { d->accept(); });
    w->find();
    EXPECT_EQ(w->filterTextLabel()->text(), QStringLiteral("All Calls"));
    EXPECT_EQ(w->mainTable()->filter(), "");
    EXPECT_EQ(w->grid()->model()->rowCount(), 2);
}

TEST_F(SalesCallsWindowTest, PrintAsksAboutTheAddressOnlyWithAFilter) {
    TSalesCalls* w = open();
    std::vector<shared::Report>& shown = shown_;
    // Every question is answered yes, including the address question.
    recorded_.ui->yesNoAnswer = true;

    // An empty filter prints without asking about the address.
    w->printReport(buildCallFilter({}, shared::settings().UserFieldLabels));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(recorded_.ui->questions.empty());

    CallFilterEntries e;
    e.callType = QStringLiteral("VIS");
    shared::FilterResult filter = buildCallFilter(e, shared::settings().UserFieldLabels);
    w->printReport(filter);
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(recorded_.ui->questions.size(), 1u);
    EXPECT_EQ(recorded_.ui->questions[0], QStringLiteral("Print Address on Call Report | Print Address?"));
    EXPECT_EQ(w->mainTable()->filter(), "call_type = 'VIS'") << "the filter stays after printing";

    int rows = 0;
    QString desc;
    // The report rows follow the VIS filter, and each row carries SALE_DESC looked up from
    // SALECODE.
    shown[1].rows([&](const shared::ReportRow& row) {
        ++rows;
        desc = row.value(QStringLiteral("SALE_DESC"));
    });
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(desc, QStringLiteral("Visit"));
}

// Copies the current ACME call's contact. Lines end in CRLF, city, state and ZIP read as "Reno, NV
// 89502" with two spaces before the ZIP, and the salutation uses the title and last name. A beep
// and an information box confirm the copy.
TEST_F(SalesCallsWindowTest, ClipboardTakesTheContactsAddressBlock) {
    TSalesCalls* w = open();
    w->copyAddress();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Ms. Jane Doe\r\nAcme Travel\r\nPO Box 7\r\nReno, NV  89502\r\n"
                             "\r\nDear Ms. Doe:\r\n\r\n"));
    EXPECT_EQ(recorded_.ui->beeps, 1);
    ASSERT_EQ(recorded_.ui->informations.size(), 1u);
    EXPECT_EQ(recorded_.ui->informations[0], QStringLiteral("Contact Copied To Clipboard!"));
}

TEST_F(SalesCallsWindowTest, ALetterIsFilledIntoACopyAndOpened) {
    {
        QFile letter(QString::fromStdString(dir_.str() + "/thanks.txt"));
        ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
        // The template uses <<...>> placeholders; <<SALESID>> is expected to become the
        // salesperson's full name, not the code ABC.
        letter.write("<<DATE>>\nDear <<CSAL>> <<CLAST>> of <<ACCTNAME>>,\n<<SALESID>>, <<SALESTITLE>>\n<<CLAST>>\n");
    }
    const std::vector<QUrl>& opened = opened_;
    TSalesCalls* w = open();
    w->openLetter(QStringLiteral("thanks.txt"));
    ASSERT_EQ(opened.size(), 1u);
    QFile copy(opened[0].toLocalFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QString today = shared::letterDate(QDate::currentDate());
    EXPECT_EQ(QString::fromUtf8(copy.readAll()),
              today + QStringLiteral("\nDear Ms. Doe of Acme Travel,\nAnn Baker, Director of Sales\nDoe\n"));
    // The filled copy is written to another path, so the template stays unfilled for the next
    // letter.
    EXPECT_NE(opened[0].toLocalFile(), QString::fromStdString(dir_.str() + "/thanks.txt")) << "the template stays";
    // The letter also puts the date, three CRLFs and then the address block on the clipboard.
    EXPECT_TRUE(
        QGuiApplication::clipboard()->text().startsWith(today + QStringLiteral("\r\n\r\n\r\nMs. Jane Doe\r\n")));
}

// The question names the call by its date, file code and contact. After a yes, only BOLT's call is
// left in the grid.
TEST_F(SalesCallsWindowTest, DeleteAsksAndRemovesOnlyTheCall) {
    TSalesCalls* w = open();
    recorded_.ui->yesNoAnswer = true;
    w->deleteCall();
    ASSERT_EQ(recorded_.ui->questions.size(), 1u);
    EXPECT_EQ(recorded_.ui->questions[0].toStdString(),
              "Delete Sales Call | Delete This Sales Call?\n\n05/06/24  ACME  Jane Doe");
    EXPECT_EQ(w->grid()->model()->rowCount(), 1);
}

}  // namespace
}  // namespace vv::calls
