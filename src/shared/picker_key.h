// F4 and Alt+Down in a box open its picker (a lookup or a calendar), as in
// a drop-down list; the picker's button takes the focus in Tab order right
// after its box, so the keyboard reaches it either way.
#pragma once

#include <functional>

class QKeyEvent;
class QLineEdit;
class QToolButton;

namespace vv::shared {

bool isPickerKey(const QKeyEvent& key);

// Marks a picker's button: Enter, moving from field to field, passes it by.
inline constexpr const char* kPickerButton = "vvPickerButton";

// Calls `open` on F4 or Alt+Down in `edit`, and lets `button` take the focus.
void openPickerOnKey(QLineEdit* edit, QToolButton* button, std::function<void()> open);

}  // namespace vv::shared
