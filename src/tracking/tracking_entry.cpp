/*
 * Holds the rules for entering tracking records, without widgets, on the window's SALES, ACCOUNT,
 * MASTSEG and optional RATECODE tables. writeNewRecord or fillBlanks prepares the record after
 * Append or Edit, and checkCorpNo, checkSegment and rateCodeKnown run as their fields are left.
 * writeSaveValues runs before Post and rememberSaved runs after it; the values it remembers feed
 * writeNextRecord and the next writeNewRecord. Account lookups go through findAccount, which
 * leaves ACCOUNT.DBF positioned on the match, and the account fields read afterwards depend on
 * that position. correctAccountForDelete writes the account between edit and post and cancels the
 * edit on any exception.
 */
#include "tracking/tracking_entry.h"

#include "db/table.h"
#include "tracking/account_totals.h"
#include "tracking/money.h"

namespace vv::tracking {

namespace {

// An empty string or one made only of spaces counts as blank; a tab is not treated as a space
// here.
bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The account fields a tracking record carries, by the same name in both tables.
constexpr const char* kExtendedStay = "EXTSTAY";

// On save, each of these is copied from the account row into the tracking record under the same
// name, or emptied when the corporate number finds no account.
const char* const kAccountValues[] = {"PARENT_ID", "U_CODE1", "U_CODE2", "U_CODE3",
                                      "U_CODE4",   "U_CODE5", "STATE",   "ZIP"};

}  // namespace

TrackingEntry::TrackingEntry(TrackingTables tables, TrackingClock clock) : tables_(tables), clock_(std::move(clock)) {}

// Shared by writeNewRecord and writeNextRecord so that both start a record the same way; the
// Extended Stay write is skipped on tables without that field.
void TrackingEntry::writeZeros() {
    sales().setText("RATE_TIER", "0");
    writeWhole(sales(), "ROOMS", 0);
    writeMoney(sales(), "RMREV", Money());
    writeMoney(sales(), "RATE", Money());
    if (hasExtendedStay()) sales().setText(kExtendedStay, "N");
}

// Older tracking tables have no Extended Stay field; they are entered without it.
bool TrackingEntry::hasExtendedStay() const { return sales().fieldIndex(kExtendedStay) >= 0; }

void TrackingEntry::writeNewRecord(const std::string& locCode) {
    sales().setText("LOCCODE", locCode);
    // The date defaults to the day before the clock's today, e.g. today 3/2 gives 3/1.
    sales().setDate("DATE", clock_.today().addDays(-1));
    sales().setText("CORP_NO", remembered_.corpNo);
    sales().setText("SEGMENT", remembered_.segment);
    writeZeros();
}

void TrackingEntry::fillBlanks() {
    if (sales().isBlank("ROOMS")) writeWhole(sales(), "ROOMS", 0);
    if (sales().isBlank("RMREV")) writeMoney(sales(), "RMREV", Money());
    if (sales().isBlank("RATE")) writeMoney(sales(), "RATE", Money());
    if (blank(sales().getText("RATE_TIER"))) sales().setText("RATE_TIER", "0");
    // An unticked box is "N" in every record the full edition writes.
    if (hasExtendedStay() && blank(sales().getText(kExtendedStay))) sales().setText(kExtendedStay, "N");
}

// A blank number never seeks and gives false; a true result leaves ACCOUNT.DBF on that account, so
// callers read its fields right after.
bool TrackingEntry::findAccount(const std::string& corpNo) { return !blank(corpNo) && tables_.accounts->seek(corpNo); }

// The kind only decides SALES_ID and SEGMENT: when editing, a found account does not overwrite the
// salesperson and a missing one does not clear it.
CorpNoCheck TrackingEntry::checkCorpNo(shared::EntryKind kind) {
    CorpNoCheck result;
    const std::string corpNo = sales().getText("CORP_NO");
    if (blank(corpNo)) return result;
    const bool adding = kind == shared::EntryKind::New;
    if (!findAccount(corpNo)) {
        result.outcome = CorpNoCheck::Outcome::NotFound;
        sales().setText("CORP_NO", "");
        if (adding) sales().setText("SALES_ID", "");
        return result;
    }
    const db::Table& account = *tables_.accounts;
    result.outcome = CorpNoCheck::Outcome::Found;
    result.accountName = account.getText("ACCT_NAME");
    if (adding) {
        sales().setText("SALES_ID", account.getText("SALES_ID"));
        if (blank(sales().getText("SEGMENT"))) sales().setText("SEGMENT", account.getText("SEGMENT"));
    }
    return result;
}

SegmentCheck TrackingEntry::checkSegment() {
    SegmentCheck result;
    const std::string segment = sales().getText("SEGMENT");
    if (blank(segment)) return result;
    if (!tables_.segments->seek(segment)) {
        result.outcome = SegmentCheck::Outcome::NotFound;
        sales().setText("SEGMENT", "");
        return result;
    }
    result.outcome = SegmentCheck::Outcome::Found;
    // The segment exists; it is compared only when the record's corporate number finds an account,
    // otherwise the outcome stays Found.
    if (!findAccount(sales().getText("CORP_NO"))) return result;
    result.accountSegment = tables_.accounts->getText("SEGMENT");
    result.outcome = result.accountSegment == segment ? SegmentCheck::Outcome::MatchesAccount
                                                      : SegmentCheck::Outcome::DiffersFromAccount;
    return result;
}

bool TrackingEntry::rateCodeKnown(const std::string& code) {
    // Without a rate code table every code, even a blank one, is accepted; with one, a blank code
    // is rejected before any seek.
    if (!tables_.rateCodes) return true;
    return !blank(code) && tables_.rateCodes->seek(code);
}

void TrackingEntry::writeSaveValues(shared::EntryKind kind, const std::string& locCode, const std::string& userId) {
    db::Table& record = sales();
    record.setText("LOCCODE", locCode);
    const std::string segment = record.getText("SEGMENT");
    // SEG_TYPE is refreshed only for a segment found in MASTSEG.DBF; otherwise the record keeps
    // whatever SEG_TYPE it had.
    if (!blank(segment) && tables_.segments->seek(segment))
        record.setText("SEG_TYPE", tables_.segments->getText("TYPE"));
    // Revenue is recomputed on every save and overwrites any typed revenue, e.g. rate 89.50 times
    // 3 rooms writes 268.50.
    writeMoney(record, "RMREV", readMoney(record, "RATE").times(readWhole(record, "ROOMS")));

    // The account values come from a fresh lookup of the corporate number the record holds now,
    // not from an earlier exit check.
    const bool accountFound = findAccount(record.getText("CORP_NO"));
    for (const char* field : kAccountValues)
        record.setText(field, accountFound ? tables_.accounts->getText(field) : std::string());

    record.setText("POST_METH", "M");
    record.setText("USER", userId);
    const db::Date today = clock_.today();
    // A new record gets ADDED, MODIFIED, add method, source and a fresh KEY; an edit moves only
    // MODIFIED and keeps its key and added date.
    if (kind == shared::EntryKind::New) {
        record.setDate("ADDED", today);
        record.setText("ADD_METH", "M");
        record.setDate("MODIFIED", today);
        record.setText("SOURCE", "SL");
        record.setText("KEY", data::makeRecordKey(clock_.keys));
    } else {
        record.setDate("MODIFIED", today);
    }
}

// Reads the record after Post, so what is remembered is what was saved; writeNextRecord and
// writeNewRecord copy from it.
void TrackingEntry::rememberSaved() {
    remembered_.date = sales().getDate("DATE");
    remembered_.corpNo = sales().getText("CORP_NO");
    remembered_.segment = sales().getText("SEGMENT");
    remembered_.salesId = sales().getText("SALES_ID");
}

// The date always carries over; without keepFields, the corporate number, segment and salesperson
// are left as the appended record has them.
void TrackingEntry::writeNextRecord(bool keepFields) {
    sales().setDate("DATE", remembered_.date);
    if (keepFields) {
        sales().setText("CORP_NO", remembered_.corpNo);
        sales().setText("SEGMENT", remembered_.segment);
        sales().setText("SALES_ID", remembered_.salesId);
    }
    writeZeros();
}

AccountCorrection TrackingEntry::correctAccountForDelete() {
    const std::string corpNo = sales().getText("CORP_NO");
    if (blank(corpNo)) return AccountCorrection::NoCorpNo;
    if (!findAccount(corpNo)) return AccountCorrection::NotFound;
    // The date, rooms and revenue are captured from the tracking record before the account is
    // touched, so the figures removed are those of the record about to be deleted.
    const TrackedDay day{sales().getDate("DATE"), readWhole(sales(), "ROOMS"), readMoney(sales(), "RMREV")};
    db::Table& account = *tables_.accounts;
    // If anything fails while the account is being written, cancel discards the partial edit
    // before the error passes on.
    account.edit();
    try {
        writeDeletion(account, day, withoutDay(readYearToDate(account), day));
        account.post();
    } catch (...) {
        account.cancel();
        throw;
    }
    return AccountCorrection::Corrected;
}

// Clears only the two values writeNewRecord copies; the remembered date and salesperson stay.
void TrackingEntry::forgetLastCorpNoAndSegment() {
    remembered_.corpNo.clear();
    remembered_.segment.clear();
}

}  // namespace vv::tracking
