// A calendar file (.ics) read back for the tests, without the writer's
// code: lines unfolded, each event's properties by name (with their
// parameters, "DTSTART;VALUE=DATE") and TEXT values unescaped.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vv::test {

using CalendarEventProperties = std::map<std::string, std::string>;

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string unescapedCalendarText(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 'n' || next == 'N' ? '\n' : next;
    }
    return out;
}

// The events of calendar text `ics`, in the file's order.
inline std::vector<CalendarEventProperties> calendarEvents(const std::string& ics) {
    std::string unfolded;
    for (std::size_t i = 0; i < ics.size(); ++i) {
        if (ics.compare(i, 3, "\r\n ") == 0) {
            i += 2;
            continue;
        }
        unfolded += ics[i];
    }
    std::vector<CalendarEventProperties> events;
    std::istringstream lines(unfolded);
    bool inEvent = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "BEGIN:VEVENT") {
            events.emplace_back();
            inEvent = true;
        } else if (line == "END:VEVENT") {
            inEvent = false;
        } else if (inEvent) {
            const auto colon = line.find(':');
            events.back()[line.substr(0, colon)] = unescapedCalendarText(line.substr(colon + 1));
        }
    }
    return events;
}

inline std::vector<std::string> calendarUids(const std::string& ics) {
    std::vector<std::string> uids;
    for (const auto& event : calendarEvents(ics)) uids.push_back(event.at("UID"));
    return uids;
}

}  // namespace vv::test
