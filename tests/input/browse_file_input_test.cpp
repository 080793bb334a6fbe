// Browse File used through the mouse and the keyboard: a cancelled insert
// leaves no record, and showing deleted records there shows them to no other
// window or run (the export above all).
#include <filesystem>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

#include "app/browse_file_window.h"
#include "data/data_folder.h"
#include "exchange/export_calls_window.h"
#include "input/input_fixture.h"
#include "traces/traces_fixture.h"

namespace vv::app {
namespace {

class BrowseFileInput : public test::InputTest {
protected:
    // Browse File over the main window, with `table` typed and Enter pressed.
    TBrowsefile* browse(const QString& table) {
        // The window is found among the visible top-level widgets; the last match wins, and null
        // is returned when there is none.
        openBrowseFileWindow(&frame_, shared::settings().DataFolder, programServices());
        TBrowsefile* w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<TBrowsefile*>(top); b && b->isVisible()) w = b;
        if (!w) return nullptr;
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        EXPECT_TRUE(clickInto(w->findChild<QLineEdit*>(QStringLiteral("Edit1"))));
        type(table);
        press(Qt::Key_Return);
        settle();
        // Opening a table must raise no box the test did not expect.
        EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
        return w;
    }
    // Counts the rows whose "*" column is empty, that is the records not marked deleted.
    static int live(const std::vector<std::map<std::string, std::string>>& rows) {
        int n = 0;
        for (const auto& row : rows) n += row.at("*").empty();
        return n;
    }
};

TEST_F(BrowseFileInput, InsertThenCancelLeavesNoRecord) {
    // The traces folder holds three records.
    test::makeTracesFolder(dir_.str());
    TBrowsefile* w = browse(QStringLiteral("TRACES"));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->table(), nullptr);
    click(w->findChild<QToolButton*>(QStringLiteral("nbInsert")));
    settle();
    // Cancel right after Insert must leave the count at three, both on disk and in the window's
    // table.
    click(w->findChild<QToolButton*>(QStringLiteral("nbCancel")));
    settle();
    EXPECT_EQ(live(records("TRACES.DBF")), 3);
    EXPECT_EQ(w->table()->count(), 3u);

    // Insert, then moving away without filling anything in, drops it too.
    click(w->findChild<QToolButton*>(QStringLiteral("nbInsert")));
    settle();
    // Escape, then a click on another row, moves away from the empty new record without a Cancel.
    press(Qt::Key_Escape);
    clickRow(w->grid(), 0, 0);
    settle();
    EXPECT_EQ(live(records("TRACES.DBF")), 3);
    w->close();
}

TEST_F(BrowseFileInput, DeletedRecordsShownThereAreNeverExported) {
    data::createDataFolder(shared::settings().DataFolder, {});
    data::fillDemoData(shared::settings().DataFolder, db::Date::today(), {});
    const std::string out = dir_.file("out");
    std::filesystem::create_directories(out);

    TBrowsefile* w = browse(QStringLiteral("SALECALL"));
    ASSERT_NE(w, nullptr);
    clickRow(w->grid(), 0, 0);
    // Record numbers start at 1, so the row read from records() is deleted - 1.
    const uint32_t deleted = w->table()->recno();
    ASSERT_NE(deleted, 0u);
    // The EXPORTED value before the export; the deleted call must still hold it afterwards.
    const std::string exportedBefore = records("SALECALL.DBF")[deleted - 1].at("EXPORTED");
    click(w->findChild<QPushButton*>(QStringLiteral("DeleteButton")));
    // The deleted call is now shown, so the export below runs while this window lists a deleted
    // record.
    click(w->findChild<QPushButton*>(QStringLiteral("ShowDeletedButton")));
    settle();
    ASSERT_EQ(w->findChild<QPushButton*>(QStringLiteral("ShowDeletedButton"))->text(), QStringLiteral("&Hide Deleted"));

    exchange::TExportCalls* exportWindow = exchange::openExportCalls(*area_, programServices());
    activate(exportWindow);
    click(exportWindow->allButton());
    ASSERT_TRUE(clickInto(exportWindow->locationEdit()));
    // Ctrl+A selects the old location so the typed folder replaces it.
    press(Qt::Key_A, Qt::ControlModifier);
    type(QString::fromStdString(out + "/"));
    click(exportWindow->okButton());
    settle();

    const auto rows = records("SALECALL.DBF");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Only the deleted call keeps its earlier EXPORTED value; every other call gets today's
        // date.
        if (i + 1 == deleted) {
            EXPECT_EQ(rows[i].at("*"), "deleted");
            EXPECT_EQ(rows[i].at("EXPORTED"), exportedBefore) << "the deleted call was exported";
        } else {
            EXPECT_EQ(rows[i].at("EXPORTED"), db::Date::today().display()) << rows[i].at("KEY");
        }
    }
    w->close();
}

// Browse File without the mouse: Alt+T to the table's name, Alt+O opens it,
// Alt+D deletes the current record, Alt+S and Alt+H show and hide deleted ones.
TEST_F(BrowseFileInput, WorksFromTheKeyboard) {
    test::makeTracesFolder(dir_.str());
    openBrowseFileWindow(&frame_, shared::settings().DataFolder, programServices());
    TBrowsefile* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<TBrowsefile*>(top); b && b->isVisible()) w = b;
    ASSERT_NE(w, nullptr);
    auto* name = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    // The window opens with the focus in the table-name field.
    EXPECT_EQ(w->focusWidget(), name) << "it opens in the table's name";
    // The focus is moved to the grid first, so Alt+T has to bring it back to the name.
    ASSERT_TRUE(focusOn(w->findChild<QTableView*>(QStringLiteral("DBGrid1"))));
    alt('t');
    ASSERT_EQ(QApplication::focusWidget(), name);
    type(QStringLiteral("traces"));
    alt('o');
    settle();
    ASSERT_NE(w->table(), nullptr);
    EXPECT_EQ(w->table()->count(), 3u);
    // Alt+D deletes the current record: three live records become two.
    alt('d');
    settle();
    EXPECT_EQ(live(records("TRACES.DBF")), 2);
    auto* showDeleted = w->findChild<QPushButton*>(QStringLiteral("ShowDeletedButton"));
    alt('s');
    settle();
    // Showing deleted records counts three rows; hiding them again counts two.
    EXPECT_EQ(showDeleted->text(), QStringLiteral("&Hide Deleted"));
    EXPECT_EQ(w->table()->count(), 3u);
    alt('h');
    settle();
    EXPECT_EQ(showDeleted->text(), QStringLiteral("&Show Deleted"));
    EXPECT_EQ(w->table()->count(), 2u);
    EXPECT_TRUE(unexpectedBoxes().empty());
    picture(w, QStringLiteral("browse-file"));
    w->close();
}

}  // namespace
}  // namespace vv::app
