/*
 * Puts up the program's modal message boxes, calendar and pickers through Qt. Each box is built on
 * the stack, widened so its title shows whole, and run with exec() until the user answers. Boxes
 * given no caption take the application's display name as their title. The folder and save-file
 * pickers share lastFolder_: each non-empty choice updates it, and a later picker opens there when
 * it is given no start folder or only a bare file name.
 */
#include "shared/user_interaction.h"

#include <algorithm>

#include <QApplication>
#include <QCalendarWidget>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFileInfo>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "shared/dialog_buttons.h"

namespace vv::shared {

namespace {

// Falls back to a fixed word when no display name is set, so no box shows an empty title.
QString boxTitle() {
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Information") : name;
}

}  // namespace

// An estimate made from the window's own font; the title bar's real font is never asked for.
int titleBarWidth(const QWidget& window) {
    // Window managers draw titles in a bold face, often larger than the
    // program's: measured so, with room for the window buttons and frame.
    QFont title = window.font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.25);
    // Example: a title 200 pixels wide in the enlarged bold font, with a font height of 16, gives
    // 200 + 4 × 16 + 80 = 344 pixels.
    return QFontMetrics(title).horizontalAdvance(window.windowTitle()) + 4 * window.fontMetrics().height() + 80;
}

// When the box lays itself out in a grid, a zero-height spacer spanning every column in a new
// bottom row holds the box at least as wide as its title. Any other layout leaves the box as it
// is.
void keepTitleWhole(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    // rowCount() is the first free row, so the spacer goes below everything already placed.
    grid->addItem(new QSpacerItem(titleBarWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(),
                  0, 1, grid->columnCount());
}

// Only raises the minimum width; a minimum that is already wider is kept.
void keepTitleWhole(QDialog& dialog) { dialog.setMinimumWidth(std::max(dialog.minimumWidth(), titleBarWidth(dialog))); }

void UserInteraction::beep() { QApplication::beep(); }

void UserInteraction::information(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Information, boxTitle(), text, QMessageBox::Ok, parent);
    keepTitleWhole(box);
    box.exec();
}

bool UserInteraction::askRetry(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, boxTitle(), text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    keepTitleWhole(box);
    // OK is the default, so Enter retries; Cancel or Escape gives false.
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

bool UserInteraction::askYesNo(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    keepTitleWhole(box);
    // No is the default, so an Enter pressed by reflex answers No.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool UserInteraction::confirm(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, boxTitle(), text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    keepTitleWhole(box);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

bool UserInteraction::askQuestion(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    keepTitleWhole(box);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

// The dialog and its children live until the function returns, so the calendar pointer is still
// valid when the date is read after exec().
std::optional<QDate> UserInteraction::pickDate(QWidget* parent, const QDate& start) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Calendar"));
    dialog.setSizeGripEnabled(true);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setSelectedDate(start);
    auto* buttons = okCancelButtons(&dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Activating a date (double-click or Enter) accepts at once, without the OK button.
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar, 1);
    layout->addWidget(buttons);
    // Sizing comes first so that frameGeometry has its final size before it is centred.
    dialog.adjustSize();
    // Centres on the parent's screen, or on the primary screen when there is no parent; with
    // neither, the dialog keeps the place Qt gives it.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = dialog.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog.move(frame.topLeft());
    }
    // Cancel, Escape or closing the window give nullopt.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return calendar->selectedDate();
}

QString UserInteraction::pickFolder(QWidget* parent, const QString& caption, const QString& start) {
    // An empty start falls back to lastFolder_, which is itself empty until the first choice.
    const QString folder = QFileDialog::getExistingDirectory(parent, caption, start.isEmpty() ? lastFolder_ : start);
    // A cancel returns empty and leaves the remembered folder as it was.
    if (!folder.isEmpty()) lastFolder_ = folder;
    return folder;
}

QString UserInteraction::pickSaveFile(QWidget* parent, const QString& caption, const QString& suggested,
                                      const QString& filter) {
    const QString file = QFileDialog::getSaveFileName(parent, caption, placeInLastFolder(suggested), filter);
    // The chosen file's folder is remembered, not the file itself.
    if (!file.isEmpty()) lastFolder_ = QFileInfo(file).absolutePath();
    return file;
}

QString UserInteraction::placeInLastFolder(const QString& suggested) const {
    // Example: "report.pdf" with lastFolder_ "/data/out" becomes "/data/out/report.pdf";
    // "/tmp/a.pdf" is returned unchanged.
    if (QFileInfo(suggested).isAbsolute()) return suggested;
    return QDir(lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_).filePath(suggested);
}

void UserInteraction::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace vv::shared
