// The maintenance windows from the keyboard: every button's accelerator is
// its own within its window, and Alt+C leaves each of them, as Cancel does.
#include <filesystem>
#include <set>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/index_window.h"
#include "app/locate_data_dialog.h"
#include "app/program_config_window.h"
#include "app/update_keys_window.h"
#include "data/system_tables.h"
#include "exchange/export_calls_window.h"
#include "exchange/import_files_window.h"
#include "input/input_fixture.h"
#include "shared/mdi_child.h"

namespace vv::app {
namespace {

// Fixture for the maintenance windows: demo data in the settings' data folder, plus a separate
// program folder whose SYSPATH.DBF points at that data, as start-up would leave them.
class MaintenanceInput : public test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // When the base SetUp skipped the test, no folders are made.
        if (IsSkipped()) return;
        const std::string data = shared::settings().DataFolder;
        test::makeDemoFolder(data);
        // The program folder as start-up leaves it: SYSPATH.DBF names the data.
        program_ = dir_.file("program") + "/";
        std::filesystem::create_directories(program_);
        data::writeSysPath(program_, data, data + "letters/");
        // The program folder goes into the settings before any window opens, since the windows
        // read it from there.
        shared::settings().ProgramFolder = program_;
    }
    std::string program_;

    // The letter after a single "&" in `text`, or 0.
    static QChar accelerator(const QString& text) {
        // A doubled "&" is a literal ampersand and is stepped over, so "Save && &Exit" skips index
        // 5 and 6 and returns E; a lone "&" at the end gives the null QChar.
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&')) continue;
            if (text[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text[i + 1].toUpper();
        }
        return {};
    }

    // OK and Cancel carry Alt+O and Alt+C, and no two buttons or captions share a letter.
    static void acceleratorsAreTheirOwn(QWidget* window) {
        // A multiset, so a letter used twice is counted twice rather than merged.
        std::multiset<QChar> letters;
        QStringList captions;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            // Hidden buttons and captions without a letter take no part; labels count only with a
            // buddy.
            if (!b->isVisibleTo(window) || accelerator(b->text()).isNull()) continue;
            letters.insert(accelerator(b->text()));
            captions << b->text();
        }
        for (QLabel* l : window->findChildren<QLabel*>()) {
            if (!l->buddy() || accelerator(l->text()).isNull()) continue;
            letters.insert(accelerator(l->text()));
            captions << l->text();
        }
        EXPECT_TRUE(captions.contains(QStringLiteral("&OK"))) << captions.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(captions.contains(QStringLiteral("&Cancel"))) << captions.join(QLatin1Char('|')).toStdString();
        // A shared letter fails once for each caption that carries it.
        for (QChar letter : letters)
            EXPECT_EQ(letters.count(letter), 1u) << "Alt+" << QString(letter).toStdString() << " twice in "
                                                 << captions.join(QLatin1Char('|')).toStdString();
    }

    // The window is looked at, then left with Alt+C from its first field (or itself).
    static void leaveWithAltC(QWidget* window, const QString& name) {
        SCOPED_TRACE(name.toStdString());
        acceleratorsAreTheirOwn(window);
        picture(window, name);
        const auto fields = window->findChildren<QLineEdit*>();
        const auto buttons = window->findChildren<QPushButton*>();
        ASSERT_FALSE(buttons.isEmpty());
        // Alt+C is pressed from inside the window: its first line edit, or its first push button
        // when it has no line edits.
        EXPECT_TRUE(focusOn(fields.isEmpty() ? static_cast<QWidget*>(buttons.front()) : fields.front()));
        // Alt+C may delete the window, so the guarded pointer lets a deleted window and a hidden
        // one both count as left.
        const QPointer<QWidget> left(window);
        alt('c');
        // Lets the close that Alt+C starts take effect before the check.
        QCoreApplication::processEvents();
        EXPECT_TRUE(left.isNull() || !left->isVisible()) << "Alt+C did not leave it";
    }

    // The tool window that just opened over the main window.
    QWidget* newestToolWindow() {
        // The first visible top-level widget that is neither the main frame nor a popup; null when
        // there is none.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &frame_ && top->isVisible() && top->windowType() != Qt::Popup) return top;
        return nullptr;
    }
};

// Each maintenance window is opened in turn, checked, then left with Alt+C; the two tool windows
// are top-level, export and configuration sit in the MDI area.
TEST_F(MaintenanceInput, EachWindowsButtonsHaveTheirOwnAcceleratorsAndAltCLeaves) {
    const std::string folder = shared::settings().DataFolder;

    openIndexWindow(&frame_, folder);
    QPointer<QWidget> index = newestToolWindow();
    ASSERT_FALSE(index.isNull());
    leaveWithAltC(index, QStringLiteral("index-files"));
    settle();

    openUpdateKeysWindow(&frame_, folder);
    QPointer<QWidget> keys = newestToolWindow();
    ASSERT_FALSE(keys.isNull());
    leaveWithAltC(keys, QStringLiteral("update-keys"));
    settle();

    QPointer<QWidget> exportWindow = exchange::openExportCalls(*area_, programServices());
    settle();
    ASSERT_FALSE(exportWindow.isNull());
    // An MDI child takes keys only once it is the active subwindow.
    activate(exportWindow);
    leaveWithAltC(exportWindow, QStringLiteral("export"));
    settle();

    auto* config = new TProgramConfig(shared::settings(), programServices());
    shared::showMdiChild(*area_, config, true);
    settle();
    activate(config);
    leaveWithAltC(config, QStringLiteral("program-config"));
    settle();

    bool importMet = false;
    // Import runs modally, so the check runs from the modal handler while RunImportFiles waits.
    whenModal([&](QWidget* dialog) {
        importMet = true;
        leaveWithAltC(dialog, QStringLiteral("import"));
    });
    exchange::RunImportFiles(&frame_, "", programServices(), {});
    settle();
    EXPECT_TRUE(importMet);

    bool locateMet = false;
    whenModal([&](QWidget* dialog) {
        locateMet = true;
        leaveWithAltC(dialog, QStringLiteral("locate-data"));
    });
    {
        // The block ends the dialog's life before settle; Alt+C cancels, so exec must return
        // Rejected.
        TLocateData locate(shared::settings(), program_, &frame_);
        EXPECT_EQ(locate.exec(), QDialog::Rejected);
    }
    settle();
    EXPECT_TRUE(locateMet);
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

}  // namespace
}  // namespace vv::app
