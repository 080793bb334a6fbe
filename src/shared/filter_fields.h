// The entries of the filter dialogs (calls, traces): boxes that turn typed
// letters into capitals, a box with its lookup button, and a range of two
// dates, each with a calendar that drops down from its button or Alt+Down.
#pragma once

#include "shared/lookup_session.h"
#include "shared/window_services.h"

class QDialog;
class QDialogButtonBox;
class QLineEdit;
class QWidget;

namespace vv::shared {

QLineEdit* upperCaseEntry(QWidget* parent, int maxLength = 0);

// `edit` with its lookup button beside it; an empty pick leaves the box alone.
QWidget* withLookupButton(QLineEdit* edit, LookupRequest request, UserInteraction& ask, QWidget* parent);

// Two date boxes ("MM/DD/yy") joined by "Through". Each is read as
// readFilterDate reads it against `services`' today; digits alone are
// shown as the date they make once the box is left. The calendar is
// `services`'.
QWidget* dateRangeEntry(QLineEdit*& from, QLineEdit*& to, const WindowServices& services, QWidget* parent);

// OK of `buttons` accepts `dialog` only while every date box in it holds a
// date or nothing; otherwise the first box that does not gets the focus, a
// beep and a message naming what it takes, and the dialog stays.
void acceptWhenDatesRead(QDialog* dialog, QDialogButtonBox* buttons, const WindowServices& services);

}  // namespace vv::shared
