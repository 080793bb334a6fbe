// The follow-up loop's dates: the hotel's office days (Monday to Friday
// unless the hotel says otherwise, less its closed dates), the choices the
// loop offers for the next trace, and moving traces to the next office day.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/date.h"
#include "db/table.h"

namespace vv::traces {

class OfficeDays {
public:
    // Weekdays as db::Date::dayOfWeek counts them: 1 Sunday ... 7 Saturday.
    std::set<int> closedWeekdays{1, 7};
    std::set<int32_t> closedDates;  // julian days

    bool isOfficeDay(db::Date day) const;
    // The first office day after `day`; the day after it when the hotel
    // (wrongly) closed every day of the next two years.
    db::Date nextAfter(db::Date day) const;

    // The settings' text: closed weekdays, then closed dates, e.g.
    // "Sun Sat;12/25/26 01/01/27"; commas, spaces or both between the items.
    // A weekday is its name or its first three letters, in any case. fromText
    // ignores what it cannot read and names each such word in `problems`.
    std::string toText() const;
    static OfficeDays fromText(const std::string& text, std::vector<std::string>* problems = nullptr);
};

enum class FollowUp { None, Tomorrow, InThreeDays, InAWeek, InAMonth, NextOfficeDay };

// The date of the next trace for a choice made on `today`; none for None.
// "In a month" is the same day next month, or that month's last day. A date
// on a closed day moves on to the next office day.
std::optional<db::Date> followUpDate(FollowUp choice, db::Date today, const OfficeDays& days);

// What moving traces did: how many moved, and how many another user was
// editing (those are left as they are).
struct MoveResult {
    int moved = 0;
    int held = 0;
    std::set<std::string> accounts;  // FILE_CODE of each account a trace moved for
};

// Moves the open traces among `recnos` (TRACES.DBF records) to the next
// office day after `today` and stamps MODIFIED so the export sends them;
// closed traces and traces already on that day are left alone, and so is a
// trace another user is editing (counted in `held`); the others still move.
MoveResult moveToNextOfficeDay(db::Table& traces, const std::vector<uint32_t>& recnos, db::Date today,
                               const OfficeDays& days);

}  // namespace vv::traces
