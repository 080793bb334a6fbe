/*
 * Drives the add-call window through Qt as a user would, by typing, pressing keys, clicking or
 * calling ok(). Each test builds a calls folder in a temporary directory and points the shared
 * settings' data folder at it. It then opens the form with a prefilled account and contact.
 * Results are read back by reopening the DBF tables from that folder, and error or information
 * messages through the recorded interaction handed to the form as its services. Teardown closes
 * the form, flushes deferred deletes and restores the earlier settings, so no form or setting
 * leaks into the next test.
 */
#include "calls/add_call_form.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "calls_fixture.h"
#include "db/table.h"
#include "shared/code_field.h"
#include "shared/settings.h"
#include "support/temp_dir.h"

namespace vv::calls {
namespace {

// Members are built in declaration order, so dir_ and recorded_ exist before previous_ copies the
// settings.
class AddCallFormTest : public ::testing::Test {
protected:
    // previous_ holds the settings as they were before the body changes DataFolder, and the
    // destructor puts that copy back.
    AddCallFormTest() : previous_(shared::settings()) {
        test::makeCallsFolder(dir_.str());
        // The trailing slash is added to the temporary path, so the form sees a folder path ending
        // in a separator.
        shared::settings().DataFolder = dir_.str() + "/";
    }
    // QPointer turns null once the form is deleted, so close() is only called on a form that still
    // exists.
    ~AddCallFormTest() override {
        if (form_) form_->close();
        // Deferred deletes are delivered here, in the destructor body, so the form is destroyed
        // before the members, and with them dir_, go away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Restoring the copy undoes the DataFolder change and anything else a test set.
        shared::settings() = previous_;
    }

    // Opened as the traces window does: the file code padded to 10.
    TAddCall* open(const std::string& fileCode = "ACME      ") {
        shared::AddCallPrefill p;
        p.fileCode = fileCode;
        p.acctName = "Acme Travel";
        p.addr1 = "PO Box 7";
        p.city = "Reno";
        p.state = "NV";
        p.zip = "89502";
        p.sal = "Ms.";
        p.first = "Jane";
        p.last = "Doe";
        p.phone = "555-0101";
        p.email = "jane@acme.example";
        p.salesId = "ABC";
        // The returned form is kept in a QPointer, so the tests can later check form_.isNull() to
        // see that OK or Cancel deleted it.
        form_ = OpenAddCall(nullptr, p, recorded_.services());
        form_->activateWindow();
        // Focus and typed keys go to the active window, so the tests wait for activation before
        // checking focusWidget or sending keys.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_));
        return form_;
    }

    // Each call opens a fresh handle on the file, so it sees whatever the form has posted.
    std::unique_ptr<db::Table> table(const std::string& file) { return db::Table::open(dir_.str(), file); }

    // The account's statistics after a quick call with trace `trace` and the
    // account's next trace set to `nextTrace` first.
    void setNextTrace(const std::string& nextTrace) {
        // This writes NEXT_TRACE on the first account record, which the form's default file code
        // finds. post() stores it before the form opens, and the handle closes when the function
        // returns.
        auto accounts = table("ACCOUNT.DBF");
        accounts->go(1);
        accounts->edit();
        accounts->setText("NEXT_TRACE", nextTrace);
        accounts->post();
    }

    // dir_ is declared first, so it is destroyed last, after everything that may hold its tables
    // open.
    test::TempDir dir_;
    test::RecordedInteraction recorded_;
    shared::Settings previous_;
    QPointer<TAddCall> form_;
};

TEST_F(AddCallFormTest, OpensPrefilledWithTodaysDatesAndTheFocusOnTheCallType) {
    TAddCall* f = open();
    db::Table& call = *f->call();
    EXPECT_EQ(call.state(), db::Table::State::Insert);
    // The code passed to open is padded to ten places but reads back as ACME.
    EXPECT_EQ(call.getText("FILE_CODE"), "ACME");
    EXPECT_EQ(call.getText("C_LAST"), "Doe");
    EXPECT_EQ(call.getText("SALES_ID"), "ABC");
    const std::string today = db::Date::today().display();
    EXPECT_EQ(call.getText("DATE"), today);
    EXPECT_EQ(call.getText("POSTED_ON"), today);
    EXPECT_EQ(QApplication::focusWidget(), f->callType()->edit());
    // The account and address editors are disabled, while the contact's phone stays editable.
    EXPECT_FALSE(f->editorOf("ACCT_NAME")->isEnabled()) << "filled only by the opener, the account and the contact";
    EXPECT_FALSE(f->editorOf("CITY")->isEnabled());
    EXPECT_TRUE(f->editorOf("C_PHONE")->isEnabled());
}

TEST_F(AddCallFormTest, AnUnknownFileCodeIsRefusedEvenForThisNewCall) {
    TAddCall* f = open();
    // The existing code is selected, so the typed text replaces it rather than being appended.
    f->fileCode()->edit()->setFocus();
    f->fileCode()->edit()->selectAll();
    QTest::keyClicks(f->fileCode()->edit(), "NOPE");
    QTest::keyClick(f->fileCode()->edit(), Qt::Key_Tab);
    // processEvents lets the exit check triggered by Tab run before the recorded errors are
    // counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(recorded_.errors.size(), 1u);
    EXPECT_EQ(recorded_.errors[0], QStringLiteral("Invalid File Code"));
    EXPECT_EQ(f->fileCodeLabel()->text(), QStringLiteral("Account Not Found!"));
}

TEST_F(AddCallFormTest, OkStoresTheCallItsTraceAndTheAccountsDatesThenCloses) {
    setNextTrace("12/31/59");  // far in the future, later than the new trace
    TAddCall* f = open();
    // Fields are set straight on the call table rather than typed, which skips the editors' exit
    // checks.
    for (const auto& [field, value] : std::map<std::string, std::string>{
             {"CALL_TYPE", "TEL"}, {"TRACE", "08/01/30"}, {"TRACE_CODE", "FU"}, {"MEMO", "Completed trace"}})
        f->call()->setText(field, value);
    f->okButton()->click();
    // OK deletes the form later, so deferred deletes are flushed before form_ is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // gtest builds the streamed message only on failure, so front() is read only when errors holds
    // something.
    EXPECT_TRUE(recorded_.errors.empty()) << recorded_.errors.front().toStdString();
    EXPECT_TRUE(form_.isNull()) << "OK closes the form";
    EXPECT_TRUE(recorded_.ui->informations.empty());

    auto calls = table("SALECALL.DBF");
    // The folder starts with two calls, so the new call is the third record.
    ASSERT_EQ(calls->recordCount(), 3u);
    calls->go(3);
    EXPECT_EQ(calls->getText("ADD_METH"), "M");
    EXPECT_EQ(calls->getText("SOURCE"), "SL");
    auto traces = table("TRACES.DBF");
    ASSERT_EQ(traces->recordCount(), 1u);
    traces->go(1);
    // The description is SC- followed by the trace code's description, which is Follow up for FU.
    EXPECT_EQ(traces->getText("TRACE_DESC"), "SC-Follow up");
    EXPECT_EQ(traces->getText("KEY"), calls->getText("KEY"));

    auto accounts = table("ACCOUNT.DBF");
    accounts->go(1);
    EXPECT_EQ(accounts->getText("LAST_CALL"), db::Date::today().display());
    EXPECT_EQ(accounts->getText("NEXT_TRACE"), "08/01/30") << "the sooner trace becomes the next one";
}

// 09/01/30 is later than the stored 08/01/30, so the account keeps its next trace.
TEST_F(AddCallFormTest, ALaterTraceLeavesTheAccountsNextTrace) {
    setNextTrace("08/01/30");
    TAddCall* f = open();
    for (const auto& [field, value] :
         std::map<std::string, std::string>{{"CALL_TYPE", "TEL"}, {"TRACE", "09/01/30"}, {"TRACE_CODE", "FU"}})
        f->call()->setText(field, value);
    // ok() is called directly, with no click and no deferred-delete flush, since only the tables
    // are checked.
    f->ok();
    auto accounts = table("ACCOUNT.DBF");
    accounts->go(1);
    EXPECT_EQ(accounts->getText("NEXT_TRACE"), "08/01/30");
}

// GONE matches no account, so the statistics update fails and is reported, yet the call is still
// posted as the third record.
TEST_F(AddCallFormTest, AnAccountThatIsNotThereIsReportedAndTheCallStaysStored) {
    TAddCall* f = open("GONE");
    f->call()->setText("CALL_TYPE", "TEL");
    f->ok();
    ASSERT_EQ(recorded_.ui->informations.size(), 1u);
    EXPECT_EQ(recorded_.ui->informations[0], QStringLiteral("Account Statistic Not Updated!"));
    EXPECT_EQ(table("SALECALL.DBF")->recordCount(), 3u);
}

// Cancel drops the appended call, leaving the folder's two calls.
TEST_F(AddCallFormTest, CancelDiscardsTheCall) {
    TAddCall* f = open();
    f->cancelButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_.isNull());
    EXPECT_EQ(table("SALECALL.DBF")->recordCount(), 2u);
}

}  // namespace
}  // namespace vv::calls
