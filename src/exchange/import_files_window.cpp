/*
 * Builds the Import Lookup Files dialog and drives one restore from it, and also serves the two
 * other Utilities modes: undoing the last import and showing the exchange journal. The constructor
 * first rolls back an import a crash cut short, then fills the file field from the last recorded
 * exchange. OK locks the form and runs restore inside runGuarded. restore hands runImport a
 * request plus hooks that report each file and percentage and ask the user to confirm. OK then
 * turns the outcome_ and unchanged_ flags that restore leaves into the final status lines.
 */
#include "exchange/import_files_window.h"

#include <optional>

#include <QApplication>
#include <QFileDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>

#include "data/exchange_state.h"
#include "data/exchange_journal.h"
#include "data/import_run.h"
#include "shared/dialog_buttons.h"
#include "shared/error_box.h"
#include "shared/field_captions.h"
#include "shared/paths.h"
#include "shared/settings.h"
#include "shared/user_interaction.h"

namespace vv::exchange {
namespace {

// Every text coming from the data layer passes through here, read as UTF-8.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Each text line of the dialog gets its object name and the same navy colour here, so it can be
// found by that name.
QLabel* line(const QString& text, QWidget* parent, const char* name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("color: #000080;"));
    return label;
}

// Shows the wait cursor for its own lifetime; the destructor restores it even when the work
// throws, so an exception cannot leave the hourglass up.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TImportFiles::TImportFiles(shared::Settings& settings, const std::string& mode, shared::WindowServices services,
                           QWidget* parent)
    : QDialog(parent), settings_(settings), mode_(mode), services_(std::move(services)) {
    setObjectName(QStringLiteral("ImportFiles"));
    setWindowTitle(QStringLiteral("Import Lookup Files"));

    auto* heading = line(QStringLiteral("Import Lookup Files"), this, "Label1");
    QFont big = heading->font();
    big.setBold(true);
    // The heading is 1.4 times the default size, e.g. 9 pt becomes 12.6 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    heading->setFont(big);
    status_ = line(QStringLiteral("Click OK to Continue With Import"), this, "StatusLine");

    fileEdit_ = new QLineEdit(QString::fromLatin1(kDefaultImportArchive), this);
    fileEdit_->setObjectName(QStringLiteral("FileEdit"));
    fileButton_ = new QPushButton(this);
    fileButton_->setObjectName(QStringLiteral("FileButton"));
    fileButton_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    fileButton_->setToolTip(QStringLiteral("Click to select a file"));
    folderIconLine_ =
        line(QStringLiteral("Click the folder icon to locate the RADUVAVFILES.ZIP file."), this, "FolderIconLine");
    driveALine_ =
        line(QStringLiteral("If you are importing from A drive, Insert Import disk into drive A"), this, "DriveALine");
    auto* orLine = line(QStringLiteral("OR"), this, "OrLine");
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    // The bar stays hidden until OK starts the import.
    progress_->hide();

    okButton_ = shared::okButton(this);
    okButton_->setObjectName(QStringLiteral("BitBtn1"));
    okButton_->setDefault(true);
    cancelButton_ = shared::cancelButton(this);
    cancelButton_->setObjectName(QStringLiteral("BitBtn2"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(status_);
    layout->addWidget(new QLabel(QStringLiteral("Import File:"), this));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileEdit_, 1);
    fileRow->addWidget(fileButton_);
    layout->addLayout(fileRow);
    layout->addWidget(folderIconLine_);
    layout->addWidget(driveALine_);
    layout->addWidget(orLine);
    layout->addWidget(progress_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons);

    connect(fileButton_, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(okButton_, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    shared::runGuarded(
        this,
        [this] {
            // An import a crash cut short is rolled back before anything else.
            data::recoverInterruptedImport(shared::toNativePath(settings_.DataFolder));
            const auto last = data::readLastExchange(shared::toNativePath(settings_.DataFolder));
            // The default archive text stays unless a previous exchange recorded an import
            // archive.
            if (!last.importArchive.empty()) fileEdit_->setText(qs(last.importArchive));
        },
        QStringLiteral("ImportFiles.FormShow"));
    shared::captionFields(this);
}

void TImportFiles::chooseFile() {
    // The picker opens at the native form of whatever the field holds; a cancelled picker returns
    // an empty string and leaves the field as it was.
    const QString current = qs(shared::toNativePath(fileEdit_->text().toStdString()));
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), current,
                                                        QStringLiteral("ZIP archives (*.zip *.ZIP);;All files (*)"));
    if (!chosen.isEmpty()) fileEdit_->setText(chosen);
}

void TImportFiles::okClicked() {
    // Everything the user could change is disabled before the restore, so the field and buttons
    // cannot be used while runImport calls back into the dialog.
    fileEdit_->setEnabled(false);
    fileButton_->setEnabled(false);
    okButton_->setEnabled(false);
    cancelButton_->setEnabled(false);
    folderIconLine_->hide();
    driveALine_->hide();
    progress_->show();
    // restore overwrites these only on a returned result or a db::Error, so a refusal or any other
    // exception reports the import as not completed, with the files unchanged.
    outcome_ = Outcome::Failed;
    unchanged_ = true;
    shared::runGuarded(
        this, [this] { restore(); }, QStringLiteral("BitBtn1Click"));
    switch (outcome_) {
        case Outcome::Restored:
            status_->setText(QStringLiteral("Do Not Forget To Reindex Your Files!"));
            folderIconLine_->setText(QStringLiteral("Finished Restore!"));
            break;
        case Outcome::Cancelled:
            status_->setText(QStringLiteral("Import Was Cancelled."));
            folderIconLine_->setText(QStringLiteral("Your files were not changed."));
            break;
        case Outcome::Failed:
            status_->setText(QStringLiteral("Import Was Not Completed!"));
            // Nothing is replaced before every check passed, and a failed
            // replacement puts the old files back; the message says when not.
            folderIconLine_->setText(unchanged_ ? QStringLiteral("Your files were not changed.")
                                                : QStringLiteral("Some files could not be put back: see the message."));
            break;
    }
    folderIconLine_->show();
    cancelButton_->setEnabled(true);
    // OK is never re-enabled, so one window runs at most one import; the re-enabled Cancel, now a
    // close button, is the way out.
    shared::turnIntoClose(cancelButton_);
}

// Gives one line per table with its count, e.g. a table with 12 pending records reads as its name
// followed by "12 records not yet exported".
static QString localWorkQuestion(const std::vector<data::LocalWork>& work) {
    QString text = QStringLiteral("The archive would replace tables holding your own work:\n");
    for (const auto& w : work)
        text += QStringLiteral("\n%1: %2 records not yet exported").arg(qs(w.table)).arg(w.notExported);
    return text + QStringLiteral("\n\nReplace them all the same?");
}

// Shows whatever previewLines makes of the preview, one entry per line, and asks whether to go on.
static QString previewQuestion(const data::ImportPreview& preview) {
    QString text = QStringLiteral("The import will change:\n");
    for (const auto& line : data::previewLines(preview)) text += QStringLiteral("\n") + qs(line);
    return text + QStringLiteral("\n\nGo on with the import?");
}

// Runs synchronously inside the click handler, so while runImport works, the hooks are its only
// contact with the dialog.
void TImportFiles::restore() {
    WaitCursor hourglass;
    data::ImportRequest request;
    request.dataFolder = shared::toNativePath(settings_.DataFolder);
    // rememberAs keeps the trimmed text as typed, while archivePath is its native form.
    request.rememberAs = fileEdit_->text().trimmed().toStdString();
    request.archivePath = shared::toNativePath(request.rememberAs);
    data::ImportHooks hooks;
    hooks.fileStarting = [this](const std::string& name) {
        status_->setText(QStringLiteral("Restoring File ") + qs(name));
        // repaint paints at once; the event loop does not get control back until restore returns,
        // so an update would not show until the end.
        status_->repaint();
    };
    hooks.percent = [this](int percent) {
        progress_->setValue(percent);
        progress_->repaint();
    };
    shared::UserInteraction& ui = services_.ask();
    // Both questions go through the injected UserInteraction, and the user's yes or no is what the
    // hook returns to runImport.
    hooks.replaceLocalWork = [this, &ui](const std::vector<data::LocalWork>& work) {
        return ui.askYesNo(this, QStringLiteral("Import Lookup Files"), localWorkQuestion(work));
    };
    hooks.confirm = [this, &ui](const data::ImportPreview& preview) {
        return ui.askYesNo(this, QStringLiteral("Import Lookup Files"), previewQuestion(preview));
    };
    try {
        const auto result = data::runImport(request, hooks);
        // A returned result is either cancelled or restored; any notes it carries are then shown
        // one box each.
        outcome_ = result.cancelled ? Outcome::Cancelled : Outcome::Restored;
        for (const auto& note : result.notes) ui.information(this, qs(note));
    } catch (const data::ImportRefused& e) {
        // A refused import is shown and goes no further, so outcome_ stays Failed and unchanged_
        // stays true.
        ui.information(this, QString::fromUtf8(e.what()));
    } catch (const db::Error& e) {
        // The data folder counts as changed only when the error text contains "failed too"; the
        // error is then rethrown to runGuarded.
        unchanged_ = std::string(e.what()).find("failed too") == std::string::npos;
        throw;
    }
}

// Stops when the guarded check fails, or shows the reason nothingToUndo gives; otherwise it asks,
// puts the files back, and runs closed only after undoLastImport has returned.
static void runUndoLastImport(QWidget* parent, shared::UserInteraction& ui, const std::function<void()>& closed) {
    const std::string dataFolder = shared::toNativePath(shared::settings().DataFolder);
    std::optional<std::string> nothing;
    if (!shared::runGuarded(
            parent, [&] { nothing = data::nothingToUndo(dataFolder); }, QStringLiteral("UndoLastImport")))
        return;
    if (nothing) return ui.information(parent, QString::fromStdString(*nothing));
    if (!ui.askYesNo(parent, QStringLiteral("Undo Last Import"),
                     QStringLiteral("Put back the files the last import replaced?")))
        return;
    // done is set only once undoLastImport returns, so a refusal or an error leaves it false and
    // closed does not run.
    bool done = false;
    shared::runGuarded(
        parent,
        [&] {
            try {
                WaitCursor hourglass;
                const auto back = data::undoLastImport(dataFolder);
                done = true;
                // The count is the number of entries undoLastImport returned, e.g. 4 gives "(4
                // files)".
                ui.information(parent, QStringLiteral("The files the last import replaced were put back (%1 files).\n"
                                                      "Do Not Forget To Reindex Your Files!")
                                           .arg(back.size()));
            } catch (const data::ImportRefused& e) {
                ui.information(parent, QString::fromUtf8(e.what()));
            }
        },
        QStringLiteral("UndoLastImport"));
    if (done && closed) closed();
}

// A modal, read-only view built on the stack, one journal line per text line without wrapping; an
// empty journal shows a placeholder instead.
static void showJournal(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ExchangeJournal"));
    dialog.setWindowTitle(QStringLiteral("Exchange Journal"));
    auto* text = new QPlainTextEdit(&dialog);
    text->setObjectName(QStringLiteral("JournalText"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    const auto lines = data::readJournal(shared::toNativePath(shared::settings().DataFolder));
    QStringList shown;
    for (const auto& line : lines) shown << qs(line);
    text->setPlainText(shown.isEmpty() ? QStringLiteral("No export or import yet.") : shown.join(QLatin1Char('\n')));
    auto* close = shared::closeButton(&dialog);
    close->setObjectName(QStringLiteral("CloseButton"));
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    dialog.resize(720, 320);
    dialog.exec();
}

// The two utility modes do their own work and return; any other mode opens the import dialog.
void RunImportFiles(QWidget* parent, const std::string& mode, const shared::WindowServices& services,
                    const std::function<void()>& closed) {
    if (mode == kUndoLastImportMode) return runUndoLastImport(parent, services.ask(), closed);
    if (mode == kJournalMode) return showJournal(parent);
    auto* window = new TImportFiles(shared::settings(), mode, services, parent);
    // The dialog deletes itself on close, and finished runs closed whether a restore happened or
    // not; exec returns only after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QDialog::finished, window, [closed] {
        if (closed) closed();
    });
    window->exec();
}

}  // namespace vv::exchange
