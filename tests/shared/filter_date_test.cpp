/*
 * Tests readFilterDate against a fixed today of December 13, 2026: an empty or blank box gives an
 * empty date, a lone slash gives today, and digits with or without slashes give a date, while
 * anything else yields nullopt for the dialog to refuse.
 */
#include "shared/filter_date.h"

#include <gtest/gtest.h>

namespace vv::shared {
namespace {

// What a filter's date box reads; nullopt is refused by the dialog's OK.
TEST(FilterDateTest, DigitsAreReadAsTheDetailsPagesReadThemAndTheRestRefused) {
    const db::Date today = db::Date::fromYmd(2026, 12, 13);
    const db::Date empty;
    const struct {
        const char* typed;
        std::optional<db::Date> read;
    } cases[] = {
        {"", empty},
        {"   ", empty},
        {"/", today},
        {"121526", db::Date::fromYmd(2026, 12, 15)},
        {"010260", db::Date::fromYmd(1960, 1, 2)},
        {"12152026", db::Date::fromYmd(2026, 12, 15)},
        {"1215", db::Date::fromYmd(2026, 12, 15)},
        {"12/15", db::Date::fromYmd(2026, 12, 15)},
        {"1/2/", db::Date::fromYmd(2026, 1, 2)},
        {"12/15/26", db::Date::fromYmd(2026, 12, 15)},
        {" 1/2/2026 ", db::Date::fromYmd(2026, 1, 2)},
        {"12152", std::nullopt},
        {"1215266", std::nullopt},
        {"023126", std::nullopt},
        {"13/01/26", std::nullopt},
        {"12-15-26", std::nullopt},
        {"TODAY", std::nullopt},
        {"//", std::nullopt},
        {"12/15/2", std::nullopt},
        {"3/5", db::Date::fromYmd(2026, 3, 5)},
        {"01/02/59", db::Date::fromYmd(2059, 1, 2)},  // the century window
        {"01/02/60", db::Date::fromYmd(1960, 1, 2)},
        {"13/45/24", std::nullopt},
    };
    // Six digits read as MMDDYY, eight as MMDDYYYY and four as MMDD in today's year, so "1215" is
    // December 15, 2026; five or seven digits, February 31, month 13, dashes and a one-digit year
    // are refused.
    for (const auto& c : cases) EXPECT_EQ(readFilterDate(c.typed, today), c.read) << '"' << c.typed << '"';
}

}  // namespace
}  // namespace vv::shared
