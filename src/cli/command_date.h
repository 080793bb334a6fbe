// Dates on the command line. Scripts write ISO 8601 (`date +%F`), people
// write dates as the program shows them; both are taken, and a refusal
// names the forms that are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/date.h"

namespace vv::cli {

// "2026-12-01" (ISO 8601, also "20261201"), "12/01/26" or "12/01/2026"; an
// empty or impossible date gives nullopt.
std::optional<db::Date> commandDate(std::string_view text);

// "--as-of takes a date as YYYY-MM-DD, YYYYMMDD, MM/DD/YY or MM/DD/YYYY, not "tomorrow"".
std::string commandDateRefused(std::string_view option, std::string_view text);

}  // namespace vv::cli
