/*
 * Tests how DateEntry reads masked date text, its calendar helpers and its key handling. parse
 * turns the shown text into an Empty, Valid or Invalid result carrying a db::Date. calendarStart
 * and calendarActs decide where the popup calendar opens and whether it may change the field.
 * typeKey takes the edit's shown text and cursor plus one key, and says whether the key is taken,
 * refused or passed on to the mask. Each test runs a table of cases and tags every failed
 * expectation with its case.
 */
#include "shared/date_entry.h"

#include <gtest/gtest.h>

namespace vv::shared {
namespace {

using Kind = DateEntry::Parsed::Kind;

// Two-digit years below 60 land in the 2000s and 60 and above in the 1900s, so "59" gives 2059 and
// "60" gives 1960; placeholders or blanks everywhere read as Empty, and a partial date or an
// impossible one such as February 30 reads as Invalid.
TEST(DateEntryTest, TypedDatesFollowTheCenturyWindowOf1960) {
    struct Case {
        const char* typed;
        Kind kind;
        int year, month, day;
    } cases[] = {
        {"01/02/59", Kind::Valid, 2059, 1, 2},
        {"01/02/60", Kind::Valid, 1960, 1, 2},
        {"12/31/99", Kind::Valid, 1999, 12, 31},
        {"02/29/00", Kind::Valid, 2000, 2, 29},
        {"__/__/__", Kind::Empty, 0, 0, 0},
        {"  /  /  ", Kind::Empty, 0, 0, 0},
        {"", Kind::Empty, 0, 0, 0},
        {"01/2_/__", Kind::Invalid, 0, 0, 0},
        {"02/30/24", Kind::Invalid, 0, 0, 0},
        {"13/01/24", Kind::Invalid, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const DateEntry::Parsed p = DateEntry::parse(c.typed);
        EXPECT_EQ(p.kind, c.kind) << c.typed;
        // Only Invalid is unusable; an empty date is still acceptable to the field.
        EXPECT_EQ(p.usable(), c.kind != Kind::Invalid) << c.typed;
        if (c.kind == Kind::Valid) {
            EXPECT_EQ(p.date, db::Date::fromYmd(c.year, c.month, c.day)) << c.typed;
        } else {
            EXPECT_TRUE(p.date.isEmpty()) << c.typed;
        }
    }
}

TEST(DateEntryTest, CalendarStartsOnTheFieldsDateOrTodayAndActsOnlyWhileEntering) {
    const db::Date today = db::Date::fromYmd(2024, 5, 17);
    const db::Date due = db::Date::fromYmd(2024, 6, 1);
    // The calendar opens on the field's date when it has one, otherwise on today.
    EXPECT_EQ(DateEntry::calendarStart(due, today), due);
    EXPECT_EQ(DateEntry::calendarStart(db::Date(), today), today);

    // The calendar may change the field only in Insert or Edit state, never while browsing.
    EXPECT_FALSE(DateEntry::calendarActs(db::Table::State::Browse));
    EXPECT_TRUE(DateEntry::calendarActs(db::Table::State::Insert));
    EXPECT_TRUE(DateEntry::calendarActs(db::Table::State::Edit));
    // The picture has eight positions, matching the eight characters of "01/02/26".
    EXPECT_EQ(std::string(DateEntry::kPicture).size(), 8u);
}

// One key at a time, from what the edit shows: the mask places ordinary
// digits (PassOn); "/" ends a part; a four-digit year keeps its last two
// digits only when they say the same year.
TEST(DateEntryTest, ASlashEndsItsPartAndAFourDigitYearIsReadOrRefused) {
    using Action = DateEntry::KeyAction;
    const struct {
        const char* name;
        DateEntry::Typing before;
        char key;
        Action action;
        const char* shown;  // after Taken
        int cursor;
        // century holds the first two digits of a four-digit year while its last two are being
        // typed; 0 means none is pending.
        int century;
    } cases[] = {
        {"one-digit month", {"1_/__/__", 1}, '/', Action::Taken, "01/__/__", 3, 0},
        {"one-digit day", {"01/2_/__", 4}, '/', Action::Taken, "01/02/__", 6, 0},
        {"a digit placed after the cursor", {"_1/__/__", 0}, '/', Action::Taken, "01/__/__", 3, 0},
        {"after a complete month", {"12/__/__", 3}, '/', Action::Taken, "12/__/__", 3, 0},
        {"after a complete day", {"12/05/__", 6}, '/', Action::Taken, "12/05/__", 6, 0},
        {"complete month, cursor before its separator", {"12/__/__", 2}, '/', Action::Taken, "12/__/__", 3, 0},
        {"nothing typed", {"__/__/__", 0}, '/', Action::Refused, "", 0, 0},
        {"in the year", {"01/02/2_", 7}, '/', Action::Refused, "", 0, 0},
        {"at the end", {"01/02/26", 8}, '/', Action::Refused, "", 0, 0},
        {"over a selected date", {"01/02/26", 8, true}, '/', Action::Refused, "", 0, 0},
        {"a letter", {"01/__/__", 3}, 'x', Action::Refused, "", 0, 0},
        {"an ordinary digit", {"01/__/__", 3}, '2', Action::PassOn, "", 0, 0},
        {"a digit over a selected date", {"01/02/20", 8, true}, '5', Action::PassOn, "", 0, 0},
        {"third digit of 2026", {"01/02/20", 8}, '2', Action::Taken, "01/02/2_", 7, 20},
        {"fourth digit of 2026", {"01/02/2_", 7, false, 20}, '6', Action::Taken, "01/02/26", 8, 0},
        {"fourth digit of 1999", {"01/02/9_", 7, false, 19}, '9', Action::Taken, "01/02/99", 8, 0},
        {"1926 is not 2026", {"01/02/2_", 7, false, 19}, '6', Action::Refused, "", 0, 19},
        {"2075 is not 1975", {"01/02/7_", 7, false, 20}, '5', Action::Refused, "", 0, 20},
        {"a complete date has no room", {"01/02/26", 8}, '1', Action::Refused, "", 0, 0},
    };
    for (const auto& c : cases) {
        // Worked case: with "01/02/20" shown and the cursor at 8, typing '2' keeps 20 as the
        // century and shows "01/02/2_"; a following '6' gives "26", which the 1960 window reads as
        // 2026 and so agrees with century 20, while under century 19 the same '6' is refused and
        // 19 is kept.
        const DateEntry::KeyResult r = DateEntry::typeKey(c.before, c.key);
        EXPECT_EQ(r.action, c.action) << c.name;
        EXPECT_EQ(r.after.century, c.century) << c.name;
        // Shown text and cursor are compared only for keys that were Taken.
        if (c.action != Action::Taken) continue;
        EXPECT_EQ(r.after.shown, c.shown) << c.name;
        EXPECT_EQ(r.after.cursor, c.cursor) << c.name;
    }
}

}  // namespace
}  // namespace vv::shared
