/*
 * TUpdateKeys is a tool window that runs the key update over its data folder when OK is pressed
 * and shows each progress message in its status label. During the run both buttons are disabled
 * and the event loop is held. On success Cancel becomes a close button; on failure OK is enabled
 * again so the user can retry. openUpdateKeysWindow creates and centres a new window on each call.
 */
#include "app/update_keys_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/tool_window.h"
#include "data/key_update.h"
#include "shared/dialog_buttons.h"
#include "shared/error_box.h"
#include "shared/field_captions.h"

namespace vv::app {

TUpdateKeys::TUpdateKeys(std::string dataFolder, QWidget* parent)
    : QWidget(parent), dataFolder_(std::move(dataFolder)) {
    setObjectName(QStringLiteral("UpdateKeys"));
    setWindowTitle(QStringLiteral("Update Keys"));
    // Makes the window top-level over its parent, deleted when closed, and closed by Escape.
    makeToolWindow(this, TitleButtons::CloseOnly);

    auto* heading = new QLabel(QStringLiteral("Update Keys"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont big = heading->font();
    big.setBold(true);
    // The heading is shown at one and a half times the default size.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    heading->setFont(big);
    heading->setAlignment(Qt::AlignCenter);
    auto* explanation =
        new QLabel(QStringLiteral("This Function will Update the Unique Database Keys in each Table"), this);
    explanation->setObjectName(QStringLiteral("Label2"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Label3"));

    ok_ = shared::okButton(this);
    ok_->setObjectName(QStringLiteral("BitBtn1"));
    connect(ok_, &QPushButton::clicked, this, &TUpdateKeys::okClicked);
    cancel_ = shared::cancelButton(this);
    cancel_->setObjectName(QStringLiteral("BitBtn2"));
    // Cancel only closes; because of WA_DeleteOnClose, closing also frees the window.
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);

    QHBoxLayout* buttons = shared::centredButtons({ok_, cancel_});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(explanation);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    // Called last, once every label and button exists.
    shared::captionFields(this);
}

void TUpdateKeys::showStatus(const std::string& message) {
    status_->setText(QString::fromStdString(message));
    // repaint draws at once; setText alone would wait for an event loop that does not run until
    // updateKeys returns.
    status_->repaint();  // the run holds the event loop
}

void TUpdateKeys::okClicked() {
    // Both buttons are disabled so that nothing is pressed while the update runs.
    ok_->setEnabled(false);
    cancel_->setEnabled(false);
    const bool done = shared::runGuarded(
        this,
        [this] {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The guard restores the cursor even when updateKeys throws and runGuarded catches the
            // error.
            struct Restore {
                ~Restore() { QApplication::restoreOverrideCursor(); }
            } restore;
            data::updateKeys(dataFolder_, [this](const std::string& message) { showStatus(message); });
        },
        QStringLiteral("Update Keys"));
    // Cancel is enabled again in both cases; only success turns it into a close button.
    cancel_->setEnabled(true);
    if (done) {
        shared::turnIntoClose(cancel_);
    } else {
        // The keys written so far stay; once the table is free the user may run it again.
        ok_->setEnabled(true);
    }
}

void openUpdateKeysWindow(QWidget* mainWindow, const std::string& dataFolder) {
    // Parented to the main window, so the new window stays over it.
    showCentred(new TUpdateKeys(dataFolder, mainWindow), mainWindow);
}

}  // namespace vv::app
