// "Print Labels" of a record window: address labels of the list it shows
// (its filter, its order, one label per contact) on the paper chosen in
// Configure Program, to the print preview, a printer or a PDF file.
#pragma once

#include <QString>

class QWidget;

namespace vv::db {
class Table;
}

namespace vv::shared {

class UserInteraction;

// Asks where the labels go (preview, printer or PDF file, the file through
// `ask`'s save dialog suggesting `suggestedPdf`) and sends them there. A
// list without any address says so and prints nothing. Errors reach the
// caller.
void printListLabels(UserInteraction& ask, QWidget* parent, const db::Table& shown, const QString& suggestedPdf);

}  // namespace vv::shared
