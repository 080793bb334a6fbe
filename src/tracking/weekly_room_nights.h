// Room nights by week of the year, this year against last year: what the
// production chart draws. A week is seven days counted from 1 January
// (1-7 January is the first week in every year), so the same week of two
// years covers the same dates; the 53rd week holds the year's last day, or
// two in a leap year.
#pragma once

#include <array>

#include "db/date.h"

namespace vv::tracking {

inline constexpr int kWeeksInYear = 53;

struct WeeklyRoomNights {
    std::array<long long, kWeeksInYear> thisYear{};  // up to the as-of date
    std::array<long long, kWeeksInYear> lastYear{};  // the whole of last year

    void add(const WeeklyRoomNights& other) {
        for (int w = 0; w < kWeeksInYear; ++w) {
            thisYear[w] += other.thisYear[w];
            lastYear[w] += other.lastYear[w];
        }
    }
};

// The week `date` falls in, 0 for 1-7 January; -1 for an empty date.
inline int weekOfYear(db::Date date) {
    if (date.isEmpty()) return -1;
    return (date.julian() - db::Date::fromYmd(date.year(), 1, 1).julian()) / 7;
}

}  // namespace vv::tracking
