/*
 * Turns the open records of TRACES.DBF into calendar events and writes them as a calendar file.
 * saveTraceCalendar opens TRACES (filtered) and TRACCODE (on its TR_CODE tag) read-only. Inside
 * saveCalendarFile's writer callback it runs forEachTraceEvent, which walks the filtered traces,
 * skips closed and undated ones, and builds each event with traceEvent. traceEvent looks up the
 * code's description in TRACCODE. The counts leave the callback through a captured variable.
 */
#include "data/trace_calendar.h"

#include <initializer_list>
#include <memory>

#include "data/open_table.h"

namespace vv::data {
namespace {

// STATUS of a trace not yet completed (the traces window's "O").
constexpr const char* kOpenStatus = "O";

std::string trimmed(std::string text) {
    const auto start = text.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    // Only spaces are trimmed, not tabs or line breaks. "  AB C " gives "AB C", and all spaces
    // give an empty text.
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

std::string field(const db::Table& table, const char* name) { return trimmed(table.getText(name)); }

// The non-empty parts, separated by `between`.
std::string joined(std::initializer_list<std::string> parts, const char* between) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += between;
        out += part;
    }
    return out;
}

// "Label: value", or nothing without a value.
std::string labelled(const char* label, const std::string& value) {
    return value.empty() ? value : label + (": " + value);
}

// The trace code's description from the code table, as the window's trace
// code check fills it in; the trace's stored one when the code is unknown.
std::string traceDescription(const db::Table& trace, db::Table& traceCodes) {
    const std::string code = field(trace, "TRACE_CODE");
    // The found record's TR_CODE is compared as well, so only an exact match supplies the
    // description.
    if (!code.empty() && traceCodes.seek(code) && field(traceCodes, "TR_CODE") == code) {
        const std::string description = field(traceCodes, "TR_DESC");
        if (!description.empty()) return description;
    }
    const std::string stored = field(trace, "TRACE_DESC");
    if (!stored.empty()) return stored;
    // The fallbacks are the stored description, then the bare code, then "Follow-up" when there is
    // no code at all.
    return code.empty() ? std::string("Follow-up") : code;
}

}  // namespace

CalendarEvent traceEvent(const db::Table& traces, db::Table& traceCodes) {
    CalendarEvent event;
    const std::string key = field(traces, "KEY");
    // A trace from before keys were given (vekvoro-admin update-keys gives
    // them) is named by its record number for want of anything steadier.
    event.uid = (key.empty() ? "trace-" + std::to_string(traces.recno()) : key) + "@vekvoro";
    event.date = traces.getDate("TRACE_DATE");
    const std::string fileCode = field(traces, "FILE_CODE");
    std::string account = field(traces, "ACCT_NAME");
    // This gives "Call back - Smith Ltd". Without an account name the file code stands in, and
    // with neither only the description remains.
    event.summary = joined({traceDescription(traces, traceCodes), account.empty() ? fileCode : account}, " - ");

    const std::string contact =
        joined({field(traces, "C_SAL"), field(traces, "C_FIRST"), field(traces, "C_LAST")}, " ");
    const std::string ext = field(traces, "C_EXT");
    const std::string phone = joined({field(traces, "C_PHONE"), ext.empty() ? ext : "ext. " + ext}, " ");
    // The file code is appended only after the summary is built, so the summary keeps the bare
    // name while the Account line reads "Smith Ltd (F01)".
    if (!account.empty() && !fileCode.empty()) account += " (" + fileCode + ")";
    const std::string lines =
        joined({labelled("Account", account), labelled("Contact", contact), labelled("Phone", phone)}, "\n");
    const std::string notes = trimmed(traces.getText("MEMO"));
    // The labelled lines and the memo are separated by a blank line; either may be missing.
    event.description = joined({lines, notes}, "\n\n");
    return event;
}

TraceCalendarCount forEachTraceEvent(db::Table& traces, db::Table& traceCodes,
                                     const std::function<void(const CalendarEvent&)>& visit) {
    TraceCalendarCount count;
    // Besides at eof, the walk also ends when the current record number is 0.
    for (traces.first(); !traces.eof() && traces.recno() != 0; traces.next()) {
        if (field(traces, "STATUS") != kOpenStatus) continue;
        // This check comes after the status test, so a closed trace counts in neither field.
        if (traces.getDate("TRACE_DATE").isEmpty()) {
            ++count.undated;
            continue;
        }
        visit(traceEvent(traces, traceCodes));
        ++count.events;
    }
    return count;
}

TraceCalendarCount saveTraceCalendar(const std::string& folder, const std::string& filter, const std::string& path,
                                     std::chrono::system_clock::time_point stamp) {
    db::OpenOptions readOnly;
    readOnly.readOnly = true;
    const std::unique_ptr<db::Table> traces = openTable(folder, "TRACES.DBF", readOnly);
    // The filter is set before saveCalendarFile runs, so a filter that does not compile throws
    // before `path` is touched.
    traces->setFilter(filter);
    const std::unique_ptr<db::Table> traceCodes = openTable(folder, "TRACCODE.DBF", readOnly);
    traceCodes->setIndexName("TR_CODE");
    TraceCalendarCount count;
    // `count` is only assigned inside the writer callback; it stays zero unless that callback
    // runs.
    saveCalendarFile(path, kTraceCalendarName, stamp, [&](CalendarWriter& calendar) {
        count = forEachTraceEvent(*traces, *traceCodes, [&](const CalendarEvent& event) { calendar.add(event); });
    });
    return count;
}

}  // namespace vv::data
