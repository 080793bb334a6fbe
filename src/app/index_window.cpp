/*
 * Runs the Index Files window. OK runs `rebuild_` on the data folder fixed at construction, under
 * runGuarded and with a busy cursor. Each progress message replaces the text of Label4, which is
 * repainted at once. When the rebuild succeeds, the window shows the finished text, disables OK
 * and turns Cancel into Close. When it fails, the window stays as it was, so the user can press OK
 * again. The second constructor takes another rebuild function in place of data::rebuildIndexes.
 */
#include "app/index_window.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/tool_window.h"
#include "data/index_rebuild.h"
#include "shared/dialog_buttons.h"
#include "shared/error_box.h"
#include "shared/field_captions.h"

namespace vv::app {

namespace {

// Also sizes the progress label: its text width plus 40 pixels, so the last message fits.
const char* const kFinished = "All Finished...Click Close...";

QLabel* label(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The hourglass while the rebuild holds the window, gone before an error box shows.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

// The plain window passes data::rebuildIndexes as the rebuild.
TIndex::TIndex(std::string dataFolder, QWidget* parent)
    : TIndex(
          std::move(dataFolder),
          [](const std::string& folder, const data::ProgressFn& progress) { data::rebuildIndexes(folder, progress); },
          parent) {}

TIndex::TIndex(std::string dataFolder, RebuildFn rebuild, QWidget* parent)
    : QWidget(parent), dataFolder_(std::move(dataFolder)), rebuild_(std::move(rebuild)) {
    setObjectName(QStringLiteral("Index"));
    setWindowTitle(QStringLiteral("Index Files"));
    // TitleButtons::None: the window is closed only through its own buttons.
    makeToolWindow(this, TitleButtons::None);

    auto* heading = label(QStringLiteral("Index Files"), "Label1", this);
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    heading->setFont(big);
    heading->setAlignment(Qt::AlignCenter);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(
        label(QStringLiteral("Please ensure everyone is logged out of the program."), "Label2", group));

    auto* instruction = label(QStringLiteral("Click OK to Index or Cancel to Abort."), "Label3", this);
    progress_ = label(QString(), "Label4", this);
    progress_->setMinimumWidth(progress_->fontMetrics().horizontalAdvance(QString::fromLatin1(kFinished)) + 40);

    ok_ = shared::okButton(this);
    ok_->setObjectName(QStringLiteral("BitBtn1"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &TIndex::okClicked);
    cancel_ = shared::cancelButton(this);
    cancel_->setObjectName(QStringLiteral("BitBtn2"));
    // Before a successful rebuild, Cancel only closes the window.
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);

    QHBoxLayout* buttons = shared::centredButtons({ok_, cancel_});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(group);
    layout->addWidget(instruction);
    layout->addWidget(progress_);
    layout->addLayout(buttons);
    shared::captionFields(this);
}

void TIndex::showProgress(const std::string& message) {
    progress_->setText(QString::fromStdString(message));
    // The rebuild keeps the event loop waiting: paint now or the user sees nothing.
    progress_->repaint();
}

// `done` is false when runGuarded did not let the rebuild finish. The busy cursor is gone by then,
// because `busy` lives only inside the lambda.
void TIndex::okClicked() {
    const bool done = shared::runGuarded(
        this,
        [this] {
            BusyCursor busy;
            rebuild_(dataFolder_, [this](const std::string& message) { showProgress(message); });
        },
        QStringLiteral("Index Files"));
    if (!done) return;  // the last message stays, and OK for another try
    showProgress(kFinished);
    // OK stays disabled after a success, so this window cannot rebuild a second time.
    ok_->setEnabled(false);
    shared::turnIntoClose(cancel_);
}

void openIndexWindow(QWidget* mainWindow, const std::string& dataFolder) {
    // Each call makes a new window, parented to `mainWindow`, which owns it.
    showCentred(new TIndex(dataFolder, mainWindow), mainWindow);
}

}  // namespace vv::app
