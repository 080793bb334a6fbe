// The follow-up written after a completed trace: a new open trace for the
// same account and contact, on the date the salesperson chose, stamped as
// a trace added in the window (ADDED, ADD_METH "M", MODIFIED, a new KEY).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/date.h"
#include "db/table.h"
#include "shared/call_prefill.h"
#include "traces/trace_rules.h"

namespace vv::traces {

// The fields the new trace takes over from the completed one: the account,
// its address and user codes, the contact, the salesperson and what is to
// be done. Notes, completion fields and stamps are not carried.
const std::vector<std::string>& nextTraceFields();

// Appends and posts the new open trace dated `traceDate`, with the fields
// of trace `completed` (a record number of `traces`) and the contact as
// `call` (the call just logged, when there is one) has it: a name or phone
// corrected in the call is the one to ring next time. Returns its record
// number. An engine error (a refused lock) leaves the new record pending
// for the caller to cancel.
uint32_t appendNextTrace(db::Table& traces, uint32_t completed, db::Date traceDate, const TraceStamps& stamps,
                         const shared::AddCallPrefill* call = nullptr);

}  // namespace vv::traces
