// "Save as Calendar...": the open traces of the traces window's list, in
// its order and with its filter, as a calendar file any calendar program
// imports (data/trace_calendar.h). Says how many follow-ups it wrote; a list
// without an open trace writes nothing and says so.
#pragma once

#include <QString>

class QWidget;

namespace vv::db {
class Table;
}

namespace vv::shared {
class UserInteraction;
}

namespace vv::traces {

// `shown` is the window's table (left on its record); `traceCodes` the
// window's TRACCODE on its TR_CODE tag. Asks for the file through `ask`,
// suggesting `suggestedName`. Errors reach the caller (runGuarded shows them).
void saveTracesAsCalendar(shared::UserInteraction& ask, QWidget* parent, const db::Table& shown, db::Table& traceCodes,
                          const QString& suggestedName);

}  // namespace vv::traces
