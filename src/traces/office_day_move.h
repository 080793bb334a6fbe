// "Move to Next Office Day" without the window: which traces of a list are
// overdue and open, the hotel's office days as configured, and what the
// window says once they moved (moveToNextOfficeDay moves them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "db/date.h"
#include "db/table.h"
#include "traces/follow_up.h"

namespace vv::traces {

// The office days kept in the program's settings file in `programFolder`
// (Settings::ProgramFolder); Monday to Friday when none were stored. What
// cannot be read of a stored text is passed over.
OfficeDays configuredOfficeDays(const std::string& programFolder);

// The open traces of `list` (as its filter and order show them) whose date
// is before `today` or missing, as the window draws them red. The list is
// walked on a table object of its own, so the caller's stays where it is.
std::vector<uint32_t> overdueOpenTraces(const db::Table& list, db::Date today);

// "3 traces moved to Monday 12/14/26.", "1 trace moved to ...", or that
// none moved; and how many were left because another user is editing them.
QString movedMessage(const MoveResult& result, db::Date target);

}  // namespace vv::traces
