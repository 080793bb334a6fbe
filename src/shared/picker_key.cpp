/*
 * Watches a line edit, and its picker button when there is one, with a single event filter whose
 * QObject parent is the edit, so the filter is deleted together with the box. F4 or Alt+Down in a
 * writable box runs the open callback and swallows the key. Return or Enter on the focused button
 * clicks it. openPickerOnKey creates the filter, then puts the button in Tab order and marks it
 * with kPickerButton.
 */
#include "shared/picker_key.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace vv::shared {

namespace {

class PickerKey : public QObject {
public:
    PickerKey(QLineEdit* edit, QToolButton* button, std::function<void()> open)
        : QObject(edit), edit_(edit), button_(button), open_(std::move(open)) {
        edit->installEventFilter(this);
        if (button) button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        // A read-only box lets the key pass on, so nothing opens where nothing may change.
        if (watched == edit_ && isPickerKey(key) && !edit_->isReadOnly()) {
            open_();
            return true;
        }
        // Enter on the focused button presses it, as on the forms' buttons.
        if (button_ && watched == button_ && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
            button_->click();
            return true;
        }
        return false;
    }

private:
    QLineEdit* edit_;
    QToolButton* button_;
    std::function<void()> open_;
};

}  // namespace

bool isPickerKey(const QKeyEvent& key) {
    // The keypad flag is masked off so Alt+Down on the numeric keypad counts too; any other
    // modifier, Shift+F4 say, refuses the key.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
           (key.key() == Qt::Key_Down && mods == Qt::AltModifier);
}

void openPickerOnKey(QLineEdit* edit, QToolButton* button, std::function<void()> open) {
    // The edit owns the filter as its parent and deletes it with itself, so the pointer needs no
    // keeping.
    new PickerKey(edit, button, std::move(open));
    if (button) {
        button->setFocusPolicy(Qt::TabFocus);
        button->setProperty(kPickerButton, true);
    }
}

}  // namespace vv::shared
