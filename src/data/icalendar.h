// Calendar files as RFC 5545 (iCalendar) describes them, for any calendar
// program to import: a VCALENDAR of all-day VEVENTs, lines ended by CRLF
// and folded at 75 octets, TEXT values escaped. Plain C++: the windows and
// vekvoro-admin write the same files.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "db/date.h"
#include "db/file_system.h"

namespace vv::data {

// One all-day event. A calendar that imports an event of a UID it holds
// already updates that event instead of adding another.
struct CalendarEvent {
    std::string uid;
    db::Date date;
    std::string summary;      // UTF-8
    std::string description;  // UTF-8, lines separated by '\n'
};

// A TEXT value: backslash, semicolon and comma escaped, a line break (CRLF,
// CR or LF) written as \n, other control characters left out.
std::string calendarText(std::string_view utf8);

// One content line (without its end) as written: folded into lines of at
// most 75 octets, each further line starting with a space, never inside a
// UTF-8 sequence; every line ended by CRLF.
std::string foldedLine(std::string_view line);

// A moment as DTSTAMP writes it, in UTC: "20261213T190455Z".
std::string utcStamp(std::chrono::system_clock::time_point moment);

// Writes one calendar to a stream: the header at construction, the events
// one by one, the end by finish().
class CalendarWriter {
public:
    // `name` is the calendar's name as calendar programs show it; `stamp`
    // the moment every event's DTSTAMP gives.
    CalendarWriter(std::ostream& out, std::string_view name, std::chrono::system_clock::time_point stamp);

    void add(const CalendarEvent& event);
    void finish();
    uint32_t events() const { return events_; }

private:
    void line(std::string_view content);

    std::ostream& out_;
    std::string stamp_;
    uint32_t events_ = 0;
};

// Writes a calendar named `name` into `path` through saveStreamedFile:
// `addEvents` adds the events; `path` changes only once the file is whole.
// Returns how many events it holds; throws vv::db::Error.
uint32_t saveCalendarFile(const std::string& path, std::string_view name, std::chrono::system_clock::time_point stamp,
                          const std::function<void(CalendarWriter&)>& addEvents,
                          db::FileSystem& files = db::FileSystem::local());

}  // namespace vv::data
