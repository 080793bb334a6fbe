// F1 anywhere in the program: the user guide opens in the user's browser
// (through WindowServices::openDocument) at the page of the window that has
// the focus. This object meets F1 on its way to the focused control, in
// the main window, its MDI windows and every window opened over it (the
// dialogs and tool windows are windows of their own); Help > User Guide
// shows F1 and opens the same page from the menu.
#pragma once

#include <QObject>
#include <QString>

#include "shared/window_services.h"

class QWidget;

namespace vv::app {

class GuideHelp : public QObject {
    Q_OBJECT
public:
    // `mainWindow`: the windows whose F1 this object answers are it and
    // those opened over it. `programFolder`: where the guide is looked for.
    GuideHelp(QWidget* mainWindow, shared::WindowServices services, QString programFolder);
    ~GuideHelp() override;

    // Opens the page of the window `focus` lies in (the index page for
    // the main window itself).
    void showFor(QWidget* focus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ownWindow(const QWidget* widget) const;

    QWidget* mainWindow_;
    shared::WindowServices services_;
    QString programFolder_;
};

// The page for the window `focus` lies in.
QString guidePageOf(const QWidget* focus);

}  // namespace vv::app
