#include "shared/dialog_buttons.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include "shared/field_exit.h"

namespace vv::shared {

QDialogButtonBox* okCancelButtons(QWidget* parent) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, parent);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    markCancelButton(buttons->button(QDialogButtonBox::Cancel));
    return buttons;
}

}  // namespace vv::shared
