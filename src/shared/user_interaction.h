// Everything a window asks of the user or the desktop besides its own
// controls: the beep, the program's fixed message boxes, the calendar, the
// shell's "open" of a mailto: address. Handed to every window with its
// services (window_services.h), so tests put in a recorder and never block
// on a modal box.
#pragma once

#include <optional>

#include <QDate>
#include <QString>

class QDialog;
class QMessageBox;
class QUrl;
class QWidget;

namespace vv::shared {

class UserInteraction {
public:
    virtual ~UserInteraction() = default;

    virtual void beep();
    // A plain information box with one OK button ("Please Fill In Fields").
    virtual void information(QWidget* parent, const QString& text);
    // "Cannot lock record...try again?": error icon, OK and Cancel; true for OK.
    virtual bool askRetry(QWidget* parent, const QString& text);
    // A question with a warning icon, Yes and No, No the default; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& caption, const QString& text);
    // A question that risks nothing ("Close Traces?"): the question icon,
    // Yes and No, Yes the default; true for Yes.
    virtual bool askQuestion(QWidget* parent, const QString& caption, const QString& text);
    // A confirmation with OK and Cancel ("Delete record?"), Cancel the
    // default, so an Enter too many keeps the record; true for OK.
    virtual bool confirm(QWidget* parent, const QString& text);
    // The calendar dialog (sizeable, centred on the screen) starting on
    // `start`; the chosen date, nullopt when cancelled.
    virtual std::optional<QDate> pickDate(QWidget* parent, const QDate& start);
    // The folder dialog starting at `start` (the last folder used when
    // empty); empty when cancelled.
    virtual QString pickFolder(QWidget* parent, const QString& caption, const QString& start);
    // The save-file dialog suggesting `suggested`: a bare file name is put
    // in the last folder the user chose (the home folder at first); empty
    // when cancelled.
    virtual QString pickSaveFile(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter);
    // Hands `url` to the desktop ("mailto:..." starts the mail program).
    virtual void openUrl(const QUrl& url);

    // Where a bare suggested name is offered.
    QString placeInLastFolder(const QString& suggested) const;

private:
    QString lastFolder_;  // the folder of the last file or folder chosen
};

// Widens a message box or dialog so that its whole title shows in the
// title bar.
int titleBarWidth(const QWidget& window);
void keepTitleWhole(QMessageBox& box);
void keepTitleWhole(QDialog& dialog);

}  // namespace vv::shared
