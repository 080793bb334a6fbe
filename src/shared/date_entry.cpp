/*
 * Carries out DateEntry's key rules on a plain copy of the edit's state. typeKey checks that
 * state, then passes a '/' or a digit to its helper, which returns the new text and cursor or a
 * refusal. The helpers clear the pending century except when its last digit is refused, so the
 * century lasts only across keys typed one after another. parse turns mask blanks into spaces and
 * leaves the reading to db::Date::fromDisplay.
 */
#include "shared/date_entry.h"

#include <algorithm>
#include <string>

namespace vv::shared {

namespace {

// Where the month, the day and the year start in "MM/DD/yy".
constexpr int kPartStart[] = {0, 3, 6};
constexpr int kPictureLength = 8;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Cursor 0-2 is the month, 3-5 the day and 6-8 the year, so a cursor just after a part's last
// digit still belongs to that part.
int partAt(int cursor) { return cursor <= 2 ? 0 : cursor <= 5 ? 1 : 2; }
int digitsIn(const std::string& shown, int part) {
    const int start = kPartStart[part];
    return (isDigit(shown[start]) ? 1 : 0) + (isDigit(shown[start + 1]) ? 1 : 0);
}

DateEntry::KeyResult separatorTyped(const DateEntry::Typing& before) {
    using Action = DateEntry::KeyAction;
    DateEntry::KeyResult result{Action::Refused, before};
    result.after.century = 0;
    if (before.selected) return result;
    const std::string& shown = before.shown;
    const int part = partAt(before.cursor);
    const int start = kPartStart[part];
    const int digits = digitsIn(shown, part);
    // The mask has already moved past a complete part: this "/" is its separator.
    if (digits == 0 && part > 0 && before.cursor == start && digitsIn(shown, part - 1) == 2) {
        result.action = Action::Taken;
        return result;
    }
    // Nothing to end, or the year (which nothing follows).
    if (digits == 0 || part == 2) return result;
    // For example, "1_/__/__" with the cursor at 1 becomes "01/__/__" with the cursor at 3.
    if (digits == 1) {
        const char digit = isDigit(shown[start]) ? shown[start] : shown[start + 1];
        result.after.shown[start] = '0';
        result.after.shown[start + 1] = digit;
    }
    result.after.cursor = kPartStart[part + 1];
    result.action = Action::Taken;
    return result;
}

DateEntry::KeyResult digitTyped(const DateEntry::Typing& before, char digit) {
    using Action = DateEntry::KeyAction;
    DateEntry::KeyResult result{Action::PassOn, before};
    result.after.century = 0;
    if (before.selected) return result;
    const std::string& shown = before.shown;
    const std::string year = shown.substr(6, 2);
    // For example, "01/02/20" with the cursor at 8, plus '2', shows "01/02/2_" with the cursor at
    // 7 and century 20, waiting for the last digit.
    if (before.cursor == kPictureLength && isDigit(year[0]) && isDigit(year[1])) {
        if (year != "19" && year != "20") {
            result.action = Action::Refused;  // the date is complete; there is no place for it
            return result;
        }
        result.after.shown = shown.substr(0, 6) + digit + '_';
        result.after.cursor = 7;
        result.after.century = std::stoi(year);
        result.action = Action::Taken;
        return result;
    }
    if (before.century != 0 && before.cursor == 7 && isDigit(shown[6])) {
        const int twoDigits = (shown[6] - '0') * 10 + (digit - '0');
        // With century 20 pending, "01/02/2_" plus '6' gives 26, which the window reads as 2026 =
        // 20*100+26, so it is taken. With century 19 the same 26 would be refused.
        if (db::Date::expandYear(twoDigits) != before.century * 100 + twoDigits) {
            // 1926 or 2075 would be read as another year in two digits.
            result.action = Action::Refused;
            result.after.century = before.century;
            return result;
        }
        result.after.shown[7] = digit;
        result.after.cursor = kPictureLength;
        result.action = Action::Taken;
    }
    return result;
}

}  // namespace

DateEntry::KeyResult DateEntry::typeKey(const Typing& before, char key) {
    // Text not eight places long, or a cursor outside 0-8, is refused with the state unchanged,
    // century included.
    if (before.shown.size() != static_cast<std::size_t>(kPictureLength) || before.cursor < 0 ||
        before.cursor > kPictureLength)
        return {KeyAction::Refused, before};
    if (key == '/') return separatorTyped(before);
    if (isDigit(key)) return digitTyped(before, key);
    KeyResult refused{KeyAction::Refused, before};
    refused.after.century = 0;
    return refused;
}

DateEntry::Parsed DateEntry::parse(std::string_view typed) {
    std::string text(typed);
    // A date that fromDisplay reads as empty leaves Kind Empty; only an unreadable text is
    // Invalid.
    std::replace(text.begin(), text.end(), '_', ' ');
    Parsed parsed;
    const std::optional<db::Date> date = db::Date::fromDisplay(text);
    if (!date) {
        parsed.kind = Parsed::Kind::Invalid;
    } else if (!date->isEmpty()) {
        parsed.kind = Parsed::Kind::Valid;
        parsed.date = *date;
    }
    return parsed;
}

db::Date DateEntry::calendarStart(db::Date fieldDate, db::Date today) {
    return fieldDate.isEmpty() ? today : fieldDate;
}

}  // namespace vv::shared
