// The account's next trace as the follow-up work keeps it: the earliest
// date among the account's open traces. Done & Next, Move to Next Office
// Day and the next-trace question store it in NEXT_TRACE, and the
// scorecard's "Next Trace" shows it, so the two never tell different dates.
// (The quick call keeps its own rule, see account_statistics.h.)
#pragma once

#include <string>
#include <string_view>

#include "db/date.h"

namespace vv::db {
class Table;
}

namespace vv::shared {

// Whether a trace with `status` dated `date` is one an account waits on:
// open, and dated.
bool isWaitingTrace(std::string_view status, db::Date date);

// The earliest waiting trace of account `fileCode` in `traces` (TRACES.DBF;
// its order becomes the FILE_CODE tag); empty when it has none.
db::Date earliestOpenTrace(db::Table& traces, const std::string& fileCode);

// Stores earliestOpenTrace as NEXT_TRACE of account `fileCode` (`accounts`
// on its FILE_CODE tag) when it differs. False when the account is not there.
bool keepNextTraceEarliest(db::Table& accounts, db::Table& traces, const std::string& fileCode);

}  // namespace vv::shared
