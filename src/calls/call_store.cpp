/*
 * Stores a sales call in up to three steps that share the store's members. beforePost normalises
 * the event number, stamps the record, snapshots every value the traces need and begins the first
 * trace. The caller posts the call in between. afterPost posts the pending trace and, for a CC
 * salesperson, a second one built from the same snapshot. store() runs the three steps in order
 * for callers that need nothing between them.
 */
#include "calls/call_store.h"

#include <utility>
#include <vector>

#include "shared/field_text.h"
#include "db/table.h"

namespace vv::calls {

namespace {

// Passed from the call to its traces as text, field for field.
const std::vector<std::string>& tracedFields(CallForm form) {
    // The lists are built on the first call only, and a reference to one of them is returned.
    static const std::vector<std::string> window{
        "FILE_CODE", "EVENT_NO", "ACCT_NAME", "ADDR1",   "ADDR2",   "CITY",  "STATE", "ZIP",
        "C_SAL",     "C_FIRST",  "C_LAST",    "C_PHONE", "C_EXT",   "C_FAX", "EMAIL", "TRACE_CODE",
        "U_CODE1",   "U_CODE2",  "U_CODE3",   "U_CODE4", "U_CODE5", "KEY"};
    // The quick call form passes neither the event number nor the user codes.
    static const std::vector<std::string> quick{"FILE_CODE", "ACCT_NAME",  "ADDR1",   "ADDR2",  "CITY",    "STATE",
                                                "ZIP",       "C_SAL",      "C_FIRST", "C_LAST", "C_PHONE", "C_EXT",
                                                "C_FAX",     "TRACE_CODE", "EMAIL",   "KEY"};
    // Any form other than Window gets the shorter list.
    return form == CallForm::Window ? window : quick;
}

}  // namespace

CallStore::CallStore(db::Table& calls, db::Table& traces, db::Table& traceCodes, CallStoreSetup setup)
    : calls_(calls), traces_(traces), traceCodes_(traceCodes), setup_(std::move(setup)) {}

std::string CallStore::normalisedEventNo(const std::string& shown) {
    // Worked examples: "42" becomes "    42", "1234567" becomes "123456", and an empty string
    // becomes six spaces.
    if (shown.size() >= 6) return shown.substr(0, 6);
    return std::string(6 - shown.size(), ' ') + shown;
}

std::string CallStore::traceNotes(const std::string& callDate, const std::string& acctName, const std::string& notes) {
    // Worked example: a call dated 03/04 for "Acme" with notes "Wants rates" gives "Sales Call
    // Notes On - 03/04 - For- Acme - Wants rates".
    return "Sales Call Notes On - " + callDate + " - For- " + acctName + " - " + notes;
}

void CallStore::beforePost() {
    // TRACE, DATE and MEMO are read before any stamping, so the trace test and the notes see the
    // values as entered.
    const std::string trace = calls_.getText("TRACE");
    const std::string callDate = calls_.getText("DATE");
    const std::string notes = calls_.getText("MEMO");

    // Only the Window form normalises EVENT_NO; the quick form passes no event number.
    if (setup_.form == CallForm::Window) calls_.setText("EVENT_NO", normalisedEventNo(calls_.getText("EVENT_NO")));
    // The quick call form counts as new whatever `kind` says, so it always gets the ADDED stamps
    // and a fresh KEY.
    const bool newCall = setup_.form == CallForm::QuickCall || setup_.kind == shared::EntryKind::New;
    if (newCall) {
        calls_.setDate("ADDED", setup_.today);
        calls_.setText("ADD_METH", "M");
        calls_.setDate("MODIFIED", setup_.today);
        calls_.setText("KEY", setup_.makeKey());
    } else {
        calls_.setDate("MODIFIED", setup_.today);
    }
    calls_.setText("SOURCE", "SL");
    calls_.setText("POSTED_BY", "999");

    // All three conditions are needed: a TRACE date given, a TRACE_CODE given, and traceWanted
    // set. An edit of a call that already had a trace arrives with traceWanted false.
    writesTrace_ = !trace.empty() && !calls_.getText("TRACE_CODE").empty() && setup_.traceWanted;
    if (!writesTrace_) return;
    // Read now: the second trace is written after the call is stored.
    values_.clear();
    // The snapshot holds each traced field in the list's order. Each trace copies it, the second
    // trace included.
    for (const std::string& field : tracedFields(setup_.form)) values_.emplace_back(field, calls_.getText(field));
    traceDate_ = calls_.getDate("TRACE");
    traceCode_ = calls_.getText("TRACE_CODE");
    salesId_ = calls_.getText("SALES_ID");
    salesId2_ = calls_.getText("SALES_ID2");
    notes_ = traceNotes(callDate, calls_.getText("ACCT_NAME"), notes);
    // A trace left pending by an earlier attempt that failed is not this call's.
    if (traces_.state() != db::Table::State::Browse) traces_.cancel();
    beginTrace(salesId_);
}

void CallStore::beginTrace(const std::string& salesId) {
    // Begins a trace record and fills it, but does not post it; afterPost posts it.
    traces_.append();
    for (const auto& [field, value] : values_) shared::setFitted(traces_, field, value);
    shared::setFitted(traces_, "SALES_ID", salesId);
    traces_.setDate("TRACE_DATE", traceDate_);
    traces_.setText("STATUS", kTraceOpen);
    traces_.setText("MEMO", notes_);
    traces_.setDate("ADDED", setup_.today);
    traces_.setDate("MODIFIED", setup_.today);
    traces_.setText("ADD_METH", "A");
    shared::setFitted(traces_, "TRACE_DESC", traceDescription(traceCode_));
}

std::string CallStore::traceDescription(const std::string& traceCode) {
    // An unknown trace code gives the fixed unknown description, and a known one gives "SC-" plus
    // its TR_DESC.
    if (!traceCodes_.seek(traceCode)) return kUnknownTraceDescription;
    return "SC-" + traceCodes_.getText("TR_DESC");
}

void CallStore::afterPost() {
    if (!writesTrace_) return;
    // With a CC salesperson, the first trace is posted here, and the same snapshot starts a second
    // trace under SALES_ID2.
    if (!salesId2_.empty()) {
        traces_.post();
        beginTrace(salesId2_);
    }
    // Posts whichever trace is pending: the only one, or the CC salesperson's.
    traces_.post();
}

void CallStore::store() {
    beforePost();
    calls_.post();
    afterPost();
}

}  // namespace vv::calls
