/*
 * Lists the accounts behind last year's to-date room nights. It collects pointers to the rows with
 * a positive shortfall, partially sorts only the first `count` of them, and copies those rows out.
 * Ties go by account name, then file code, so the order is stable between runs.
 */
#include "tracking/furthest_behind.h"

#include <algorithm>

namespace vv::tracking {

long long roomNightsBehind(const ScorecardRow& row) {
    // For example, 120 last year and 90 this year gives 30. Ahead or level gives 0.
    return std::max(0LL, row.lastYear.roomNights - row.thisYear.roomNights);
}

std::vector<ScorecardRow> furthestBehind(const Scorecard& card, std::size_t count) {
    std::vector<const ScorecardRow*> behind;
    for (const ScorecardRow& row : card.rows)
        if (roomNightsBehind(row) > 0) behind.push_back(&row);
    // A count above the number of candidates returns all of them, and a count of 0 returns none.
    const std::size_t kept = std::min(count, behind.size());
    std::partial_sort(behind.begin(), behind.begin() + static_cast<std::ptrdiff_t>(kept), behind.end(),
                      [](const ScorecardRow* a, const ScorecardRow* b) {
                          const long long ga = roomNightsBehind(*a), gb = roomNightsBehind(*b);
                          if (ga != gb) return ga > gb;
                          if (a->accountName != b->accountName) return a->accountName < b->accountName;
                          return a->fileCode < b->fileCode;
                      });
    std::vector<ScorecardRow> out;
    for (std::size_t i = 0; i < kept; ++i) out.push_back(*behind[i]);
    return out;
}

}  // namespace vv::tracking
