#include "app/main_window.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "app/about_box.h"
#include "app/guide_help.h"
#include "app/locate_data_dialog.h"
#include "app/program_config_window.h"
#include "db/table.h"
#include "shared/error_box.h"
#include "shared/mdi_child.h"
#include "shared/product.h"

namespace vv::app {

namespace {

// Runs a menu command: an error ends it in the standard error box.
template <typename Fn>
auto guarded(TMain* window, const char* where, Fn fn) {
    return [window, where, fn] {
        shared::runGuarded(
            window, [&] { fn(); }, QString::fromLatin1(where));
    };
}

// The client area: a gradient from top to bottom over the whole area, made
// again for each size (a brush relative to each painted piece would band).
class GradientMdiArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QMdiArea::resizeEvent(event);
        QLinearGradient gradient(0, 0, 0, std::max(1, viewport()->height()));
        gradient.setColorAt(0, QColor(0x1c, 0x3f, 0x7a));
        gradient.setColorAt(1, QColor(0x9f, 0xbf, 0xe8));
        setBackground(gradient);
    }
};

}  // namespace

TMain::TMain(shared::StartupPlaces places, shared::WindowServices services, QWidget* parent)
    : QMainWindow(parent), places_(std::move(places)), services_(std::move(services)) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QString::fromUtf8(shared::kProgramName));
    // Records marked deleted stay out of sight everywhere unless a window asks for them.
    db::Table::setShowDeleted(false);

    mdiArea_ = new GradientMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("RzBackground1"));
    // A window larger than the area is scrolled to, never a reason for the
    // main window to outgrow the screen.
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Closing a window returns to the one used before it, never to whichever
    // was opened first (the About box of start-up).
    mdiArea_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(mdiArea_);

    buildMenu();
}

WindowContext TMain::windowContext() { return WindowContext{mdiArea_, this, services_}; }

void TMain::buildMenu() {
    struct Item {
        const char* name;  // the component's name
        const char* caption;
        void (TMain::*handler)();
        bool hidden = false;
    };
    struct Menu {
        const char* name;
        const char* caption;
        std::vector<Item> items;
    };
    const std::vector<Menu> menus = {
        {"DailyTracking1",
         "Dail&y Tracking",
         {{"AddEdit2", "&Add/Edit", &TMain::openTracking},
          {"AccountProduction1", "Account &Production", &TMain::openAccountProduction}}},
        {"SalesCalls1", "&Sales Calls", {{"AddEditCalls1", "&Add/Edit Calls", &TMain::openSalesCalls}}},
        {"Traces1", "&Traces", {{"AddEdit1", "&Add/Edit Traces", &TMain::openTraces}}},
        {"Utilities1",
         "&Utilities",
         {{"About1", "&About", &TMain::showAbout},
          {"IndexFiles1", "&Index Files", &TMain::openIndexFiles},
          {"ConfigureProgram1", "&Configure Program", &TMain::configureProgram},
          {"ExportCalls1", "&Export Calls/Traces", &TMain::openExportCalls},
          {"EncryptTables1", "E&ncrypt Tables", &TMain::encryptTables, true},
          {"DecryptTables1", "&Decrypt Tables", &TMain::decryptTables, true},
          {"ImportLookupFiles1", "Import &Lookup Files", &TMain::importLookupFiles},
          {"UndoLastImport1", "Undo Last I&mport", &TMain::undoLastImport},
          {"ExchangeJournal1", "Exchange &Journal", &TMain::openExchangeJournal},
          {"BrowseFile1", "&Browse File", &TMain::openBrowseFile},
          {"UpdateKeys1", "Update &Keys", &TMain::openUpdateKeys}}},
        {"Quit1", "&Quit", {{"QuitProgram1", "&Quit Program", &TMain::quitProgram}}},
    };
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    for (const Menu& m : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(m.caption));
        menu->setObjectName(QString::fromLatin1(m.name));
        for (const Item& item : m.items) {
            QAction* action = menu->addAction(QString::fromLatin1(item.caption));
            action->setObjectName(QString::fromLatin1(item.name));
            action->setVisible(!item.hidden);
            connect(action, &QAction::triggered, this,
                    guarded(this, item.name, [this, h = item.handler] { (this->*h)(); }));
        }
    }
    buildWindowMenu();
    buildHelpMenu();
}

// Cascade, Tile, the open windows by name, and Ctrl+Tab / Ctrl+Shift+Tab
// from one window to the next, so every window is reached from the keyboard.
void TMain::buildWindowMenu() {
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Window"));
    menu->setObjectName(QStringLiteral("Window1"));
    auto add = [&](const char* name, const QString& caption, QKeySequence keys, auto slot) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, mdiArea_, slot);
        return action;
    };
    // Ctrl+F4 as on every Windows MDI frame, Ctrl+W as in most programs.
    // Those the platform already gives each MDI window (its close key) are
    // left to it: one key bound twice would do nothing at all.
    QList<QKeySequence> closeKeys;
    const QList<QKeySequence> platformKeys = QKeySequence::keyBindings(QKeySequence::Close);
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)})
        if (!platformKeys.contains(key)) closeKeys << key;
    QAction* today = menu->addAction(QStringLiteral("To&day"));
    today->setObjectName(QStringLiteral("Today1"));
    today->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(today, &QAction::triggered, this, guarded(this, "Today1", [this] { openToday(); }));
    add("CloseWindow1", QStringLiteral("Cl&ose"), {}, &QMdiArea::closeActiveSubWindow)->setShortcuts(closeKeys);
    add("Cascade1", QStringLiteral("&Cascade"), {}, &QMdiArea::cascadeSubWindows);
    add("Tile1", QStringLiteral("&Tile"), {}, &QMdiArea::tileSubWindows);
    add("NextWindow1", QStringLiteral("&Next Window"), QKeySequence(Qt::CTRL | Qt::Key_Tab),
        &QMdiArea::activateNextSubWindow);
    add("PreviousWindow1", QStringLiteral("&Previous Window"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
        &QMdiArea::activatePreviousSubWindow)
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)});
    QAction* listStart = menu->addSeparator();
    connect(menu, &QMenu::aboutToShow, this, [this, menu, listStart] {
        const QList<QAction*> actions = menu->actions();
        for (qsizetype i = actions.indexOf(listStart) + 1; i < actions.size(); ++i) {
            menu->removeAction(actions[i]);
            actions[i]->deleteLater();
        }
        int n = 0;
        for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
            ++n;
            const QString caption =
                (n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n)) + sub->windowTitle();
            QAction* action = menu->addAction(caption);
            action->setCheckable(true);
            action->setChecked(sub == mdiArea_->activeSubWindow());
            connect(action, &QAction::triggered, mdiArea_, [this, sub] { mdiArea_->setActiveSubWindow(sub); });
        }
    });
}

// The user guide at the page of the window in use: F1 anywhere (GuideHelp
// meets the key), or this menu item.
void TMain::buildHelpMenu() {
    guide_ = new GuideHelp(this, services_, QCoreApplication::applicationDirPath());
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Help"));
    menu->setObjectName(QStringLiteral("Help1"));
    QAction* guide = menu->addAction(QStringLiteral("&User Guide"));
    guide->setObjectName(QStringLiteral("UserGuide1"));
    guide->setShortcut(QKeySequence(Qt::Key_F1));
    connect(guide, &QAction::triggered, this, guarded(this, "UserGuide1", [this] {
                QWidget* focus = QApplication::focusWidget();
                if (!focus && mdiArea_->activeSubWindow()) focus = mdiArea_->activeSubWindow()->widget();
                guide_->showFor(focus ? focus : this);
            }));
}

void TMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (startupScheduled_) return;
    startupScheduled_ = true;
    // After the frame is on screen, so the dialogs of start-up appear over it.
    QTimer::singleShot(0, this, &TMain::runStartup);
}

void TMain::runStartup() {
    shared::Settings& s = shared::settings();
    shared::SettingsLoader loader(s, places_, [this] { locateData(); });
    loader.brand();
    setWindowTitle(QString::fromStdString(s.ProductTitle));
    QApplication::setApplicationDisplayName(QString::fromStdString(s.ProductTitle));

    const bool complete = shared::runGuarded(
        this, [&] { loader.load(); }, QStringLiteral("Start-up"));
    // About first, then the day's work in front of it.
    if (complete) {
        showAbout();
        openToday();
    }
    startupDone_ = true;
    emit startupFinished(complete);
}

void TMain::locateData() {
    TLocateData dialog(shared::settings(), places_.programFolder, this);
    dialog.exec();
}

void TMain::openToday() {
    if (auto& open = windowOpeners().today)
        shared::runGuarded(
            this, [&] { open(windowContext()); }, QStringLiteral("Today"));
}

void TMain::openTracking() {
    if (auto& open = windowOpeners().tracking) return open(windowContext());
    openPlaceholder(windowContext(), QStringLiteral("Daily Tracking"));
}

void TMain::openAccountProduction() {
    if (auto& open = windowOpeners().accountProduction) return open(windowContext());
    openPlaceholder(windowContext(), QStringLiteral("Account Production"));
}

void TMain::openSalesCalls() {
    if (auto& open = windowOpeners().salesCalls) return open(windowContext(), "File_Code = ''");
    openPlaceholder(windowContext(), QStringLiteral("Sales Calls"));
}

void TMain::openTraces() {
    if (auto& open = windowOpeners().traces) return open(windowContext(), "", "SALES_ID");
    openPlaceholder(windowContext(), QStringLiteral("Traces"));
}

// One About box: asked for again, the open one comes forward.
void TMain::showAbout() {
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        if (qobject_cast<TAboutbox*>(sub->widget())) return mdiArea_->setActiveSubWindow(sub);
    }
    shared::showMdiChild(*mdiArea_, new TAboutbox, true);
}

void TMain::openIndexFiles() {
    if (auto& open = windowOpeners().indexFiles) return open(windowContext());
    openPlaceholder(windowContext(), QStringLiteral("Index Files"));
}

void TMain::configureProgram() {
    shared::showMdiChild(*mdiArea_, new TProgramConfig(shared::settings(), services_), true);
}

void TMain::openExportCalls() {
    if (auto& open = windowOpeners().exportCalls) return open(windowContext());
    openPlaceholder(windowContext(), QStringLiteral("Export Calls/Traces"));
}

void TMain::encryptTables() {
    if (auto& open = windowOpeners().encryptTables) return open(windowContext());
    openPlaceholder(windowContext(), QStringLiteral("Encrypt Tables"));
}

void TMain::decryptTables() {
    if (auto& open = windowOpeners().decryptTables) return open(windowContext());
    openPlaceholder(windowContext(), QStringLiteral("Decrypt Tables"));
}

void TMain::importLookupFiles() {
    if (auto& open = windowOpeners().importLookupFiles) return open(windowContext(), "Restore Files");
    openPlaceholder(windowContext(), QStringLiteral("Import Lookup Files"));
}

// Both go through the import's opener, which tells them apart by mode.
void TMain::undoLastImport() {
    if (auto& open = windowOpeners().importLookupFiles) open(windowContext(), "Undo Last Import");
}

void TMain::openExchangeJournal() {
    if (auto& open = windowOpeners().importLookupFiles) open(windowContext(), "Exchange Journal");
}

void TMain::openBrowseFile() {
    if (auto& open = windowOpeners().browseFile) return open(windowContext());
    openPlaceholder(windowContext(), QStringLiteral("Browse File"));
}

void TMain::openUpdateKeys() {
    if (auto& open = windowOpeners().updateKeys) return open(windowContext());
    openPlaceholder(windowContext(), QStringLiteral("Update Keys"));
}

// At once and without asking, as the menu promises.
void TMain::quitProgram() { QCoreApplication::exit(0); }

}  // namespace vv::app
