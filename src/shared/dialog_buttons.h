// OK and Cancel of the program's dialogs, with their accelerators (Alt+O,
// Alt+C) and Cancel marked so that moving onto it runs no exit check.
#pragma once

class QDialogButtonBox;
class QWidget;

namespace vv::shared {

QDialogButtonBox* okCancelButtons(QWidget* parent);

}  // namespace vv::shared
