// The scorecard's columns, once for every form it takes: the window's grid,
// the printed report, the CSV file. Each column has its caption and the
// text a row shows in it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tracking/account_scorecard.h"

namespace vv::tracking {

struct ScorecardColumn {
    std::string caption;
    bool number = false;  // right-aligned, and sorted by value
    std::function<std::string(const ScorecardRow&)> text;
    // The value numbers sort by; unused for text columns.
    std::function<double(const ScorecardRow&)> value;
};

const std::vector<ScorecardColumn>& scorecardColumns();

// Dates as shown on screen ("MM/DD/yy"); the CSV file takes ISO dates.
enum class DateStyle { Screen, Iso };
std::string scorecardText(const ScorecardColumn& column, const ScorecardRow& row, DateStyle style);

// Writes the scorecard as CSV (see data/list_csv.h for the form), the
// totals as the last row. Throws vv::db::Error naming the file.
void saveScorecardCsv(const Scorecard& card, const std::string& path);

}  // namespace vv::tracking
