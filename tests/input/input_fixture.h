// The input-driven tests: the windows are used only through the keyboard
// and the mouse (QTest key and mouse events on the real widgets, real focus
// changes), on a real X server (xvfb-run, QT_QPA_PLATFORM=xcb; the Windows
// build under Wine with QT_QPA_PLATFORM=windows on the same), and the
// tables are read back afterwards.
//
// Every modal box or dialog the windows open is met by the next answer the
// test queued; a box nobody expected is recorded and closed with Escape, so
// a test fails instead of hanging.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "data/data_folder.h"
#include "data/index_rebuild.h"
#include "data/table_encryption_commands.h"
#include "db/table.h"
#include "calls/add_call_form.h"
#include "shared/settings.h"
#include "shared/window_services.h"
#include "shared/user_interaction.h"
#include "support/temp_dir.h"

namespace vv::test {

// A demo hotel as the admin tool makes it: filled, encrypted and indexed.
inline void makeDemoFolder(const std::string& folder) {
    data::createDataFolder(folder, {});
    data::fillDemoData(folder, db::Date::today(), {});
    data::encryptTables(folder);
    data::indexNewDataFolder(folder, {});
}

// The real boxes, with the beeps counted; while `savingTo` is set the
// desktop's save dialog is answered with it, as the user would name the file.
class CountingInteraction : public shared::UserInteraction {
public:
    void beep() override { ++beeps; }
    QString pickSaveFile(QWidget* parent, const QString& caption, const QString& suggested,
                         const QString& filter) override {
        if (savingTo.isEmpty()) return UserInteraction::pickSaveFile(parent, caption, suggested, filter);
        return savingTo;
    }
    int beeps = 0;
    QString savingTo;
};

class InputTest : public ::testing::Test {
public:
    using ModalAction = std::function<void(QWidget*)>;

    void SetUp() override {
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("xcb") && platform != QLatin1String("windows"))
            GTEST_SKIP() << "needs a desktop: run under xvfb-run with QT_QPA_PLATFORM=xcb";
        previous_ = shared::settings();
        shared::settings().DataFolder = dir_.str() + "/";
        shared::settings().LettersFolder = dir_.str() + "/";
        shared::settings().SalesId = "XXX";

        area_ = new QMdiArea;
        frame_.setCentralWidget(area_);
        // As large as a 1280x1024 screen leaves room for, and never larger than the screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        frame_.resize(std::min(1280, screen.width()), std::min(1000, screen.height()));
        frame_.show();
        frame_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame_));
        workWindow() = &frame_;

        modalWatch_ = new QTimer;
        modalWatch_->setInterval(5);
        QObject::connect(modalWatch_, &QTimer::timeout, [this] { meetModal(); });
        modalWatch_->start();
    }

    void TearDown() override {
        if (!modalWatch_) return;
        area_->closeAllSubWindows();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &frame_ && w->isVisible()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete modalWatch_;
        modalWatch_ = nullptr;
        shared::settings() = previous_;
        EXPECT_TRUE(answers_.empty()) << answers_.size() << " answers were not asked for";
    }

    // ---- the windows' services: the program's, with the beeps counted and
    // the quick call form unless a test puts in its own opener.
    shared::WindowServices programServices() {
        shared::WindowServices services = shared::WindowServices::standard();
        services.interaction = &ui_;
        services.openCall = callOpener_ ? callOpener_ : calls::quickCallOpener(services);
        return services;
    }
    shared::WindowServices::CallOpener callOpener_;
    // The save dialog answers `file` until it is cleared (an empty file).
    void saveFilesAs(const QString& file) { ui_.savingTo = file; }

    // ---- modal boxes and dialogs

    // The next modal widget gets `action`.
    void whenModal(ModalAction action) { answers_.push_back(std::move(action)); }
    // The next message box is answered with `key` (Qt::Key_Y, Qt::Key_N, Qt::Key_Return ...).
    void answer(int key) {
        whenModal([key](QWidget* box) { QTest::keyClick(box, static_cast<Qt::Key>(key)); });
    }
    // Lets queued events and pending boxes run until every answer is used
    // (or the event queue has been turned over many times).
    void settle() {
        for (int i = 0; i < 200 && !answers_.empty(); ++i) QTest::qWait(5);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // A modal dialog the test opened without its event loop and works in
    // itself: no answer is due for it.
    void workIn(QWidget* dialog) { stillOpen_.push_back(dialog); }

    // The texts of the message boxes shown so far, expected or not.
    const std::vector<QString>& boxes() const { return boxes_; }
    const std::vector<QString>& unexpectedBoxes() const { return unexpected_; }
    int beeps() const { return ui_.beeps; }

    // ---- input

    // Keys to the widget with the focus, as typed.
    static QWidget* focused() {
        if (QWidget* popup = QApplication::activePopupWidget()) return popup;  // an open menu
        ensureActive();
        QWidget* w = QApplication::focusWidget();
        return w ? w : QApplication::activeWindow();
    }
    // Once the window manager has done maximising `window` (a report
    // preview), keys reach it.
    static void waitUntilMaximised(QWidget* window) {
        const QSize screen = window->screen()->availableGeometry().size();
        for (int i = 0; i < 200 && window->frameGeometry().size() != screen; ++i) QTest::qWait(10);
        QTest::qWait(50);
    }
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focused(), static_cast<Qt::Key>(key), modifiers);
    }
    static void type(const QString& text) { QTest::keyClicks(focused(), text); }
    // Alt and a letter: a button's accelerator presses it as a click would,
    // shown down for a moment first; the events run until it is let go.
    static void alt(char letter) {
        press(Qt::Key_A + (letter - 'a'), Qt::AltModifier);
        for (int i = 0; i < 200 && anyButtonDown(); ++i) QTest::qWait(5);
    }
    static bool anyButtonDown() {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
                if (b->isDown()) return true;
        return false;
    }
    static void clickRow(QAbstractItemView* view, int row, int column = 1) {
        const QRect cell = view->visualRect(view->model()->index(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // A click on the close button in the title bar of `widget`'s MDI window,
    // where the style draws it.
    static void clickTitleBarClose(QWidget* widget) {
        auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget());
        ASSERT_NE(sub, nullptr) << "not in an MDI window";
        QStyleOptionTitleBar bar;
        bar.initFrom(sub);
        bar.subControls = QStyle::SC_All;
        bar.titleBarFlags = sub->windowFlags();
        bar.titleBarState = sub->windowState();
        bar.text = sub->windowTitle();
        // The bar as the subwindow lays it out for itself: a style that
        // draws a border around it (Windows') insets it by four pixels.
        const bool bordered = !sub->style()->styleHint(QStyle::SH_TitleBar_NoBorder, &bar, sub);
        const int border = bordered ? 4 : 0;
        const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, sub);
        bar.rect = QRect(border, border, sub->width() - 2 * border, height);
        const QRect close =
            sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton, sub);
        ASSERT_TRUE(close.isValid()) << "the style draws no close button";
        // The subwindow takes a press for the button the pointer hovers on;
        // the hover reaches it before the press, as the pointer's way there
        // would (on Windows a moved cursor reports itself only later).
        QTest::mouseMove(sub, close.center());
        QMouseEvent hover(QEvent::MouseMove, close.center(), sub->mapToGlobal(close.center()), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(sub, &hover);
        QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, close.center());
    }
    // A click into a field, then the events run until the field has the
    // focus (a window just shown gets its activation from the X server).
    static bool clickInto(QWidget* field) {
        workWindow() = field->window();
        if (QApplication::activeWindow() != field->window()) {
            field->activateWindow();
            for (int i = 0; i < 100 && QApplication::activeWindow() != field->window(); ++i) QTest::qWait(5);
            if (QApplication::activeWindow() != field->window()) QApplication::setActiveWindow(field->window());
        }
        click(field);
        for (int i = 0; i < 400 && QApplication::focusWidget() != field; ++i) QTest::qWait(5);
        return QApplication::focusWidget() == field;
    }

    // Puts the focus on `w` as a click on its window's title and then a
    // click into it would (without changing a selection); waits for it.
    static bool focusOn(QWidget* w) {
        workWindow() = w->window();
        w->activateWindow();
        for (int i = 0; i < 100 && QApplication::activeWindow() != w->window(); ++i) QTest::qWait(5);
        if (QApplication::activeWindow() != w->window()) QApplication::setActiveWindow(w->window());
        w->setFocus(Qt::MouseFocusReason);
        for (int i = 0; i < 100 && QApplication::focusWidget() != w; ++i) QTest::qWait(5);
        return QApplication::focusWidget() == w;
    }

    // The window the user works in. When a box that closed leaves no window
    // active (the window manager gives the focus back a moment later, or
    // not at all), that window is made active again, as the user's next
    // click on it would.
    static QPointer<QWidget>& workWindow() {
        static QPointer<QWidget> window;
        return window;
    }
    static void ensureActive() {
        for (int i = 0; i < 40 && !QApplication::activeWindow(); ++i) QTest::qWait(5);
        if (!QApplication::activeWindow() && workWindow()) QApplication::setActiveWindow(workWindow());
    }

    // Presses Tab until `target` has the focus; false when it never comes.
    static bool tabTo(const QWidget* target, int most = 60) {
        for (int i = 0; i < most && QApplication::focusWidget() != target; ++i) press(Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    }

    // Makes an MDI child's window the active one, as a click on its title would.
    void activate(QWidget* child) {
        auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
        area_->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
    }

    // With VV_SCREENSHOT_DIR set, saves a picture of `window` with its
    // frame (an MDI child with its title bar) as NAME.png there.
    static void picture(QWidget* window, const QString& name) {
        const QString folder = qEnvironmentVariable("VV_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        QWidget* frame = window->isWindow() || !window->parentWidget() ? window : window->parentWidget();
        QCoreApplication::processEvents();
        frame->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // ---- the tables afterwards

    // Every record of `file`, deleted ones too, field by field, with "*" = "deleted" or "".
    std::vector<std::map<std::string, std::string>> records(const std::string& file) const {
        auto table = db::Table::open(dir_.str(), file);
        if (table->isEncrypted()) return {};
        table->setShowsDeleted(true);
        std::vector<std::map<std::string, std::string>> rows;
        for (table->first(); !table->eof(); table->next()) {
            std::map<std::string, std::string> row;
            for (const db::FieldDef& f : table->fields()) row[f.name] = table->getText(f.name);
            row["*"] = table->isDeleted() ? "deleted" : "";
            rows.push_back(std::move(row));
        }
        return rows;
    }
    std::map<std::string, std::string> record(const std::string& file, const std::string& key) const {
        for (auto& row : records(file))
            if (row["KEY"] == key) return row;
        return {};
    }

    TempDir dir_;
    QMainWindow frame_;
    QMdiArea* area_ = nullptr;

private:
    void meetModal() {
        QWidget* modal = QApplication::activeModalWidget();
        // Dialogs met and still open: one under a calendar or a print dialog
        // it opened comes back on top when that closes, and is not met again.
        std::erase_if(stillOpen_, [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
        if (!modal || std::find(stillOpen_.begin(), stillOpen_.end(), modal) != stillOpen_.end()) return;
        const QPointer<QWidget> met(modal);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) boxes_.push_back(box->text());
        if (answers_.empty()) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                unexpected_.push_back(box->text());
            else
                unexpected_.push_back(modal->windowTitle());
            QTest::keyClick(modal, Qt::Key_Escape);
        } else {
            ModalAction action = std::move(answers_.front());
            answers_.pop_front();
            action(modal);
        }
        if (met && met->isVisible()) stillOpen_.push_back(met);
    }

    shared::Settings previous_;
    CountingInteraction ui_;
    QTimer* modalWatch_ = nullptr;
    std::vector<QPointer<QWidget>> stillOpen_;
    std::deque<ModalAction> answers_;
    std::vector<QString> boxes_;
    std::vector<QString> unexpected_;
};

}  // namespace vv::test
