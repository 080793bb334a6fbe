#include "app/tool_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

namespace vv::app {

namespace {

// Escape that no control of the window took (an open cell editor takes its
// own) closes the window, through its close handling.
class EscapeCloses : public QObject {
public:
    explicit EscapeCloses(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
        window_->close();
        return true;
    }

private:
    QWidget* window_;
};

}  // namespace

void makeToolWindow(QWidget* window, TitleButtons buttons) {
    // A tool window of the main window stays over it (it is never lost behind it).
    Qt::WindowFlags flags =
        (window->parentWidget() ? Qt::Tool : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (buttons == TitleButtons::CloseOnly) flags |= Qt::WindowCloseButtonHint;
    window->setWindowFlags(flags);
    window->setAttribute(Qt::WA_DeleteOnClose);
    new EscapeCloses(window);
}

void showCentred(QWidget* window, QWidget* over) {
    window->adjustSize();
    QRect area;
    if (over)
        area = over->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
    window->show();
    // The keyboard goes to the new window, not to the one behind it.
    window->raise();
    window->activateWindow();
}

}  // namespace vv::app
