/*
 * Runs the Locate Data dialog over a LocateData, which does all the checking and writing. The
 * constructor fills the edit box from prepare. OK passes the box's text to accept. Create New and
 * Demo pass a folder to createAndAccept. Accepted closes the dialog as accepted. PathNotFound and
 * PathTooLong show a warning and keep the dialog open, and engine errors go through runGuarded.
 * After every call, the edit box shows the folder as LocateData rewrote it, with its trailing
 * separator.
 */
#include "app/locate_data_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "shared/dialog_buttons.h"
#include "shared/error_box.h"
#include "shared/field_captions.h"
#include "shared/paths.h"

namespace vv::app {

namespace {

// Wrapped blue text, named so that captionFields and tests can find it.
QLabel* blueLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("color: blue;"));
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The title bar gets only a title and a close button, with no minimize or maximize.
TLocateData::TLocateData(shared::Settings& settings, const std::string& programFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      rules_(settings, programFolder) {
    setObjectName(QStringLiteral("LocateData"));
    setWindowTitle(QStringLiteral("Locate Data"));
    setModal(true);

    auto* heading = blueLabel(QStringLiteral("Locate Data"), "Label1", this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    heading->setFont(bold);

    auto* caption = new QLabel(QStringLiteral("Data Directory:"), this);
    caption->setObjectName(QStringLiteral("Label25"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("Edit1"));
    edit_->setMinimumWidth(320);
    // With case-blind file names, typed text is lowered at once and the cursor stays where it was.
    // setText emits no textEdited, so this does not call itself again.
    if (shared::kFileNamesIgnoreCase) {
        connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
            const int cursor = edit_->cursorPosition();
            edit_->setText(text.toLower());
            edit_->setCursorPosition(cursor);
        });
    }
    auto* folderButton = new QPushButton(this);
    folderButton->setObjectName(QStringLiteral("BitBtn1"));
    folderButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    // Only OK is the default button: this and the other buttons have no auto default, so Enter in
    // the edit box means OK.
    folderButton->setAutoDefault(false);
    connect(folderButton, &QPushButton::clicked, this, &TLocateData::chooseFolder);

    auto* ok = shared::okButton(this);
    ok->setObjectName(QStringLiteral("BitBtn2"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TLocateData::okClicked);
    auto* cancel = shared::cancelButton(this);
    cancel->setObjectName(QStringLiteral("BitBtn3"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(caption);
    folderRow->addWidget(edit_, 1);
    folderRow->addWidget(folderButton);
    auto* createNew = new QPushButton(QStringLiteral("Create &New Data Folder..."), this);
    createNew->setObjectName(QStringLiteral("CreateNewButton"));
    createNew->setAutoDefault(false);
    connect(createNew, &QPushButton::clicked, this, &TLocateData::createNewFolder);
    auto* demo = new QPushButton(QStringLiteral("Open the &Demo Hotel"), this);
    demo->setObjectName(QStringLiteral("OpenDemoButton"));
    demo->setAutoDefault(false);
    connect(demo, &QPushButton::clicked, this, &TLocateData::openDemo);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(createNew);
    buttons->addWidget(demo);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(folderRow);
    layout->addWidget(blueLabel(QStringLiteral("The program could not locate it's data files."), "Label2", this));
    layout->addWidget(blueLabel(
        QStringLiteral("Please enter the correct path or click the folder button above to locate the correct path."),
        "Label3", this));
    layout->addLayout(buttons);
    shared::captionFields(this);

    // What the dialog does when it appears; an error leaves it open for the user to cancel.
    edit_->setText(QString::fromStdString(shared::toNativePath("c:\\vek\\data")));
    shared::runGuarded(
        this, [this] { edit_->setText(QString::fromStdString(rules_.prepare())); }, QStringLiteral("Locate Data"));
}

void TLocateData::chooseFolder() {
    // The folder picker starts at the folder in the box. A cancelled picker returns an empty text
    // and leaves the box as it was.
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Select a Folder"), edit_->text());
    if (!folder.isEmpty()) edit_->setText(shared::kFileNamesIgnoreCase ? folder.toLower() : folder);
}

void TLocateData::createNewFolder() {
    // A new folder is picked starting from the home folder, not from the box.
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Select a Folder for the New Data"), QDir::homePath());
    if (!folder.isEmpty()) takeNewFolder(folder.toStdString(), false);
}

void TLocateData::openDemo() {
    takeNewFolder(QDir(QDir::homePath()).filePath(QStringLiteral("VekVoro")).toStdString(), true);
}

// `folder` is taken by value because createAndAccept rewrites it through the reference the lambda
// captures.
void TLocateData::takeNewFolder(std::string folder, bool demo) {
    shared::runGuarded(
        this,
        [&] {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Restores the cursor when the lambda ends, even by an exception, so the error box
            // does not show an hourglass.
            struct Restore {
                ~Restore() { QApplication::restoreOverrideCursor(); }
            } restore;
            // An empty progress function: no progress is shown while the folder is built.
            const LocateData::Result result = rules_.createAndAccept(folder, demo, {});
            edit_->setText(QString::fromStdString(folder));
            if (result == LocateData::Result::Accepted) return accept();
            QMessageBox::warning(this, QStringLiteral("Error"),
                                 result == LocateData::Result::PathTooLong ? QString::fromStdString(rules_.problem())
                                                                           : QStringLiteral("Path Not Found!"));
        },
        QStringLiteral("Locate Data"));
}

// When accept throws, the box keeps the text as the user typed it, because the setText after it is
// never reached.
void TLocateData::okClicked() {
    shared::runGuarded(
        this,
        [this] {
            std::string folder = edit_->text().toStdString();
            const LocateData::Result result = rules_.accept(folder);
            edit_->setText(QString::fromStdString(folder));
            if (result == LocateData::Result::Accepted) {
                accept();
                return;
            }
            QMessageBox::warning(this, QStringLiteral("Error"),
                                 result == LocateData::Result::PathTooLong ? QString::fromStdString(rules_.problem())
                                                                           : QStringLiteral("Path Not Found!"));
            // After a warning, the focus goes back to the box so the user can correct the path.
            edit_->setFocus();
        },
        QStringLiteral("Locate Data OK"));
}

}  // namespace vv::app
