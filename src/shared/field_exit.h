// When an exit check runs: the user moved from a field to another field of
// the same window. A dialog or menu coming up, a switch to another window,
// the window closing and a press on its Cancel button do not count; OK runs
// the checks itself.
#pragma once

class QFocusEvent;
class QWidget;

namespace vv::shared {

// Called with the FocusOut event of `editor` (the new focus widget is
// already known then).
bool userLeftField(const QWidget* editor, const QFocusEvent& event);

// A Cancel button: moving the focus onto it is not leaving the field.
void markCancelButton(QWidget* button);

// The window a control belongs to: its dialog, or its MDI child.
const QWidget* formOf(const QWidget* widget);

}  // namespace vv::shared
