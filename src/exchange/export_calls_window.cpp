/*
 * A Qt MDI window that exports sales calls, traces and tracking to a folder. The user picks either
 * the new records or all of them, and a location. The constructor builds the widgets and fills in
 * the remembered location and the last export date. OK runs runExport under runGuarded; runExport
 * checks the location, calls data::runExport with progress and retry hooks, and then either
 * reports a reason and stays ready for another try, or calls finish. The "OR" label doubles as the
 * status line. After finish, OK is disabled and Cancel becomes a close button.
 */
#include "exchange/export_calls_window.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>

#include "data/exchange_state.h"
#include "db/date.h"
#include "shared/dialog_buttons.h"
#include "shared/error_box.h"
#include "shared/field_captions.h"
#include "shared/lock_retry.h"
#include "shared/mdi_child.h"
#include "shared/paths.h"
#include "shared/settings.h"
#include "shared/user_interaction.h"

namespace vv::exchange {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Makes a named label; blue labels get navy text through a style sheet.
QLabel* line(const QString& text, QWidget* parent, const char* name, bool blue = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (blue) label->setStyleSheet(QStringLiteral("color: #000080;"));
    return label;
}

// The hourglass for as long as the run lasts, however it ends.
struct WaitCursor {
    // Restoring the cursor in the destructor undoes the override even when runExport throws out to
    // runGuarded.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// Both lines are Latin-1 literals, which showChoice converts with fromLatin1.
ExplanationLines explanationFor(data::ExportChoice choice) {
    if (choice == data::ExportChoice::All)
        return {"Export All Calls will Re-Export All Calls/Traces",
                "These Calls/Traces will not be Duplicated when Imported into Vek"};
    return {"Export New Calls will only Export Calls/Traces", "Added or Modified since the last Export Date"};
}

TExportCalls::TExportCalls(shared::Settings& settings, shared::WindowServices services, QWidget* parent)
    : QWidget(parent), settings_(settings), services_(std::move(services)) {
    setObjectName(QStringLiteral("ExportCalls"));
    setWindowTitle(QStringLiteral("Export Sales Calls"));

    auto* heading = line(QStringLiteral("Export Calls/Traces"), this, "Label1", true);
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    heading->setFont(big);

    lastExportLine_ = line({}, this, "LastExportLabel");
    newButton_ = new QRadioButton(QStringLiteral("Export New Calls/Traces/Tracking"), this);
    newButton_->setObjectName(QStringLiteral("ExportNewButton"));
    allButton_ = new QRadioButton(QStringLiteral("Re-Export All Calls/Traces/Tracking"), this);
    allButton_->setObjectName(QStringLiteral("ReExportAllButton"));
    // New is the default, so the showChoice call at the end of the constructor first shows the
    // "new" explanation.
    newButton_->setChecked(true);
    explain1_ = line({}, this, "ExplainLine1", true);
    explain2_ = line({}, this, "ExplainLine2", true);

    // The default stays only when the last exchange holds no remembered location.
    locationEdit_ = new QLineEdit(QString::fromLatin1(kDefaultExportLocation), this);
    locationEdit_->setObjectName(QStringLiteral("LocationEdit"));
    auto* folderButton = new QPushButton(this);
    folderButton->setObjectName(QStringLiteral("FolderButton"));
    folderButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    driveALine_ =
        line(QStringLiteral("If you are exporting to A drive, Insert disk into drive A"), this, "DriveALine", true);
    orLine_ = line(QStringLiteral("OR"), this, "OrLine", true);
    folderIconLine_ = line(QStringLiteral("Click the folder icon to identify the drive/folder you are exporting to."),
                           this, "FolderIconLine", true);

    results_ = new QWidget(this);
    results_->setObjectName(QStringLiteral("Results"));
    auto* grid = new QGridLayout(results_);
    grid->setContentsMargins(0, 0, 0, 0);
    const char* captions[] = {"Calls Exported:", "Traces Exported:", "Tracking Exported:"};
    const char* names[] = {"CallsCount", "TracesCount", "TrackingCount"};
    // Rows 0 to 2 hold one caption and count each; row 3 holds the notes line across both columns.
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), results_), i, 0);
        counts_[i] = line({}, results_, names[i]);
        grid->addWidget(counts_[i], i, 1);
    }
    skippedLine_ = line({}, results_, "SkippedLine");
    skippedLine_->setWordWrap(true);
    grid->addWidget(skippedLine_, 3, 0, 1, 2);
    // Hidden until finish fills it in.
    results_->hide();

    okButton_ = shared::okButton(this);
    okButton_->setObjectName(QStringLiteral("BitBtn1"));
    okButton_->setDefault(true);
    cancelButton_ = shared::cancelButton(this);
    cancelButton_->setObjectName(QStringLiteral("BitBtn2"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(lastExportLine_);
    layout->addWidget(newButton_);
    layout->addWidget(allButton_);
    layout->addWidget(explain1_);
    layout->addWidget(explain2_);
    layout->addWidget(new QLabel(QStringLiteral("Location To Export To:"), this));
    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(locationEdit_, 1);
    locationRow->addWidget(folderButton);
    layout->addLayout(locationRow);
    layout->addWidget(driveALine_);
    layout->addWidget(orLine_);
    layout->addWidget(folderIconLine_);
    layout->addWidget(results_);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons);

    // The two radio buttons share a parent and are auto-exclusive, so either choice toggles
    // newButton_, and this one connection covers both.
    connect(newButton_, &QRadioButton::toggled, this, [this] { showChoice(); });
    connect(folderButton, &QPushButton::clicked, this, [this] { chooseFolder(); });
    connect(okButton_, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { shared::closeWindowOf(this); });
    showChoice();

    // FormShow: the remembered location and the date of the last export.
    shared::runGuarded(
        this,
        [this] {
            const std::string data = shared::toNativePath(settings_.DataFolder);
            const auto last = data::readLastExchange(data);
            if (!last.exportLocation.empty()) locationEdit_->setText(qs(last.exportLocation));
            lastExportLine_->setText(QStringLiteral("You Last Exported On:  ") +
                                     qs(data::lastExportDate(data).display()));
        },
        QStringLiteral("ExportCalls.FormShow"));
    // Runs after every child widget has been created.
    shared::captionFields(this);
}

void TExportCalls::showChoice() {
    const auto lines = explanationFor(newButton_->isChecked() ? data::ExportChoice::New : data::ExportChoice::All);
    explain1_->setText(QString::fromLatin1(lines.first));
    explain2_->setText(QString::fromLatin1(lines.second));
}

void TExportCalls::chooseFolder() {
    // The picker starts from the native form of whatever is typed.
    const QString current = qs(shared::toNativePath(locationEdit_->text().toStdString()));
    const QString chosen = services_.ask().pickFolder(this, QStringLiteral("Select a Folder"), current);
    // An empty result means the user cancelled the picker, so the typed location is kept.
    if (!chosen.isEmpty()) locationEdit_->setText(chosen);
}

void TExportCalls::okClicked() {
    shared::runGuarded(
        this, [this] { runExport(); }, QStringLiteral("BitBtn1Click"));
}

void TExportCalls::showStatus(const QString& text) {
    // This label reads "OR" between the location hints; runs that end without results set it back
    // to "OR".
    orLine_->setText(text);
    // The run holds the event loop; let the line be painted.
    orLine_->repaint();
}

void TExportCalls::runExport() {
    // A location that does not exist here (the default "A:\\" on a machine
    // without that drive, say) is never replaced silently: the user is told
    // and picks a folder, or nothing is exported.
    const std::string typed = locationEdit_->text().trimmed().toStdString();
    // A missing location leads to the folder picker. If the location is still missing afterwards
    // (picker cancelled, or a missing folder chosen), the method returns before any line is hidden
    // or the cursor changes.
    if (!shared::locationExists(typed)) {
        services_.ask().information(this, QStringLiteral("The export location %1 does not exist on this computer. "
                                                         "Please choose the folder for the export archive.")
                                              .arg(QString::fromStdString(typed)));
        chooseFolder();
        if (!shared::locationExists(locationEdit_->text().trimmed().toStdString())) return;
    }
    WaitCursor hourglass;
    explain1_->hide();
    explain2_->hide();
    driveALine_->hide();
    folderIconLine_->hide();

    data::ExportRequest request;
    request.dataFolder = shared::toNativePath(settings_.DataFolder);
    // rememberAs keeps the text as typed, presumably for the stored location, while location is
    // the native path the export writes to.
    request.rememberAs = locationEdit_->text().trimmed().toStdString();
    request.location = shared::toNativePath(request.rememberAs);
    request.choice = newButton_->isChecked() ? data::ExportChoice::New : data::ExportChoice::All;
    request.today = services_.today();
    data::ExportHooks hooks;
    hooks.progress = [this](const std::string& message) { showStatus(qs(message)); };
    // When a lock error occurs, the user's answer to the retry question is passed back to
    // data::runExport.
    hooks.askRetry = [this](const db::Error&) {
        return services_.ask().askRetry(this, QString::fromLatin1(shared::kLockRetryQuestion));
    };

    const data::ExportResult result = data::runExport(request, hooks);
    shared::UserInteraction& ui = services_.ask();
    // Busy, DestinationRefused and NothingNew return without showing results. ArchiveFailed falls
    // through to finish with a failure status, so its counts and notes still appear.
    switch (result.outcome) {
        case data::ExportOutcome::Busy:
            ui.information(this, qs(result.problem));
            showStatus(QStringLiteral("OR"));
            return;  // nothing changed: ready for another try
        case data::ExportOutcome::DestinationRefused:
            ui.information(this, QStringLiteral("Problem creating file"));
            ui.information(this, QStringLiteral("Can Not Perform Export Process!"));
            showStatus(QStringLiteral("OR"));
            return;  // ready for another try
        case data::ExportOutcome::ArchiveFailed:
            ui.information(this, QStringLiteral("Export Was Not Completed!\n\n") + qs(result.problem) +
                                     QStringLiteral("\n\nNothing was marked exported; the records go with the "
                                                    "next export."));
            break;
        case data::ExportOutcome::NothingNew:
            ui.information(this, QString::fromLatin1(data::kNothingNewMessage));
            showStatus(QString::fromLatin1(data::kNothingNewMessage));
            return;  // nothing written or marked
        case data::ExportOutcome::Finished: break;
    }
    finish(result);
}

void TExportCalls::finish(const data::ExportResult& result) {
    // Where the archive went, in full.
    showStatus(result.outcome == data::ExportOutcome::Finished
                   ? QStringLiteral("Finished Export! The archive is %1").arg(qs(result.archivePath))
                   : QStringLiteral("Export Was Not Completed!"));
    // These counts are shown for a failed archive too.
    counts_[0]->setNum(result.counts.calls);
    counts_[1]->setNum(result.counts.traces);
    counts_[2]->setNum(result.counts.tracking);
    QStringList notes;
    // The notes come in this order: the kept earlier archive, the skipped count followed by the
    // export's own notes, then the records left for the next export.
    if (!result.earlierArchive.empty())
        notes << QStringLiteral("The earlier archive was kept as ") + qs(result.earlierArchive) + QStringLiteral(".");
    if (result.counts.skipped > 0)
        notes << QString::number(result.counts.skipped) +
                     QStringLiteral(" records could not be exported and were left unmarked:");
    for (const auto& note : result.notes) notes << qs(note);
    if (result.counts.again > 0)
        notes << QString::number(result.counts.again) +
                     QStringLiteral(
                         " records were locked or changed by another user; they go again with the "
                         "next export.");
    skippedLine_->setVisible(!notes.isEmpty());
    skippedLine_->setText(notes.join(QLatin1Char('\n')));
    results_->show();
    // One run per window: a further export needs the window opened again.
    okButton_->setEnabled(false);
    shared::turnIntoClose(cancelButton_);
}

TExportCalls* openExportCalls(QMdiArea& area, const shared::WindowServices& services) {
    // Created without a parent; showMdiChild places it in the area.
    auto* window = new TExportCalls(shared::settings(), services);
    shared::showMdiChild(area, window, true);
    return window;
}

}  // namespace vv::exchange
