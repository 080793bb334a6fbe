// A date typed into a filter dialog's date box. Nothing typed is no limit;
// "/" alone is today; a month and day ("12/15", "1215") take this year;
// "12/15/26", "121526" and "12152026" are read as the details pages read
// them. Anything else is not a date, and the dialog refuses it rather than
// filter on less than was typed.
#pragma once

#include <optional>
#include <string_view>

#include "db/date.h"

namespace vv::shared {

// The date, the empty date when nothing is typed, nullopt when it is no date.
std::optional<db::Date> readFilterDate(std::string_view typed, db::Date today);

// How a refusal names what is taken.
inline constexpr const char* kFilterDateForms =
    "type it as MM/DD/yy or MMDDYY, MM/DD for this year, / for today, or leave the box empty";

}  // namespace vv::shared
