/*
 * Writes the window's open traces to a calendar file. A copy of the shown table walks the list,
 * and forEachTraceEvent gathers the events into memory. The file is asked for only when there is
 * at least one event, and it is written through saveCalendarFile. Both the empty case and the
 * saved case report how many open traces were left out for having no trace date.
 */
#include "traces/trace_calendar_export.h"

#include <vector>

#include "data/trace_calendar.h"
#include "db/table.h"
#include "shared/list_copy.h"
#include "shared/user_interaction.h"

namespace vv::traces {

void saveTracesAsCalendar(shared::UserInteraction& ask, QWidget* parent, const db::Table& shown, db::Table& traceCodes,
                          const QString& suggestedName) {
    // A second table object walks the list, so the window's own stays on its record.
    const auto copy = shared::openListCopy(shown);
    // The events are gathered before any file is asked for, so an empty list never opens the save
    // dialog.
    std::vector<data::CalendarEvent> events;
    const data::TraceCalendarCount count =
        data::forEachTraceEvent(*copy, traceCodes, [&](const data::CalendarEvent& e) { events.push_back(e); });
    // For example, undated 2 gives " 2 open traces without a trace date were left out." The
    // leading space lets the note be appended to either message.
    const QString undated =
        count.undated == 0 ? QString()
                           : QStringLiteral(" %1 open traces without a trace date were left out.").arg(count.undated);
    if (events.empty()) {
        ask.information(
            parent,
            QStringLiteral("The list holds no open trace with a trace date: no calendar was written.") + undated);
        return;
    }
    const QString file = ask.pickSaveFile(parent, QStringLiteral("Save as Calendar"), suggestedName,
                                          QStringLiteral("Calendar files (*.ics)"));
    // An empty name means the user cancelled the save dialog: nothing is written and no message is
    // shown.
    if (file.isEmpty()) return;
    // The current time is passed to the writer together with kTraceCalendarName.
    data::saveCalendarFile(file.toStdString(), data::kTraceCalendarName, std::chrono::system_clock::now(),
                           [&](data::CalendarWriter& calendar) {
                               for (const data::CalendarEvent& e : events) calendar.add(e);
                           });
    // For example, three events give "Saved 3 follow-ups to" followed by the file path.
    const QString saved = events.size() == 1 ? QStringLiteral("Saved 1 follow-up to %1").arg(file)
                                             : QStringLiteral("Saved %1 follow-ups to %2").arg(events.size()).arg(file);
    // The saved text has no final period, so one is added only when the undated note follows it.
    ask.information(parent, undated.isEmpty() ? saved : saved + QStringLiteral(".") + undated);
}

}  // namespace vv::traces
