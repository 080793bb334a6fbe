/*
 * Drives TrackingEntry directly over fixture tables, without the window. A fixed clock pins today
 * at 10 May 2024 and fixes the key parts, so new-record defaults, save stamps and keys have exact
 * expected values. Each test starts a record the way Add does (append, then writeNewRecord) or
 * edits a fixture record, runs a check or a save, and reads the result back, cancelling so the
 * next case starts clean. The entry remembers the last saved corporate number and segment across
 * records until told to forget them.
 */
#include "tracking/tracking_entry.h"

#include <functional>

#include <gtest/gtest.h>

#include "tracking_fixture.h"

namespace vv::tracking {
namespace {

const db::Date kToday = db::Date::fromYmd(2024, 5, 10);

// Every value the entry can take from the clock is fixed here, including the random part of new
// keys.
TrackingClock fixedClock() {
    TrackingClock clock;
    clock.today = [] { return kToday; };
    clock.keys.clock = [] { return data::LocalTime{14, 5, 9, 42}; };
    clock.keys.randomBelow100000 = [] { return 4711; };
    return clock;
}

// The rules over the window's tables, opened as the window opens them.
class TrackingEntryTest : public ::testing::Test {
protected:
    // The tables are declared before entry_, so they are opened first and outlive it. entry_ gets
    // them as plain pointers, and the rate code table may be null.
    TrackingEntryTest()
        : sales_(folder_.open("SALES.DBF", "DATE")),
          accounts_(folder_.open("ACCOUNT.DBF", "CORP_NO")),
          segments_(folder_.open("MASTSEG.DBF", "SEGMENT")),
          rates_(folder_.open("RATECODE.DBF", "CODE")),
          entry_({sales_.get(), accounts_.get(), segments_.get(), rates_.get()}, fixedClock()) {}

    db::Table& sales() { return *sales_; }

    // A new record as Add starts it, with `values` typed over it.
    void startNew(const test::Row& values = {}) {
        // Append first, then writeNewRecord fills the defaults; the typed values go in last so no
        // default overwrites them.
        sales().append();
        entry_.writeNewRecord("HOTEL");
        for (const auto& [field, value] : values) sales().setText(field, value);
    }

    // Saves the pending record as OK does, and rereads it by key.
    std::unique_ptr<db::Table> save(shared::EntryKind kind) {
        // KEY is read after writeSaveValues because saving a new record stamps it there.
        // rememberSaved after post is what lets the next Add bring back the corporate number and
        // segment.
        entry_.writeSaveValues(kind, "HOTEL", "XXX");
        const std::string key = sales().getText("KEY");
        sales().post();
        entry_.rememberSaved();
        // A second table opened on the KEY index finds the saved record by its key.
        auto stored = folder_.open("SALES.DBF", "KEY");
        EXPECT_TRUE(stored->seek(key)) << key;
        return stored;
    }

    test::TrackingFolder folder_;
    std::unique_ptr<db::Table> sales_, accounts_, segments_, rates_;
    TrackingEntry entry_;
};

// Yesterday is 9 May 2024. CORP_NO is blank only because nothing has been saved yet for the entry
// to bring back.
TEST_F(TrackingEntryTest, ANewRecordStartsYesterdayWithNothingCounted) {
    startNew();
    EXPECT_EQ(sales().getText("LOCCODE"), "HOTEL");
    EXPECT_EQ(sales().getDate("DATE"), kToday.addDays(-1));
    EXPECT_EQ(sales().getText("CORP_NO"), "") << "nothing saved yet";
    EXPECT_EQ(sales().getText("RATE_TIER"), "0");
    EXPECT_EQ(sales().getText("ROOMS"), "0");
    EXPECT_EQ(sales().getText("RATE"), "0.00");
    EXPECT_EQ(sales().getText("RMREV"), "0.00");
}

// On New with the account found, the salesperson comes from the account, and the segment only if
// it was empty; on Existing both stay. NotFound clears the number, and on New the salesperson too.
// An empty number changes nothing, and C10 does not match C100.
TEST_F(TrackingEntryTest, CorpNoCheckFillsSalespersonAndOnlyAnEmptySegmentWhenAdding) {
    struct Case {
        shared::EntryKind kind;
        const char* corpNo;
        const char* segmentBefore;
        CorpNoCheck::Outcome outcome;
        const char* corpNoAfter;
        const char* salesIdAfter;
        const char* segmentAfter;
    } cases[] = {
        {shared::EntryKind::New, "C100", "", CorpNoCheck::Outcome::Found, "C100", "AB", "CORP"},
        {shared::EntryKind::New, "C100", "LEIS", CorpNoCheck::Outcome::Found, "C100", "AB", "LEIS"},
        {shared::EntryKind::Existing, "C100", "", CorpNoCheck::Outcome::Found, "C100", "ZZ", ""},
        {shared::EntryKind::New, "C555", "LEIS", CorpNoCheck::Outcome::NotFound, "", "", "LEIS"},
        {shared::EntryKind::Existing, "C555", "LEIS", CorpNoCheck::Outcome::NotFound, "", "ZZ", "LEIS"},
        {shared::EntryKind::New, "", "", CorpNoCheck::Outcome::Empty, "", "ZZ", ""},
        {shared::EntryKind::New, "C10", "", CorpNoCheck::Outcome::NotFound, "", "", ""},  // exact, not a prefix
    };
    for (const Case& c : cases) {
        startNew({{"CORP_NO", c.corpNo}, {"SEGMENT", c.segmentBefore}, {"SALES_ID", "ZZ"}});
        const CorpNoCheck check = entry_.checkCorpNo(c.kind);
        EXPECT_EQ(check.outcome, c.outcome) << (c.kind == shared::EntryKind::New ? "new " : "existing ") << c.corpNo;
        EXPECT_EQ(check.accountName, c.outcome == CorpNoCheck::Outcome::Found ? "Acme Travel" : "");
        EXPECT_EQ(sales().getText("CORP_NO"), c.corpNoAfter)
            << (c.kind == shared::EntryKind::New ? "new " : "existing ") << c.corpNo;
        EXPECT_EQ(sales().getText("SALES_ID"), c.salesIdAfter)
            << (c.kind == shared::EntryKind::New ? "new " : "existing ") << c.corpNo;
        EXPECT_EQ(sales().getText("SEGMENT"), c.segmentAfter)
            << (c.kind == shared::EntryKind::New ? "new " : "existing ") << c.corpNo;
        // Cancel drops the appended record, so each case starts from a fresh Add.
        sales().cancel();
    }
}

// With a known account, the typed segment is compared to the account's, and the account's segment
// is reported. With no account or an unknown one, a known segment is simply Found. An unknown
// segment is cleared, and an empty one stays Empty.
TEST_F(TrackingEntryTest, SegmentCheckWarnsWhenTheAccountHasAnother) {
    struct Case {
        const char* corpNo;
        const char* segment;
        SegmentCheck::Outcome outcome;
        const char* warning;
        const char* segmentAfter;
    } cases[] = {
        {"C100", "CORP", SegmentCheck::Outcome::MatchesAccount, "CORP", "CORP"},
        {"C100", "LEIS", SegmentCheck::Outcome::DiffersFromAccount, "CORP", "LEIS"},
        {"", "LEIS", SegmentCheck::Outcome::Found, "", "LEIS"},
        {"C555", "LEIS", SegmentCheck::Outcome::Found, "", "LEIS"},
        {"C100", "NOPE", SegmentCheck::Outcome::NotFound, "", ""},
        {"C100", "", SegmentCheck::Outcome::Empty, "", ""},
    };
    for (const Case& c : cases) {
        startNew({{"CORP_NO", c.corpNo}, {"SEGMENT", c.segment}});
        const SegmentCheck check = entry_.checkSegment();
        EXPECT_EQ(check.outcome, c.outcome) << c.corpNo << '/' << c.segment;
        EXPECT_EQ(check.accountSegment, c.warning) << c.corpNo << '/' << c.segment;
        EXPECT_EQ(sales().getText("SEGMENT"), c.segmentAfter) << c.corpNo << '/' << c.segment;
        sales().cancel();
    }
}

TEST_F(TrackingEntryTest, RateCodesAreLookedUpExactly) {
    // Only whole codes match: RAC does not match RACK.
    EXPECT_TRUE(entry_.rateCodeKnown("RACK"));
    EXPECT_FALSE(entry_.rateCodeKnown("RAC"));
    EXPECT_FALSE(entry_.rateCodeKnown("NONE"));
    TrackingEntry withoutRates({sales_.get(), accounts_.get(), segments_.get(), nullptr}, fixedClock());
    EXPECT_TRUE(withoutRates.rateCodeKnown("NONE")) << "no rate code table: nothing to check against";
}

TEST_F(TrackingEntryTest, SavingANewRecordDerivesRevenueAccountValuesAndStamps) {
    startNew({{"CORP_NO", "C100"},
              {"SEGMENT", "GOVT"},
              {"SALES_ID", "AB"},
              {"ROOMS", "12"},
              {"RATE", "89.50"},
              {"RMREV", "5"},
              {"POST_METH", "Q"},
              {"LOCCODE", "OTHER"},
              {"STATE", "TX"}});
    // The revenue of 12 rooms at 89.50, 1074.00, replaces the typed 5. LOCCODE takes the HOTEL
    // passed to the save over the typed OTHER, and POST_METH becomes M. The account's parent, user
    // codes, state and zip replace what was typed.
    auto stored = save(shared::EntryKind::New);
    EXPECT_EQ(stored->getText("RMREV"), "1074.00");
    EXPECT_EQ(stored->getText("SEG_TYPE"), "G") << "the type of the record's own segment";
    EXPECT_EQ(stored->getText("LOCCODE"), "HOTEL");
    EXPECT_EQ(stored->getText("PARENT_ID"), "P1");
    EXPECT_EQ(stored->getText("U_CODE1"), "U1");
    EXPECT_EQ(stored->getText("U_CODE2"), "");
    EXPECT_EQ(stored->getText("U_CODE5"), "U5");
    EXPECT_EQ(stored->getText("STATE"), "NY") << "the account's, over what was typed";
    EXPECT_EQ(stored->getText("ZIP"), "10001");
    EXPECT_EQ(stored->getText("POST_METH"), "M");
    EXPECT_EQ(stored->getText("USER"), "XXX");
    EXPECT_EQ(stored->getDate("ADDED"), kToday);
    EXPECT_EQ(stored->getDate("MODIFIED"), kToday);
    EXPECT_EQ(stored->getText("ADD_METH"), "M");
    EXPECT_EQ(stored->getText("SOURCE"), "SL");
    // The key is the random 4711 padded to six digits, then hour 14, minute 05 and second 09 in
    // two digits each, and the last clock part, 42, in three.
    EXPECT_EQ(stored->getText("KEY"), "004711140509042");
}

TEST_F(TrackingEntryTest, AccountValuesComeFromTheRecordsOwnAccount) {
    // The last check looked at C100, but the record names C200: C200's values go in.
    startNew({{"CORP_NO", "C100"}, {"SEGMENT", "CORP"}, {"SALES_ID", "AB"}});
    entry_.checkCorpNo(shared::EntryKind::New);
    // The check saw C100, so changing CORP_NO afterwards shows that the save looks the account up
    // again.
    sales().setText("CORP_NO", "C200");
    auto stored = save(shared::EntryKind::New);
    EXPECT_EQ(stored->getText("PARENT_ID"), "P2");
    EXPECT_EQ(stored->getText("U_CODE1"), "");
    EXPECT_EQ(stored->getText("STATE"), "CA");

    // An account that has gone: empty values rather than another account's.
    startNew({{"CORP_NO", "C999"}, {"SEGMENT", "CORP"}, {"SALES_ID", "AB"}, {"PARENT_ID", "XX"}});
    // Called without post, so the result is read from the pending record, which is then cancelled.
    entry_.writeSaveValues(shared::EntryKind::New, "HOTEL", "XXX");
    EXPECT_EQ(sales().getText("PARENT_ID"), "");
    EXPECT_EQ(sales().getText("ZIP"), "");
    sales().cancel();
}

TEST_F(TrackingEntryTest, SavingAnEditedRecordKeepsItsKeyAndAddedStamp) {
    sales().first();  // 03/01/24, C200, 3 at 33.37, added without stamps
    ASSERT_EQ(sales().getText("KEY"), "K2");
    sales().edit();
    entry_.fillBlanks();
    sales().setText("ROOMS", "4");
    auto stored = save(shared::EntryKind::Existing);
    // 4 rooms at 33.37 give 133.48: revenue is worked out again on an edited save too.
    EXPECT_EQ(stored->getText("RMREV"), "133.48");
    EXPECT_EQ(stored->getText("KEY"), "K2");
    EXPECT_EQ(stored->getDate("MODIFIED"), kToday);
    // An edit sets only MODIFIED; this record's blank ADDED, ADD_METH and SOURCE stay blank.
    EXPECT_TRUE(stored->getDate("ADDED").isEmpty());
    EXPECT_EQ(stored->getText("ADD_METH"), "");
    EXPECT_EQ(stored->getText("SOURCE"), "");
    EXPECT_EQ(stored->getText("PARENT_ID"), "P2");
}

TEST_F(TrackingEntryTest, EditTurnsBlankFiguresIntoZeros) {
    // A record appended and posted with nothing set comes back blank, and fillBlanks writes each
    // figure as zero in its own format.
    sales().append();
    sales().post();
    sales().edit();
    entry_.fillBlanks();
    EXPECT_EQ(sales().getText("ROOMS"), "0");
    EXPECT_EQ(sales().getText("RATE"), "0.00");
    EXPECT_EQ(sales().getText("RMREV"), "0.00");
    EXPECT_EQ(sales().getText("RATE_TIER"), "0");
    sales().cancel();

    sales().go(2);  // C200: 3 rooms
    sales().edit();
    // A tier set before fillBlanks stays, as do the 3 rooms already stored.
    sales().setText("RATE_TIER", "3");
    entry_.fillBlanks();
    EXPECT_EQ(sales().getText("ROOMS"), "3") << "figures that are there stay";
    EXPECT_EQ(sales().getText("RATE_TIER"), "3");
    sales().cancel();
}

// Extended Stay is a box that stores "N" when not ticked, touched or not.
TEST_F(TrackingEntryTest, ExtendedStayIsStoredNUnlessTicked) {
    const struct {
        const char* name;
        std::function<void()> start;
        const char* expected;
    } cases[] = {
        {"Add", [&] { startNew(); }, "N"},
        {"the record after a new one",
         [&] {
             // The follow-on record after a save starts through writeNextRecord instead of
             // writeNewRecord.
             sales().append();
             entry_.writeNextRecord(true);
         },
         "N"},
        {"Edit of a record stored blank",
         [&] {
             sales().go(1);
             sales().edit();
             entry_.fillBlanks();
         },
         "N"},
        {"Edit of a ticked record",
         [&] {
             sales().go(2);
             sales().edit();
             sales().setText("EXTSTAY", "Y");
             // The Y is posted first, so fillBlanks on the next edit sees a stored tick and keeps
             // it.
             sales().post();
             sales().edit();
             entry_.fillBlanks();
         },
         "Y"},
    };
    for (const auto& c : cases) {
        c.start();
        EXPECT_EQ(sales().getText("EXTSTAY"), c.expected) << c.name;
        sales().cancel();
    }
    startNew({{"CORP_NO", "C100"}, {"SEGMENT", "CORP"}, {"SALES_ID", "AB"}});
    // OK on a box never touched stores N as well.
    EXPECT_EQ(save(shared::EntryKind::New)->getText("EXTSTAY"), "N") << "what OK stores";
}

TEST_F(TrackingEntryTest, TheNextRecordCarriesTheDateAndWithKeepFieldsTheRest) {
    // The saved record's date carries over either way. keep decides whether the number, segment
    // and salesperson carry too, while the figures always restart at zero.
    for (const bool keep : {true, false}) {
        startNew({{"DATE", "04/30/24"},
                  {"CORP_NO", "C100"},
                  {"SEGMENT", "CORP"},
                  {"SALES_ID", "AB"},
                  {"ROOMS", "2"},
                  {"RATE", "10"}});
        save(shared::EntryKind::New);
        sales().append();
        entry_.writeNextRecord(keep);
        EXPECT_EQ(sales().getDate("DATE"), db::Date::fromYmd(2024, 4, 30));
        EXPECT_EQ(sales().getText("CORP_NO"), keep ? "C100" : "");
        EXPECT_EQ(sales().getText("SEGMENT"), keep ? "CORP" : "");
        EXPECT_EQ(sales().getText("SALES_ID"), keep ? "AB" : "");
        EXPECT_EQ(sales().getText("ROOMS"), "0");
        EXPECT_EQ(sales().getText("RATE"), "0.00");
        EXPECT_EQ(sales().getText("RATE_TIER"), "0");
        sales().cancel();
    }
    // Add (not the follow-on record) brings the last corporate number and
    // segment back whatever the switch, but a date of yesterday.
    startNew();
    // Add brings back the last saved number and segment, but not the salesperson, and takes
    // yesterday rather than the last date; forgetLastCorpNoAndSegment ends this.
    EXPECT_EQ(sales().getText("CORP_NO"), "C100");
    EXPECT_EQ(sales().getText("SEGMENT"), "CORP");
    EXPECT_EQ(sales().getText("SALES_ID"), "");
    EXPECT_EQ(sales().getDate("DATE"), kToday.addDays(-1));
    sales().cancel();
    entry_.forgetLastCorpNoAndSegment();
    startNew();
    EXPECT_EQ(sales().getText("CORP_NO"), "");
    sales().cancel();
}

TEST_F(TrackingEntryTest, DeletingCorrectsTheAccountsYearToDate) {
    // Record 1: 10 rooms, 1000.00 on 03/02/24, C100 holds exactly that.
    sales().go(1);
    // Record 1 is all of C100's year to date, so rooms, revenue and rate go to zero. The LAST_
    // fields take the deleted day's date, rooms and revenue, and the account is posted back to
    // Browse.
    EXPECT_EQ(entry_.correctAccountForDelete(), AccountCorrection::Corrected);
    auto acme = folder_.account("C100");
    ASSERT_TRUE(acme);
    EXPECT_EQ(acme->getText("YTD_ROOMS"), "0");
    EXPECT_EQ(acme->getText("YTD_RMREV"), "0.00");
    EXPECT_EQ(acme->getText("YTD_ADR"), "0.00");
    EXPECT_EQ(acme->getDate("LAST_BOOK"), db::Date::fromYmd(2024, 3, 2));
    EXPECT_EQ(acme->getText("LAST_RMS"), "10");
    EXPECT_EQ(acme->getText("LAST_REV"), "1000.00");
    EXPECT_EQ(acme->state(), db::Table::State::Browse);

    // Record 2: C200 keeps 10 rooms and 1200.00, 120.00 a room.
    sales().go(2);
    EXPECT_EQ(entry_.correctAccountForDelete(), AccountCorrection::Corrected);
    auto bolt = folder_.account("C200");
    EXPECT_EQ(bolt->getText("YTD_ROOMS"), "10");
    EXPECT_EQ(bolt->getText("YTD_RMREV"), "1200.00");
    EXPECT_EQ(bolt->getText("YTD_ADR"), "120.00");

    sales().go(3);
    // Record 3 has no corporate number and record 4 names no existing account; each outcome is
    // reported instead of a correction.
    EXPECT_EQ(entry_.correctAccountForDelete(), AccountCorrection::NoCorpNo);
    sales().go(4);
    EXPECT_EQ(entry_.correctAccountForDelete(), AccountCorrection::NotFound);
}

}  // namespace
}  // namespace vv::tracking
