/*
 * Builds the Configure Program window over a ProgramConfig. It holds one line edit per ConfigField
 * for the location, backup drive and the two folders, and a second group for this computer's
 * closed days and label paper. The constructor lays out the form and calls load(), which opens the
 * tables and fills the edits, then the stored preferences. OK checks the closed days, writes every
 * edit into the record buffers, saves the tables and then the preferences. The window closes only
 * when all of that succeeded.
 */
#include "app/program_config_window.h"

#include <optional>

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/program_preferences_form.h"
#include "shared/dialog_buttons.h"
#include "shared/error_box.h"
#include "shared/field_captions.h"
#include "shared/mdi_child.h"
#include "shared/paths.h"
#include "shared/user_interaction.h"

namespace vv::app {

namespace {

// Gives each edit a fixed object name; the empty string is only reached for a value outside the
// enum.
const char* editName(ConfigField field) {
    switch (field) {
        case ConfigField::LocCode: return "LocCodeEdit";
        case ConfigField::LocName: return "LocNameEdit";
        case ConfigField::LocAddr: return "LocAddrEdit";
        case ConfigField::LocCity: return "LocCityEdit";
        case ConfigField::LocState: return "LocStateEdit";
        case ConfigField::LocZip: return "LocZipEdit";
        case ConfigField::BackupTo: return "BackupToEdit";
        case ConfigField::DataFolder: return "DataDirectoryEdit";
        case ConfigField::LettersFolder: return "LetterDirectoryEdit";
    }
    return "";
}

}  // namespace

TProgramConfig::TProgramConfig(shared::Settings& settings, shared::WindowServices services, QWidget* parent)
    : QWidget(parent), rules_(settings), services_(std::move(services)) {
    setObjectName(QStringLiteral("ProgramConfig"));
    setWindowTitle(QStringLiteral("ProgramConfig"));

    // One edit is made per field, in screen order, and kept in edits_ so load and OK can walk them
    // together with their fields.
    for (ConfigField f :
         {ConfigField::LocCode, ConfigField::LocName, ConfigField::LocAddr, ConfigField::LocCity, ConfigField::LocState,
          ConfigField::LocZip, ConfigField::BackupTo, ConfigField::DataFolder, ConfigField::LettersFolder}) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName(f)));
        if (configFieldInfo(f).upperCase) {
            // Only typing raises textEdited, so text set by load() or the folder chooser is left
            // as stored. setText moves the cursor to the end, hence the saved position is put
            // back: typing "a" in the middle of "NY" stays in the middle.
            connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
                const int cursor = edit->cursorPosition();
                edit->setText(text.toUpper());
                edit->setCursorPosition(cursor);
            });
        }
        edits_[f] = edit;
    }

    // A folder field is followed by a button that opens the folder chooser for that same field.
    auto folderRow = [this](ConfigField field, const char* buttonName) {
        auto* row = new QHBoxLayout;
        row->addWidget(edits_[field], 1);
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        connect(button, &QPushButton::clicked, this, [this, field] { chooseFolder(field); });
        row->addWidget(button);
        return row;
    };

    auto* group = new QGroupBox(this);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Location Code:"), edits_[ConfigField::LocCode]);
    form->addRow(QStringLiteral("Location Name:"), edits_[ConfigField::LocName]);
    form->addRow(QStringLiteral("Address:"), edits_[ConfigField::LocAddr]);
    // City, state and zip share one row, with widths in the ratio 3:1:2.
    auto* cityRow = new QHBoxLayout;
    cityRow->addWidget(edits_[ConfigField::LocCity], 3);
    cityRow->addWidget(new QLabel(QStringLiteral("State:"), group));
    cityRow->addWidget(edits_[ConfigField::LocState], 1);
    cityRow->addWidget(new QLabel(QStringLiteral("Zip:"), group));
    cityRow->addWidget(edits_[ConfigField::LocZip], 2);
    form->addRow(QStringLiteral("City:"), cityRow);
    form->addRow(QStringLiteral("Backup To Drive:"), edits_[ConfigField::BackupTo]);
    form->addRow(QStringLiteral("Data Directory:"), folderRow(ConfigField::DataFolder, "DataDirectoryButton"));
    form->addRow(QStringLiteral("Letter Directory:"), folderRow(ConfigField::LettersFolder, "LetterDirectoryButton"));

    // This computer's own choices, kept in the program's settings file.
    programFolder_ = settings.ProgramFolder;
    auto* own = new QGroupBox(QStringLiteral("This Program"), this);
    auto* ownForm = new QFormLayout(own);
    closedDays_ = new QLineEdit(own);
    closedDays_->setObjectName(QStringLiteral("ClosedDaysEdit"));
    // Weekdays and dates are separated by a semicolon; closedDaysProblem decides what is readable.
    closedDays_->setToolTip(QStringLiteral("Closed weekdays; closed dates, e.g. Sun Sat;12/25/26 01/01/27"));
    closedDays_->setPlaceholderText(QStringLiteral("Sun Sat;12/25/26 01/01/27"));
    ownForm->addRow(QStringLiteral("C&losed Days:"), closedDays_);
    labelPaper_ = new QComboBox(own);
    labelPaper_->setObjectName(QStringLiteral("LabelPaperBox"));
    // Each item carries its LabelPaper value as data; load picks the item by that data, and OK
    // reads it back.
    for (shared::LabelPaper paper : {shared::LabelPaper::Letter, shared::LabelPaper::A4})
        labelPaper_->addItem(shared::labelPaperName(paper), static_cast<int>(paper));
    ownForm->addRow(QStringLiteral("Label &Paper:"), labelPaper_);

    auto* ok = shared::okButton(this);
    ok->setObjectName(QStringLiteral("OKButton"));
    connect(ok, &QPushButton::clicked, this, &TProgramConfig::okClicked);
    auto* cancel = shared::cancelButton(this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    // Cancel closes without writing anything, so the edits in the record buffers are never saved.
    connect(cancel, &QPushButton::clicked, this, [this] { shared::closeWindowOf(this); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(own);
    layout->addLayout(buttons);

    // Captions are applied after the fields are filled and laid out.
    load();
    shared::captionFields(this);
}

void TProgramConfig::load() {
    // Errors are shown over the parent (the MDI area's window) when there is one. The window still
    // opens with whatever was filled before the error.
    shared::runGuarded(
        parentWidget() ? parentWidget() : this,
        [this] {
            rules_.open();
            for (auto& [field, edit] : edits_) {
                // Each edit is limited to its field's width, so typed text cannot be longer than
                // the table can store.
                edit->setMaxLength(rules_.width(field));
                edit->setText(QString::fromStdString(rules_.value(field)));
            }
        },
        QStringLiteral("Configure Program"));
    // The program's own settings show even when a table failed to open.
    const PreferencesEntry own = storedPreferences(programFolder_);
    closedDays_->setText(QString::fromStdString(own.closedDays));
    // findData gives -1 when the stored paper is not listed, and the box then shows no selection.
    labelPaper_->setCurrentIndex(labelPaper_->findData(static_cast<int>(own.paper)));
}

void TProgramConfig::chooseFolder(ConfigField field) {
    // The chooser always starts at this fixed folder, given in native form, not at the folder
    // already typed.
    const QString start = QString::fromStdString(shared::toNativePath("c:\\vek\\"));
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Select a Folder"), start);
    // An empty result means the chooser was cancelled, and the field is left as it was.
    if (!folder.isEmpty()) edits_[field]->setText(folder);
}

// Steps run in a fixed order: the preferences are checked first, then the tables are written and
// saved, and only then are the preferences stored.
void TProgramConfig::okClicked() {
    const PreferencesEntry own{closedDays_->text().toStdString(),
                               static_cast<shared::LabelPaper>(labelPaper_->currentData().toInt())};
    // Closed days that cannot be read stop everything before a table is saved.
    if (const std::optional<QString> problem = closedDaysProblem(own.closedDays)) {
        // The user is told, focus returns to the closed days, and the window stays open with
        // nothing saved.
        services_.ask().information(this, *problem);
        closedDays_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool saved = shared::runGuarded(
        this,
        [this, &own] {
            // Every field is written, changed or not; the tables are only stored by save().
            for (auto& [field, edit] : edits_) rules_.setValue(field, edit->text().toStdString());
            rules_.save();
            // Reached only when save() did not throw, so the preferences are never stored after a
            // failed table save.
            storePreferences(programFolder_, own);
        },
        QStringLiteral("Configure Program OK"));
    // After a failure the error box has been shown and the window stays open, so the values can be
    // corrected and OK pressed again.
    if (saved) shared::closeWindowOf(this);
}

}  // namespace vv::app
