// The accounts furthest behind last year's pace: those of a scorecard whose
// room nights this year to date are fewer than on the same days last year,
// the largest shortfall in room nights first (a big account slipping
// matters more than a small one gone quiet), then by name.
#pragma once

#include <cstddef>
#include <vector>

#include "tracking/account_scorecard.h"

namespace vv::tracking {

// Room nights short of last year's pace; 0 when level or ahead.
long long roomNightsBehind(const ScorecardRow& row);

std::vector<ScorecardRow> furthestBehind(const Scorecard& card, std::size_t count = 10);

}  // namespace vv::tracking
