/*
 * Builds the follow-up trace: it copies the carried fields of the completed trace, lets the logged
 * call override the contact fields, then appends, stamps and posts one new open record.
 */
#include "traces/next_trace.h"

#include <utility>

#include "shared/field_text.h"

namespace vv::traces {

const std::vector<std::string>& nextTraceFields() {
    static const std::vector<std::string> fields{
        "FILE_CODE", "EVENT_NO", "ACCT_NAME", "ADDR1",   "ADDR2",    "CITY",       "STATE",      "ZIP",
        "U_CODE1",   "U_CODE2",  "U_CODE3",   "U_CODE4", "U_CODE5",  "C_SAL",      "C_FIRST",    "C_LAST",
        "C_PHONE",   "C_EXT",    "C_FAX",     "EMAIL",   "SALES_ID", "TRACE_CODE", "TRACE_DESC", "LOCCODE"};
    return fields;
}

uint32_t appendNextTrace(db::Table& traces, uint32_t completed, db::Date traceDate, const TraceStamps& stamps,
                         const shared::AddCallPrefill* call) {
    // The completed record must be current so that its values can be read before the append.
    traces.go(completed);
    std::vector<std::pair<std::string, std::string>> carried;
    // The values are captured first because append leaves the table on the new record. Fields this
    // table lacks are skipped.
    for (const std::string& field : nextTraceFields())
        if (traces.hasField(field)) carried.emplace_back(field, traces.getText(field));
    // Only fields already carried are overridden. prefillContactFields pairs each field name with
    // a member pointer into AddCallPrefill, and the value is read through it.
    if (call)
        for (const auto& [field, member] : shared::prefillContactFields())
            for (auto& [name, value] : carried)
                if (name == field) value = (*call).*member;
    traces.append();
    for (const auto& [field, value] : carried) shared::setFitted(traces, field, value);
    traces.setDate("TRACE_DATE", traceDate);
    traces.setText("STATUS", kOpen);
    // A copy, so the caller's stamps keep their own kind.
    TraceStamps added = stamps;
    added.kind = shared::EntryKind::New;  // ADDED, ADD_METH "M", MODIFIED and a key
    writeTraceStamps(traces, added);
    traces.post();
    return traces.recno();
}

}  // namespace vv::traces
