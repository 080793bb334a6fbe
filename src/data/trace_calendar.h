// The open traces (dated follow-ups) as a calendar: one all-day event per
// open trace on its trace date, named by its trace code's description and
// its account, with the contact, the telephone and the notes. The event's
// UID is made from the trace's KEY, so importing a later calendar again
// updates the follow-ups already imported instead of doubling them.
// Used by the traces window (its list as shown) and by vekvoro-admin.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "data/icalendar.h"
#include "db/table.h"

namespace vv::data {

// The calendar's name, as calendar programs show it.
inline constexpr const char* kTraceCalendarName = "Vek Voro Follow-ups";

// The event of the current trace of `traces`; `traceCodes` is TRACCODE on
// its TR_CODE tag (an unknown code is named by the trace's own description).
CalendarEvent traceEvent(const db::Table& traces, db::Table& traceCodes);

struct TraceCalendarCount {
    uint32_t events = 0;   // open traces written
    uint32_t undated = 0;  // open traces left out: no date to put them on
};

// Every open trace `traces` shows, in its order and with its filter, as an
// event given to `visit`; `traces` is left on a record of its own.
TraceCalendarCount forEachTraceEvent(db::Table& traces, db::Table& traceCodes,
                                     const std::function<void(const CalendarEvent&)>& visit);

// The open traces of the data folder `folder` that `filter` (an xBase
// expression over TRACES; empty for all) selects, in record order, into the
// calendar file `path` (see saveCalendarFile). Throws vv::db::Error, and
// ExpressionError for a filter that does not compile, before `path` is touched.
TraceCalendarCount saveTraceCalendar(const std::string& folder, const std::string& filter, const std::string& path,
                                     std::chrono::system_clock::time_point stamp = std::chrono::system_clock::now());

}  // namespace vv::data
