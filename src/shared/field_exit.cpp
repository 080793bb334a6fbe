/*
 * Decides whether a focus-out from an editor counts as the user leaving the field. formOf climbs
 * to the dialog or MDI child holding a widget, and userLeftField requires the new focus widget to
 * sit in that same one and not be a button marked by markCancelButton.
 */
#include "shared/field_exit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMdiSubWindow>
#include <QWidget>

namespace vv::shared {

namespace {
constexpr const char* kCancelProperty = "vvCancelsEntry";
}

const QWidget* formOf(const QWidget* widget) {
    // Stops at a top-level window or at the widget whose parent is an MDI subwindow, so every
    // control of one MDI child yields that child's content widget; null stays null.
    while (widget && !widget->isWindow() && !qobject_cast<const QMdiSubWindow*>(widget->parentWidget()))
        widget = widget->parentWidget();
    return widget;
}

void markCancelButton(QWidget* button) { button->setProperty(kCancelProperty, true); }

bool userLeftField(const QWidget* editor, const QFocusEvent& event) {
    const Qt::FocusReason reason = event.reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    if (!editor->isEnabled() || !editor->isVisible()) return false;
    const QWidget* next = QApplication::focusWidget();
    return next && next != editor && formOf(next) == formOf(editor) && !next->property(kCancelProperty).toBool();
}

}  // namespace vv::shared
