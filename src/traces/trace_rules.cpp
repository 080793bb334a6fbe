/*
 * Holds the traces window's rules as plain functions over db::Table, so they run without any
 * widget. The field lists and the filter text are fixed values. lastMissingTraceField walks the
 * required list, and writeTraceStamps aligns EVENT_NO and stamps the dates before a post.
 * TraceCodeRules seeks each code in the table handed over at construction, empties an unknown
 * code, and, for the file code of an inserted trace, copies account fields across. closeTraces and
 * reopenTraces move the table's cursor to each record in turn, then edit, stamp and post it.
 */
#include "traces/trace_rules.h"

#include <QDate>
#include <QLocale>

#include "shared/field_text.h"
#include "data/catalogue.h"
#include "shared/required_fields.h"
#include "shared/xbase_literal.h"

namespace vv::traces {

namespace {

// True only for a new record not yet posted; fileCode copies account fields into such traces
// alone.
bool isInsert(const db::Table& t) { return t.state() == db::Table::State::Insert; }

QString text(const db::Table& t, std::string_view field) { return QString::fromStdString(t.getText(field)); }

}  // namespace

std::string openTracesFilter() { return "status = 'O'"; }

QString openTracesFilterText(const QString& value) {
    // Without a salesperson there is nothing to say about one.
    if (value.trimmed().isEmpty()) return QStringLiteral("Status=O");
    // Example: value "JS" gives "Sales ID = JS and Status=O"; the value is only tested after
    // trimming, and it is inserted untrimmed.
    return QStringLiteral("Sales ID = ") + value + QStringLiteral(" and Status=O");
}

bool isOverdue(db::Date traceDate, db::Date today) {
    // An empty date sorts before every day, so it is overdue as well.
    return traceDate.isEmpty() || traceDate < today;
}

const std::vector<std::string>& copiedTraceFields() {
    static const std::vector<std::string> fields{"FILE_CODE", "EVENT_NO", "TRACE_DATE", "TRACE_CODE", "TRACE_DESC",
                                                 "BOOK_NAME", "C_FIRST",  "C_LAST",     "C_PHONE",    "C_EXT",
                                                 "SALES_ID",  "STATUS",   "FROM_ID",    "MEMO"};
    return fields;
}

const std::vector<std::string>& traceRequiredFields() {
    static const std::vector<std::string> fields{"TRACE_CODE", "SALES_ID", "C_LAST", "TRACE_DATE", "FILE_CODE"};
    return fields;
}

std::string lastMissingTraceField(const db::Table& trace) {
    // Walks the whole list without stopping, so the last failing field wins: with TRACE_CODE and
    // FILE_CODE both empty the result is FILE_CODE. An empty result means every required field is
    // filled.
    std::string last;
    for (const std::string& field : traceRequiredFields())
        if (shared::RequiredFields::fieldEmpty(trace, field)) last = field;
    return last;
}

std::string alignedEventNo(const std::string& typed) {
    // Example: "1234567" becomes "123456", "42" becomes four spaces then "42", and an empty one
    // becomes six spaces.
    if (typed.size() >= 6) return typed.substr(0, 6);
    return std::string(6 - typed.size(), ' ') + typed;
}

void writeTraceStamps(db::Table& trace, const TraceStamps& stamps) {
    // Aligned on every save, new or edited, so a value typed while editing is stored the same way.
    trace.setText("EVENT_NO", alignedEventNo(trace.getText("EVENT_NO")));
    if (stamps.kind == shared::EntryKind::New) {
        trace.setDate("ADDED", stamps.today);
        trace.setText("ADD_METH", "M");
        trace.setText("KEY", stamps.makeKey());
    }
    trace.setDate("MODIFIED", stamps.today);
}

const std::vector<std::string>& traceContactFields() {
    static const std::vector<std::string> fields{"C_SAL", "C_FIRST", "C_LAST", "ACCT_NAME", "ADDR1",
                                                 "ADDR2", "CITY",    "STATE",  "ZIP",       "C_PHONE",
                                                 "C_EXT", "C_FAX",   "EMAIL",  "SALES_ID"};
    return fields;
}

shared::CodeLookup TraceCodeRules::fileCode(db::Table& trace) const {
    const std::string code = trace.getText("FILE_CODE");
    // An empty code passes here; FILE_CODE is also on traceRequiredFields, which the save checks.
    if (code.empty()) return {true, std::nullopt};
    db::Table& accounts = *tables_.accounts;
    // On success the copy below reads the accounts table's current record, the one seek landed on.
    if (!accounts.seek(code)) {
        trace.setText("FILE_CODE", "");
        return {false, QStringLiteral("Account Not Found!")};
    }
    // An existing trace keeps the account fields it already holds and shows no account name.
    if (!isInsert(trace)) return {true, std::nullopt};
    for (const char* field : {"ACCT_NAME", "ADDR1", "ADDR2", "CITY", "STATE", "ZIP", "SALES_ID", "U_CODE1", "U_CODE2",
                              "U_CODE3", "U_CODE4", "U_CODE5"})
        shared::setFitted(trace, field, accounts.getText(field));
    return {true, text(accounts, "ACCT_NAME")};
}

shared::CodeLookup TraceCodeRules::salesId(db::Table& trace) const {
    const std::string code = trace.getText("SALES_ID");
    if (code.empty()) return {true, std::nullopt};
    db::Table& salespeople = *tables_.salespeople;
    if (!salespeople.seek(code)) {
        trace.setText("SALES_ID", "");
        return {false, QStringLiteral("Unknown Salesperson!")};
    }
    // Example: SFIRST "Ann  " and SLAST "Lee " show as "Ann Lee".
    return {true, text(salespeople, "SFIRST").trimmed() + QLatin1Char(' ') + text(salespeople, "SLAST").trimmed()};
}

shared::CodeLookup TraceCodeRules::traceCode(db::Table& trace) const {
    const std::string code = trace.getText("TRACE_CODE");
    if (code.empty()) return {true, std::nullopt};
    db::Table& codes = *tables_.traceCodes;
    // An unknown trace code returns no message text, and its description is emptied along with it.
    if (!codes.seek(code)) {
        trace.setText("TRACE_CODE", "");
        trace.setText("TRACE_DESC", "");
        return {false, std::nullopt};
    }
    shared::setFitted(trace, "TRACE_DESC", codes.getText("TR_DESC"));
    return {true, std::nullopt};
}

CompleteAction completeAction(const std::string& currentStatus) {
    // Any other status, including an empty or lower-case one, falls through to None.
    if (currentStatus == kOpen) return CompleteAction::Close;
    if (currentStatus == kClosed) return CompleteAction::Reopen;
    return CompleteAction::None;
}

shared::AddCallPrefill closeTraces(db::Table& traces, const std::vector<uint32_t>& recnos, db::Date today,
                                   const std::string& user) {
    shared::AddCallPrefill last;
    for (uint32_t recno : recnos) {
        // A record number that is no longer in the table is skipped, not reported.
        if (!traces.hasRecord(recno)) continue;
        traces.go(recno);
        // Read before the edit, so the prefill holds the trace as it was; each pass overwrites it,
        // so only the last trace closed survives.
        last = shared::readPrefill(traces);
        // Example: "AB12" becomes "AB12" followed by six spaces; a longer code is kept whole.
        if (last.fileCode.size() < 10) last.fileCode.resize(10, ' ');
        traces.edit();
        traces.setDate("COMP_DATE", today);
        traces.setText("COMP_BY", user);
        traces.setText("STATUS", kClosed);
        traces.setDate("MODIFIED", today);
        traces.post();
    }
    return last;
}

void reopenTraces(db::Table& traces, const std::vector<uint32_t>& recnos, db::Date today) {
    for (uint32_t recno : recnos) {
        if (!traces.hasRecord(recno)) continue;
        traces.go(recno);
        traces.edit();
        // The completion date is cleared by writing empty text rather than through setDate.
        traces.setText("COMP_DATE", "");
        traces.setText("COMP_BY", "");
        traces.setText("STATUS", kOpen);
        traces.setDate("MODIFIED", today);
        traces.post();
    }
}

}  // namespace vv::traces
