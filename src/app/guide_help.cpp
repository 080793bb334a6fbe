#include "app/guide_help.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QUrl>

#include "app/guide_pages.h"
#include "shared/user_interaction.h"

namespace vv::app {

namespace {

// A class name as the guide's table knows it: without its namespace.
QString shortClassName(const QObject* object) {
    const QString name = QString::fromLatin1(object->metaObject()->className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

}  // namespace

QString guidePageOf(const QWidget* focus) {
    QStringList names;
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        names << w->objectName() << shortClassName(w);
        // The focus on an MDI window's frame: the window is its content.
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(w); sub && sub->widget())
            names << sub->widget()->objectName() << shortClassName(sub->widget());
    }
    return guidePageFor(names);
}

GuideHelp::GuideHelp(QWidget* mainWindow, shared::WindowServices services, QString programFolder)
    : QObject(mainWindow),
      mainWindow_(mainWindow),
      services_(std::move(services)),
      programFolder_(std::move(programFolder)) {
    qApp->installEventFilter(this);
}

GuideHelp::~GuideHelp() { qApp->removeEventFilter(this); }

bool GuideHelp::ownWindow(const QWidget* widget) const {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == mainWindow_) return true;
    return false;
}

bool GuideHelp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !ownWindow(widget)) return false;
    // F1 is taken as a key by the widget that has the focus, never as the
    // menu's shortcut, which would answer for the main window whatever
    // tool window is in front of it.
    if (event->type() == QEvent::ShortcutOverride) {
        key->accept();
        return true;
    }
    showFor(widget);
    return true;
}

void GuideHelp::showFor(QWidget* focus) {
    QWidget* parent = focus ? focus->window() : mainWindow_;
    const std::optional<QString> folder = findGuideFolder(programFolder_);
    if (!folder) return services_.ask().information(parent, guideMissingMessage(programFolder_));
    const QString page = QDir(*folder).filePath(guidePageOf(focus));
    if (!services_.openDocument(QUrl::fromLocalFile(page)))
        services_.ask().information(parent, QStringLiteral("No web browser could be started to show the user "
                                                           "guide. Open %1 in a web browser.")
                                                .arg(QDir::toNativeSeparators(page)));
}

}  // namespace vv::app
