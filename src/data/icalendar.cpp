/*
 * Turns text and moments into iCalendar content lines and writes a whole calendar to a stream.
 * calendarText escapes a value, and foldedLine splits a content line at 75 octets and ends each
 * piece with CRLF. CalendarWriter sends every line through foldedLine: the header at construction,
 * one VEVENT per add and the closing line at finish. saveCalendarFile wraps one writer in
 * saveStreamedFile and returns the count of events added.
 */
#include "data/icalendar.h"

#include <cstdio>

#include "data/streamed_file.h"

namespace vv::data {
namespace {

constexpr std::size_t kLineOctets = 75;

// True for a UTF-8 continuation byte (10xxxxxx), which must not begin a folded line.
bool continuesSequence(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string calendarText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
            case '\\': out += "\\\\"; break;
            case ';': out += "\\;"; break;
            case ',': out += "\\,"; break;
            // CR followed by LF becomes a single \n because the index skips the LF; a lone CR also
            // gives \n.
            case '\r':
                if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
                out += "\\n";
                break;
            case '\n': out += "\\n"; break;
            default:
                // RFC 5545 allows no control character but HTAB in a value.
                if ((static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) || c == '\t') out += c;
        }
    }
    return out;
}

std::string foldedLine(std::string_view line) {
    std::string out;
    std::size_t room = kLineOctets;
    while (line.size() > room) {
        // The cut starts at the first octet past the room and backs up while that octet continues
        // a UTF-8 sequence, so no character is split; a three-octet character at indices 73 to 75
        // ends the piece after 73 octets.
        std::size_t cut = room;
        while (cut > 0 && continuesSequence(line[cut])) --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        room = kLineOctets - 1;  // the leading space counts
    }
    out.append(line);
    out += "\r\n";
    return out;
}

std::string utcStamp(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    // The day is floored in system_clock time, which is UTC, and the time of day is what remains
    // of the seconds after that day.
    const auto seconds = floor<std::chrono::seconds>(moment);
    const auto day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss time{seconds - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

CalendarWriter::CalendarWriter(std::ostream& out, std::string_view name, std::chrono::system_clock::time_point stamp)
    : out_(out), stamp_(utcStamp(stamp)) {
    line("BEGIN:VCALENDAR");
    line("VERSION:2.0");
    line("PRODID:-//Vek Voro//Vek Voro Follow-ups//EN");
    line("CALSCALE:GREGORIAN");
    line("METHOD:PUBLISH");
    // The name Google Calendar, Apple's Calendar and Outlook show.
    line("X-WR-CALNAME:" + calendarText(name));
}

void CalendarWriter::add(const CalendarEvent& event) {
    line("BEGIN:VEVENT");
    line("UID:" + calendarText(event.uid));
    line("DTSTAMP:" + stamp_);
    line("DTSTART;VALUE=DATE:" + event.date.dtos());
    // An all-day event's DTEND is exclusive, so the day after the date makes a one-day event.
    line("DTEND;VALUE=DATE:" + event.date.addDays(1).dtos());
    line("SUMMARY:" + calendarText(event.summary));
    if (!event.description.empty()) line("DESCRIPTION:" + calendarText(event.description));
    // A follow-up is a reminder, not a day the user is away.
    line("TRANSP:TRANSPARENT");
    line("END:VEVENT");
    ++events_;
}

void CalendarWriter::finish() { line("END:VCALENDAR"); }

void CalendarWriter::line(std::string_view content) { out_ << foldedLine(content); }

uint32_t saveCalendarFile(const std::string& path, std::string_view name, std::chrono::system_clock::time_point stamp,
                          const std::function<void(CalendarWriter&)>& addEvents, db::FileSystem& files) {
    uint32_t written = 0;
    saveStreamedFile(
        path,
        [&](std::ostream& out) {
            CalendarWriter calendar(out, name, stamp);
            addEvents(calendar);
            calendar.finish();
            written = calendar.events();
            return true;
        },
        files);
    return written;
}

}  // namespace vv::data
