/*
 * Applies the sales call entry rules without any widgets. It supplies fixed field lists for Copy
 * and the contact pick, and the required-field conditions walked before a call is stored.
 * CallCodeRules holds the lookups run when a code field is left. Each lookup seeks the code in its
 * own table from CallCodeTables and, once found, may copy account fields into the call or return
 * text for a label. CallForm and whether the call is in Insert state decide which. The lists and
 * conditions are function-local statics, built on first call and shared by every caller.
 */
#include "calls/call_entry_rules.h"

#include "shared/field_text.h"
#include "shared/required_fields.h"

namespace vv::calls {

namespace {

using shared::RequiredFields;

// Insert is the only state counted as a new call; every other state counts as editing for the
// lookups below.
bool isInsert(const db::Table& t) { return t.state() == db::Table::State::Insert; }

QString text(const db::Table& t, std::string_view field) { return QString::fromStdString(t.getText(field)); }

bool blank(const db::Table& t, std::string_view field) { return RequiredFields::fieldEmpty(t, field); }

}  // namespace

const std::vector<std::string>& copiedCallFields() {
    // Built once on first use and handed out by reference to every caller.
    static const std::vector<std::string> fields{
        "FILE_CODE", "ACCT_NAME", "C_SAL",   "C_FIRST", "C_LAST",  "C_TITLE", "ADDR1",   "ADDR2",
        "CITY",      "STATE",     "ZIP",     "EMAIL",   "C_PHONE", "C_EXT",   "C_FAX",   "SALES_ID",
        "CALL_TYPE", "SEGMENT",   "U_CODE1", "U_CODE2", "U_CODE3", "U_CODE4", "U_CODE5", "MEMO"};
    return fields;
}

bool traceWantedOnEdit(const db::Table& calls) {
    // Both must be empty: a call with only a trace date, or only a trace code, wants no trace on
    // edit.
    return calls.getText("TRACE").empty() && calls.getText("TRACE_CODE").empty();
}

const std::vector<RequiredCondition>& callRequiredConditions() {
    // Order matters: lastMissingField keeps the last failing entry, so when several fields are
    // blank, FILE_CODE, listed last, decides the focus over everything above it.
    static const std::vector<RequiredCondition> conditions{
        // The two halves of one condition: they cannot fail together.
        {"TRACE_CODE", [](const db::Table& c) { return !blank(c, "TRACE") && blank(c, "TRACE_CODE"); }},
        {"TRACE", [](const db::Table& c) { return blank(c, "TRACE") && !blank(c, "TRACE_CODE"); }},
        {"CALL_TYPE", [](const db::Table& c) { return blank(c, "CALL_TYPE"); }},
        {"SALES_ID", [](const db::Table& c) { return blank(c, "SALES_ID"); }},
        {"C_LAST", [](const db::Table& c) { return blank(c, "C_LAST"); }},
        {"ACCT_NAME", [](const db::Table& c) { return blank(c, "ACCT_NAME"); }},
        {"DATE", [](const db::Table& c) { return blank(c, "DATE"); }},
        {"FILE_CODE", [](const db::Table& c) { return blank(c, "FILE_CODE"); }},
    };
    return conditions;
}

std::string lastMissingField(const db::Table& call) {
    std::string last;
    // No early exit: each condition is tested, so the result is the last failure, e.g. a call
    // missing both CALL_TYPE and DATE yields "DATE".
    for (const RequiredCondition& c : callRequiredConditions())
        if (c.missing(call)) last = c.focusField;
    return last;
}

const std::vector<std::string>& callContactFields() {
    // A subset of copiedCallFields: the contact's name, address, phone and email, without account,
    // salesperson, type, segment, user codes or memo.
    static const std::vector<std::string> fields{"C_SAL", "C_FIRST", "C_LAST",  "C_TITLE", "ADDR1", "ADDR2", "CITY",
                                                 "STATE", "ZIP",     "C_PHONE", "C_EXT",   "C_FAX", "EMAIL"};
    return fields;
}

// ---------------------------------------------------------------- code checks

CodeLookup CallCodeRules::fileCode(db::Table& call, const std::string& code) const {
    db::Table& accounts = *tables_.accounts;
    // An unknown code returns an empty CodeLookup; whether the entry is then refused is decided by
    // fileCodeRejected.
    if (!accounts.seek(code)) return {};
    // Only the window stops here when editing; the quick call form copies whatever the call's
    // state.
    if (form_ == CallForm::Window && !isInsert(call)) return {true, std::nullopt};
    // The quick call form copies these seven; the window adds segment and five user codes,
    // thirteen in all.
    std::vector<std::string> copied{"ACCT_NAME", "ADDR1", "ADDR2", "CITY", "STATE", "ZIP", "SALES_ID"};
    if (form_ == CallForm::Window)
        copied.insert(copied.end(), {"SEGMENT", "U_CODE1", "U_CODE2", "U_CODE3", "U_CODE4", "U_CODE5"});
    for (const std::string& field : copied) shared::setFitted(call, field, accounts.getText(field));
    // The found account's name is returned as the label text.
    return {true, text(accounts, "ACCT_NAME")};
}

bool CallCodeRules::fileCodeRejected(db::Table::State state) const {
    // Quick call form: always true; window: true in every state other than Insert.
    return form_ == CallForm::QuickCall || state != db::Table::State::Insert;
}

QString CallCodeRules::salespersonName(const db::Table& salespeople) {
    // For example, SFIRST "X   " and SLAST "  Y" give "X Y"; two blank parts still give a single
    // space.
    return text(salespeople, "SFIRST").trimmed() + QLatin1Char(' ') + text(salespeople, "SLAST").trimmed();
}

CodeLookup CallCodeRules::salesperson(bool labelApplies, const std::string& code) const {
    if (!tables_.salespeople->seek(code)) return {};
    // Found but with no label wanted: the caller gets found and no text.
    if (!labelApplies) return {true, std::nullopt};
    return {true, salespersonName(*tables_.salespeople)};
}

CodeLookup CallCodeRules::salesId(const db::Table&, const std::string& code) const { return salesperson(true, code); }

CodeLookup CallCodeRules::salesId2(const db::Table& call, const std::string& code) const {
    // Unlike salesId, the second salesperson's name is returned only while the call is new.
    return salesperson(isInsert(call), code);
}

CodeLookup CallCodeRules::callType(const db::Table& call, const std::string& code) const {
    if (!tables_.callTypes->seek(code)) return {};
    // Editing still validates the code but leaves the description label untouched.
    if (!isInsert(call)) return {true, std::nullopt};
    return {true, text(*tables_.callTypes, "SALE_DESC")};
}

CodeLookup CallCodeRules::traceCode(const db::Table& call, const std::string& code) const {
    if (!tables_.traceCodes->seek(code)) return {};
    if (!isInsert(call)) return {true, std::nullopt};
    return {true, text(*tables_.traceCodes, "TR_DESC")};
}

}  // namespace vv::calls
