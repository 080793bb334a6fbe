// The rules of the traces window without its widgets: the open-traces filter the menu opens with, which rows are overdue, what
// Copy carries, the required fields in OkToSave's order, the exit checks of
// the code fields, storing a trace with its stamps, and Complete closing or
// re-opening a set of traces.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "shared/call_prefill.h"
#include "db/date.h"
#include "db/table.h"
#include "shared/code_lookup.h"
#include "shared/entry_kind.h"

namespace vv::traces {

inline constexpr const char* kOpen = "O";
inline constexpr const char* kClosed = "C";

// What the menu's window opens on: every open trace.
std::string openTracesFilter();
// The filter label for a salesperson `value`; the menu passes an empty one,
// shown as "Status=O" alone.
QString openTracesFilterText(const QString& value);

// Drawn in red: a trace date before today, or none at all. The status does
// not matter; a trace due today is not overdue.
bool isOverdue(db::Date traceDate, db::Date today);

// The fields Copy carries from the current trace into the new one, in order.
const std::vector<std::string>& copiedTraceFields();

// OkToSave's list, in order; the focus goes to the last failing field.
const std::vector<std::string>& traceRequiredFields();
std::string lastMissingTraceField(const db::Table& trace);

// EVENT_NO as stored: right-aligned in 6 characters; a longer one keeps its first 6.
std::string alignedEventNo(const std::string& typed);

// OK's stamps, written just before Post. A new trace gets
// ADDED, ADD_METH "M", MODIFIED and a new KEY; an edited one only
// MODIFIED and keeps its KEY, so the export never sends it twice.
struct TraceStamps {
    shared::EntryKind kind = shared::EntryKind::New;
    db::Date today;
    std::function<std::string()> makeKey;
};
void writeTraceStamps(db::Table& trace, const TraceStamps& stamps);

// The contact pick copies these fields of the chosen contact into the trace.
const std::vector<std::string>& traceContactFields();

// The code tables of the exit checks, each on its code's tag (FILE_CODE, SALES_ID, TR_CODE).
struct TraceCodeTables {
    db::Table* accounts = nullptr;
    db::Table* salespeople = nullptr;
    db::Table* traceCodes = nullptr;
};

class TraceCodeRules {
public:
    explicit TraceCodeRules(TraceCodeTables tables) : tables_(tables) {}

    // Each reads its code from the trace. An unknown code is emptied in the
    // trace and refused (not found). A new trace copies the account's name,
    // address, salesperson and user codes and shows the name; an existing
    // one is left alone. Unknown codes are refused in either state.
    shared::CodeLookup fileCode(db::Table& trace) const;
    // Shows the salesperson's name in any state.
    shared::CodeLookup salesId(db::Table& trace) const;
    // Fills TRACE_DESC from the code table, also while editing.
    shared::CodeLookup traceCode(db::Table& trace) const;

private:
    TraceCodeTables tables_;
};

// Complete: the current trace's status decides.
enum class CompleteAction { Close, Reopen, None };
CompleteAction completeAction(const std::string& currentStatus);

// Closes (or re-opens) the traces at the records `recnos` that still exist,
// each edited and posted in turn; an engine error ends it at that trace.
// Closing stamps COMP_DATE today and COMP_BY `user` and returns what the
// "Add New Sales Call?" hand-over passes to the quick call form: the values
// of the last trace closed (file code padded to 10; empty when none was).
// Re-opening empties the completion stamps.
shared::AddCallPrefill closeTraces(db::Table& traces, const std::vector<uint32_t>& recnos, db::Date today,
                                   const std::string& user);
void reopenTraces(db::Table& traces, const std::vector<uint32_t>& recnos, db::Date today);

}  // namespace vv::traces
