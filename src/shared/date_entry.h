// How dates are typed and picked in the record windows: the picture
// "MM/DD/yy" with the century window of 1960 (60-99 are 1960-1999, 00-59 are
// 2000-2059), and the calendar button beside each date field.
//
// Typing follows the picture, and a typed "/" ends the part of the date it
// stands in, so "1/2/2026" is 01/02/26 and "12/5/26" is 12/05/26; a year typed
// with four digits keeps its last two when they say the same year. What
// cannot be read that way is refused, never read as some other date.
#pragma once

#include <string>
#include <string_view>

#include "db/date.h"
#include "db/table.h"

namespace vv::shared {

class DateEntry {
public:
    static constexpr const char* kPicture = "MM/DD/yy";
    // The line-edit mask of the picture; '_' marks a place not typed yet.
    static constexpr const char* kInputMask = "99/99/99;_";

    struct Parsed {
        enum class Kind { Empty, Valid, Invalid };
        Kind kind = Kind::Empty;
        db::Date date;  // the empty date unless Valid

        bool usable() const { return kind != Kind::Invalid; }
    };

    // A date as typed (mask places '_' count as blanks): nothing typed is the
    // empty date, a partly typed or impossible date is Invalid.
    static Parsed parse(std::string_view typed);

    // A key typed into the picture, beyond what the edit's mask does itself.
    struct Typing {
        std::string shown;      // as the edit shows it, '_' where nothing is typed yet: "1_/__/__"
        int cursor = 0;         // 0 to 8
        bool selected = false;  // text is selected, so a digit replaces it
        int century = 0;        // 19 or 20 while the last two digits of a four-digit year are awaited
    };
    enum class KeyAction {
        PassOn,   // the mask places it
        Taken,    // `after` is the new text and cursor
        Refused,  // nothing changes: a beep
    };
    struct KeyResult {
        KeyAction action = KeyAction::PassOn;
        Typing after;
    };
    // "/" pads a one-digit month or day with a 0 and moves on to the next part
    // (after a complete part it is taken as its separator); a digit after a
    // complete year "19" or "20" starts the last two digits of a four-digit
    // year, taken only when the century window reads them as that year.
    // Every other character is refused.
    static KeyResult typeKey(const Typing& before, char key);

    // The calendar starts on the field's date when it holds one, else on today.
    static db::Date calendarStart(db::Date fieldDate, db::Date today);

    // The calendar button acts only while a record is being added or edited.
    static bool calendarActs(db::Table::State state) { return state != db::Table::State::Browse; }
};

}  // namespace vv::shared
