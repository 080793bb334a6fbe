/*
 * Makes the program's OK, Cancel and Close buttons from shared texts, whose '&' gives each its Alt
 * accelerator. Every Cancel made here is marked through markCancelButton.
 */
#include "shared/dialog_buttons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "shared/field_exit.h"

namespace vv::shared {
namespace {

const QString kOk = QStringLiteral("&OK");
const QString kCancel = QStringLiteral("&Cancel");
const QString kClose = QStringLiteral("&Close");

}  // namespace

QDialogButtonBox* okCancelButtons(QWidget* parent) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, parent);
    buttons->button(QDialogButtonBox::Ok)->setText(kOk);
    buttons->button(QDialogButtonBox::Cancel)->setText(kCancel);
    markCancelButton(buttons->button(QDialogButtonBox::Cancel));
    return buttons;
}

QPushButton* okButton(QWidget* parent) { return new QPushButton(kOk, parent); }

QPushButton* cancelButton(QWidget* parent) {
    auto* button = new QPushButton(kCancel, parent);
    markCancelButton(button);
    return button;
}

QPushButton* closeButton(QWidget* parent) { return new QPushButton(kClose, parent); }

// Only the text changes, so the button keeps its connections and its cancel mark, and "&C" keeps
// Alt+C.
void turnIntoClose(QPushButton* cancel) { cancel->setText(kClose); }

// Stretches on both sides centre the buttons. The row has no parent, so the caller must add it to
// a layout.
QHBoxLayout* centredButtons(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons) row->addWidget(b);
    row->addStretch(1);
    return row;
}

}  // namespace vv::shared
