// "Save List As...": the records a record window's list shows, in its
// order and with its filter, as a CSV file with the list's columns in the
// order and with the captions it shows them (see data/list_csv.h). Runs
// with a progress bar and Cancel; a cancelled save leaves no file.
#pragma once

#include <QString>

class QWidget;

namespace vv::shared {

class RecordGrid;
class UserInteraction;

// Asks for the file (suggesting `suggestedName`), writes it and says how
// many records went where, through `ask`. Errors reach the caller
// (runGuarded shows them).
void saveListAs(UserInteraction& ask, QWidget* parent, const RecordGrid& grid, const QString& suggestedName);

}  // namespace vv::shared
