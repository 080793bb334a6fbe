// OK and Cancel of the program's dialogs and windows, with their accelerators
// (Alt+O, Alt+C) and Cancel marked so that moving onto it runs no exit check.
// Once a window's work is done its Cancel becomes Close (still Alt+C).
#pragma once

#include <initializer_list>

class QDialogButtonBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace vv::shared {

QDialogButtonBox* okCancelButtons(QWidget* parent);

// The same two for windows that lay out their own buttons.
QPushButton* okButton(QWidget* parent);
QPushButton* cancelButton(QWidget* parent);
// A plain Close button, and a Cancel turned into one.
QPushButton* closeButton(QWidget* parent);
void turnIntoClose(QPushButton* cancel);

// `buttons` side by side in the middle of a row.
QHBoxLayout* centredButtons(std::initializer_list<QPushButton*> buttons);

}  // namespace vv::shared
