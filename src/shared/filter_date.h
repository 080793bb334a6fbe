// A date typed into a filter dialog's date box: "/" alone is today, a month
// and day without a year take this year; anything else as the date fields
// read it. What cannot be read is an empty date.
#pragma once

#include <QString>

#include "db/date.h"

namespace vv::shared {

db::Date readFilterDate(const QString& typed, db::Date today);

}  // namespace vv::shared
