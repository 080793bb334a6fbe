/*
 * Turns a follow-up choice into a trace date that lands on an office day, keeps the office
 * closures as text, and moves open traces to the next office day. OfficeDays holds closed weekdays
 * as numbers 1 Sunday to 7 Saturday, as written and read here, and closed dates as julian numbers.
 * isOfficeDay checks both sets, and nextAfter walks forward over it; followUpDate and
 * moveToNextOfficeDay both rely on nextAfter. The text form is weekdays, a semicolon, then dates;
 * fromText parses that layout and reports unreadable words to an optional list.
 */
#include "traces/follow_up.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "db/error.h"
#include "traces/trace_rules.h"

namespace vv::traces {
namespace {

constexpr const char* kWeekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kWeekdayFullNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};

// Case is ignored but lengths must match, so "Sund" matches neither "Sun" nor "Sunday".
bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// 1 Sunday ... 7 Saturday for a weekday's name or its three letters, in any
// case ("sun", "Sun", "SUNDAY"); 0 for any other word.
int weekdayNamed(std::string_view word) {
    for (int i = 0; i < 7; ++i)
        if (sameLetters(word, kWeekdayNames[i]) || sameLetters(word, kWeekdayFullNames[i])) return i + 1;
    return 0;
}

// The words of a list written with commas, spaces or both between them.
std::vector<std::string> listedWords(std::string_view list) {
    std::vector<std::string> words;
    std::string word;
    // Any run of commas and spaces separates words: "Sat, Sun" and "Sat,,Sun" both give Sat and
    // Sun; an empty list gives no words.
    for (const char c : list) {
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

db::Date lastDayOfMonth(int year, int month) {
    // Tries day 31 downward until the date is valid: February 2024 fails at 31 and 30 and gives
    // the 29th.
    for (int day = 31; day >= 28; --day)
        if (auto d = db::Date::tryYmd(year, month, day)) return *d;
    return db::Date::fromYmd(year, month, 28);
}

}  // namespace

bool OfficeDays::isOfficeDay(db::Date day) const {
    return !closedWeekdays.contains(day.dayOfWeek()) && !closedDates.contains(day.julian());
}

db::Date OfficeDays::nextAfter(db::Date day) const {
    // Looks at most two years ahead; if every day in that span is closed, as with all seven
    // weekdays closed, it returns the next day anyway.
    for (int ahead = 1; ahead <= 2 * 366; ++ahead)
        if (isOfficeDay(day.addDays(ahead))) return day.addDays(ahead);
    return day.addDays(1);
}

std::string OfficeDays::toText() const {
    std::string out;
    // Weekdays outside 1..7 are skipped; the semicolon is always written, so no closures at all
    // gives ";".
    for (const int weekday : closedWeekdays) {
        if (weekday < 1 || weekday > 7) continue;
        out += (out.empty() ? "" : " ") + std::string(kWeekdayNames[weekday - 1]);
    }
    out += ';';
    bool first = true;
    for (const int32_t julian : closedDates) {
        out += (first ? "" : " ") + db::Date::fromJulian(julian).display();
        first = false;
    }
    return out;
}

OfficeDays OfficeDays::fromText(const std::string& text, std::vector<std::string>* problems) {
    OfficeDays days;
    // Starts with no closed weekdays whatever a default OfficeDays holds, so text listing none
    // leaves every weekday open.
    days.closedWeekdays.clear();
    const auto semicolon = text.find(';');
    for (const std::string& word : listedWords(text.substr(0, semicolon))) {
        if (const int weekday = weekdayNamed(word))
            days.closedWeekdays.insert(weekday);
        else if (problems)
            problems->push_back("\"" + word + "\" is not a weekday (Sun or Sunday, Mon or Monday...)");
    }
    // Text without a semicolon is weekdays only, with no closed dates.
    if (semicolon == std::string::npos) return days;
    for (const std::string& word : listedWords(text.substr(semicolon + 1))) {
        const auto date = db::Date::fromDisplay(word);
        // A date that reads as empty is reported as a problem, not stored.
        if (date && !date->isEmpty())
            days.closedDates.insert(date->julian());
        else if (problems)
            problems->push_back("\"" + word + "\" is not a date (MM/DD/yy)");
    }
    return days;
}

std::optional<db::Date> followUpDate(FollowUp choice, db::Date today, const OfficeDays& days) {
    db::Date date;
    switch (choice) {
        case FollowUp::None: return std::nullopt;
        case FollowUp::Tomorrow: date = today.addDays(1); break;
        case FollowUp::InThreeDays: date = today.addDays(3); break;
        case FollowUp::InAWeek: date = today.addDays(7); break;
        case FollowUp::InAMonth: {
            // Today 1/31/2025 gives month 2 of 2025, whose last day is the 28th, so 2/28/2025; a
            // December date rolls over to January of the next year.
            const int month = today.month() % 12 + 1;
            const int year = today.year() + (today.month() == 12 ? 1 : 0);
            const db::Date last = lastDayOfMonth(year, month);
            date = today.day() > last.day() ? last : db::Date::fromYmd(year, month, today.day());
            break;
        }
        // Returned directly, as nextAfter already gives an office day.
        case FollowUp::NextOfficeDay: return days.nextAfter(today);
    }
    // A follow-up is office work: one that would fall on a closed day waits for the next office day.
    return days.isOfficeDay(date) ? date : days.nextAfter(date);
}

MoveResult moveToNextOfficeDay(db::Table& traces, const std::vector<uint32_t>& recnos, db::Date today,
                               const OfficeDays& days) {
    // Every trace goes to the same day, the next office day after today, not after its own date.
    const db::Date target = days.nextAfter(today);
    MoveResult result;
    for (const uint32_t recno : recnos) {
        traces.go(recno);
        if (traces.recno() != recno) continue;  // gone meanwhile
        // Only a lock conflict is counted and skipped; any other error propagates, leaving the
        // traces already moved posted.
        try {
            traces.edit();
        } catch (const db::Error& e) {
            if (e.kind() != db::ErrorKind::LockConflict) throw;
            ++result.held;  // another user is at it: theirs wins, the rest go on
            continue;
        }
        // As it is on disk now: another user may have completed or moved it.
        if (traces.getText("STATUS") != kOpen || traces.getDate("TRACE_DATE") == target) {
            traces.cancel();
            continue;
        }
        traces.setDate("TRACE_DATE", target);
        traces.setDate("MODIFIED", today);
        traces.post();
        ++result.moved;
        // A set, so an account with several moved traces appears once.
        result.accounts.insert(traces.getText("FILE_CODE"));
    }
    return result;
}

}  // namespace vv::traces
