/*
 * Tests the call entry rules apart from any window. The fixture opens the calls table and the four
 * lookup tables in a fresh calls folder, each lookup table on the index tag its code is searched
 * by. CallCodeRules is built over those tables for either the Window or the QuickCall form.
 * enter() puts the calls table into Insert, on a new blank record, or into Edit, on the second
 * record, after cancelling whatever the previous case left pending. Table-driven cases then set
 * fields and check what lastMissingField, the exit checks, weekdayLabel, traceWantedOnEdit and the
 * contact copy return or write.
 */
#include "calls/call_entry_rules.h"

#include <map>

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

#include "calls_fixture.h"
#include "db/table.h"
#include "shared/contact_pick.h"
#include "support/temp_dir.h"

namespace vv::calls {
namespace {

using State = db::Table::State;

class CallEntryRulesTest : public ::testing::Test {
protected:
    CallEntryRulesTest() {
        test::makeCallsFolder(dir_.str());
        calls_ = db::Table::open(dir_.str(), "SALECALL.DBF");
        // The index tags make each lookup search by its code, for example ACME in ACCOUNT.DBF by
        // FILE_CODE.
        accounts_ = open("ACCOUNT.DBF", "FILE_CODE");
        salespeople_ = open("MASTPER.DBF", "SALES_ID");
        callTypes_ = open("SALECODE.DBF", "SALE_CODE");
        traceCodes_ = open("TRACCODE.DBF", "TR_CODE");
    }

    std::unique_ptr<db::Table> open(const std::string& file, const std::string& tag) {
        auto t = db::Table::open(dir_.str(), file);
        t->setIndexName(tag);
        return t;
    }

    CallCodeRules rules(CallForm form) {
        // The rules take accounts, salespeople, call types and trace codes in that order, plus the
        // form that changes what they copy and refuse.
        return CallCodeRules({accounts_.get(), salespeople_.get(), callTypes_.get(), traceCodes_.get()}, form);
    }

    // The call in the wanted state: a blank new call, or the newest call edited.
    void enter(State state) {
        // A record still in Insert or Edit from the previous case is cancelled, so no case
        // inherits another's values.
        if (calls_->state() != State::Browse) calls_->cancel();
        if (state == State::Insert) {
            calls_->append();
        } else {
            // The second record is the newest call, which already carries an account and a trace
            // code.
            calls_->go(2);
            calls_->edit();
        }
    }

    test::TempDir dir_;
    std::unique_ptr<db::Table> calls_, accounts_, salespeople_, callTypes_, traceCodes_;
};

// lastMissingField checks its fields in a fixed order and returns the last one that fails, or an
// empty string when none fails. From the cases, the order is the trace pair, CALL_TYPE, SALES_ID,
// C_LAST, ACCT_NAME, DATE, then FILE_CODE. With a trace date and no code, an empty SALES_ID and an
// empty DATE, the answer is DATE. A blank file code of three spaces counts as missing.
TEST_F(CallEntryRulesTest, OkToSaveFocusesTheLastFailingFieldOfItsList) {
    const std::map<std::string, std::string> complete{{"FILE_CODE", "ACME"}, {"DATE", "07/15/24"},
                                                      {"ACCT_NAME", "Acme"}, {"C_LAST", "Doe"},
                                                      {"SALES_ID", "ABC"},   {"CALL_TYPE", "TEL"}};
    struct Case {
        const char* name;
        std::map<std::string, std::string> change;
        std::string focus;
    } cases[] = {
        {"complete", {}, ""},
        {"complete with trace date and code", {{"TRACE", "08/01/24"}, {"TRACE_CODE", "FU"}}, ""},
        {"trace date without code", {{"TRACE", "08/01/24"}}, "TRACE_CODE"},
        {"trace code without date", {{"TRACE_CODE", "FU"}}, "TRACE"},
        {"no call type", {{"CALL_TYPE", ""}}, "CALL_TYPE"},
        {"no sales rep", {{"SALES_ID", ""}}, "SALES_ID"},
        {"no last name", {{"C_LAST", ""}}, "C_LAST"},
        {"no account name", {{"ACCT_NAME", ""}}, "ACCT_NAME"},
        {"no date", {{"DATE", ""}}, "DATE"},
        {"no file code", {{"FILE_CODE", ""}}, "FILE_CODE"},
        {"blank file code", {{"FILE_CODE", "   "}}, "FILE_CODE"},
        {"several: the last in the list wins", {{"TRACE", "08/01/24"}, {"SALES_ID", ""}, {"DATE", ""}}, "DATE"},
        {"several, file code last", {{"CALL_TYPE", ""}, {"FILE_CODE", ""}}, "FILE_CODE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter(State::Insert);
        // The complete set is written first and the case's changes after it, so a change overrides
        // a complete value.
        for (const auto& [field, value] : complete) calls_->setText(field, value);
        for (const auto& [field, value] : c.change) calls_->setText(field, value);
        EXPECT_EQ(lastMissingField(*calls_), c.focus);
    }
}

// The exit checks: what each finds, shows, copies and refuses, by form and table state.
TEST_F(CallEntryRulesTest, ExitChecksByFieldFormAndState) {
    struct Case {
        const char* name;
        CallForm form;
        State state;
        // Each case's check is a lambda, so one table can call any of the exit checks against the
        // same rules and calls table.
        std::function<CodeLookup(CallCodeRules&, db::Table&)> check;
        bool found;
        std::optional<QString> label;
    };
    // Codes that are found show their description as a label only in a new call, except the sales
    // rep, whose name also shows when editing. Unknown codes give no label.
    const Case cases[] = {
        {"file code, new call", CallForm::Window, State::Insert, [](auto& r, auto& c) { return r.fileCode(c, "ACME"); },
         true, QStringLiteral("Acme Travel")},
        {"file code, editing", CallForm::Window, State::Edit, [](auto& r, auto& c) { return r.fileCode(c, "ACME"); },
         true, std::nullopt},
        {"unknown file code", CallForm::Window, State::Insert, [](auto& r, auto& c) { return r.fileCode(c, "NOPE"); },
         false, std::nullopt},
        {"sales rep, new call", CallForm::Window, State::Insert, [](auto& r, auto& c) { return r.salesId(c, "ABC"); },
         true, QStringLiteral("Ann Baker")},
        {"sales rep, editing", CallForm::Window, State::Edit, [](auto& r, auto& c) { return r.salesId(c, "XYZ"); },
         true, QStringLiteral("Xavier Young")},
        {"unknown sales rep", CallForm::Window, State::Edit, [](auto& r, auto& c) { return r.salesId(c, "QQQ"); },
         false, std::nullopt},
        {"CC, new call", CallForm::Window, State::Insert, [](auto& r, auto& c) { return r.salesId2(c, "ABC"); }, true,
         QStringLiteral("Ann Baker")},
        {"CC, editing", CallForm::Window, State::Edit, [](auto& r, auto& c) { return r.salesId2(c, "ABC"); }, true,
         std::nullopt},
        {"call type, new call", CallForm::Window, State::Insert, [](auto& r, auto& c) { return r.callType(c, "VIS"); },
         true, QStringLiteral("Visit")},
        {"call type, editing", CallForm::Window, State::Edit, [](auto& r, auto& c) { return r.callType(c, "VIS"); },
         true, std::nullopt},
        {"unknown call type", CallForm::Window, State::Edit, [](auto& r, auto& c) { return r.callType(c, "ZZ"); },
         false, std::nullopt},
        {"trace code, new call", CallForm::Window, State::Insert, [](auto& r, auto& c) { return r.traceCode(c, "FU"); },
         true, QStringLiteral("Follow up")},
        {"unknown trace code", CallForm::QuickCall, State::Insert,
         [](auto& r, auto& c) { return r.traceCode(c, "ZZ"); }, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter(c.state);
        // The rules are rebuilt for each case because the form differs between cases.
        CallCodeRules r = rules(c.form);
        const CodeLookup result = c.check(r, *calls_);
        EXPECT_EQ(result.found, c.found);
        EXPECT_EQ(result.label, c.label);
    }
}

// Only a new call of the Window form may keep an unknown file code. Editing, or the QuickCall
// form, refuses it.
TEST_F(CallEntryRulesTest, AnUnknownFileCodeIsRefusedExceptInANewCallOfTheWindow) {
    EXPECT_FALSE(rules(CallForm::Window).fileCodeRejected(State::Insert));
    EXPECT_TRUE(rules(CallForm::Window).fileCodeRejected(State::Edit));
    EXPECT_TRUE(rules(CallForm::QuickCall).fileCodeRejected(State::Insert));
}

TEST_F(CallEntryRulesTest, AKnownFileCodeCopiesTheAccountIntoANewCallOnly) {
    enter(State::Insert);
    // A known code copies the account into a new call: name, address, city, salesperson, segment
    // and user codes.
    rules(CallForm::Window).fileCode(*calls_, "ACME");
    EXPECT_EQ(calls_->getText("ACCT_NAME"), "Acme Travel");
    // The account's address is longer than the call's ADDR1, so the copy keeps its first 30
    // places.
    EXPECT_EQ(calls_->getText("ADDR1"), "1 Long Account Address Line Of") << "cut to the call's 30 places";
    EXPECT_EQ(calls_->getText("CITY"), "Reno");
    EXPECT_EQ(calls_->getText("SALES_ID"), "ABC");
    EXPECT_EQ(calls_->getText("SEGMENT"), "CO");
    EXPECT_EQ(calls_->getText("U_CODE1"), "U1");
    EXPECT_EQ(calls_->getText("U_CODE5"), "U5");

    enter(State::Insert);
    // The QuickCall form copies the account name and address but leaves the segment and user codes
    // empty.
    rules(CallForm::QuickCall).fileCode(*calls_, "ACME");
    EXPECT_EQ(calls_->getText("ACCT_NAME"), "Acme Travel");
    EXPECT_EQ(calls_->getText("SEGMENT"), "") << "the quick call form copies no segment";
    EXPECT_EQ(calls_->getText("U_CODE1"), "");

    enter(State::Edit);
    // In Edit the second record's account fields stay as they were, even after the file code
    // changes to BOLT.
    calls_->setText("FILE_CODE", "BOLT");
    rules(CallForm::Window).fileCode(*calls_, "BOLT");
    EXPECT_EQ(calls_->getText("ACCT_NAME"), "Acme Travel") << "editing keeps the call's account fields";
}

TEST_F(CallEntryRulesTest, TheTraceDatesWeekdayShowsOnlyForANewCall) {
    const db::Date monday = db::Date::fromYmd(2024, 7, 15);
    // QLocale numbers Monday as 1, and 2024-07-15 is a Monday, so a new call shows that day's long
    // name.
    EXPECT_EQ(shared::weekdayLabel(monday, State::Insert), QLocale::system().dayName(1, QLocale::LongFormat));
    // When editing, the label is an empty string, while an empty date gives no value at all.
    EXPECT_EQ(shared::weekdayLabel(monday, State::Edit), QString());
    EXPECT_EQ(shared::weekdayLabel(db::Date(), State::Insert), std::nullopt);
}

TEST_F(CallEntryRulesTest, EditWantsATraceOnlyForACallWithoutTraceDateAndCode) {
    // The first record has neither a trace date nor a trace code, so editing it asks for a trace.
    calls_->go(1);
    EXPECT_TRUE(traceWantedOnEdit(*calls_));
    calls_->go(2);
    EXPECT_FALSE(traceWantedOnEdit(*calls_));
    calls_->edit();
    calls_->setText("TRACE", "");
    // The second record keeps its trace code after TRACE is cleared, and that alone stops the
    // request.
    EXPECT_FALSE(traceWantedOnEdit(*calls_)) << "a trace code alone is enough";
}

TEST_F(CallEntryRulesTest, TheContactPickCopiesTheContactAndOffersTheAccountsContacts) {
    // The filter quotes the code for the contacts lookup, and an empty code gives no filter, so
    // all contacts are offered.
    EXPECT_EQ(shared::contactLookupFilter("ACME"), "file_code = 'ACME'");
    EXPECT_EQ(shared::contactLookupFilter(""), "");
    enter(State::Insert);
    // This copies the first contact record into the call through the field list from
    // callContactFields.
    shared::copyContactInto(*calls_, dir_.str(), 1, callContactFields());
    EXPECT_EQ(calls_->getText("C_SAL"), "Ms.");
    EXPECT_EQ(calls_->getText("C_FIRST"), "Jane");
    EXPECT_EQ(calls_->getText("C_LAST"), "Doe");
    EXPECT_EQ(calls_->getText("C_TITLE"), "Buyer");
    EXPECT_EQ(calls_->getText("ZIP"), "89502");
    EXPECT_EQ(calls_->getText("EMAIL"), "jane@acme.example");
    EXPECT_EQ(calls_->getText("FILE_CODE"), "") << "the contact's account is not compared or copied";
}

}  // namespace
}  // namespace vv::calls
