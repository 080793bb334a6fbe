/*
 * Drives the modal lookup dialog end to end through RunLookup, with scripted mouse and key events
 * over small sale code, contact and account tables written into a temporary folder. The fixture
 * points the shared settings' DataFolder at that folder before any lookup runs and puts the old
 * value back afterwards. runWith registers a handler that acts on the TLookup once it is shown
 * modally, then starts the lookup and hands back the value RunLookup returns, which is what most
 * tests check. Errors, confirmations and answers go through the recorded interaction rather than
 * real message boxes.
 */
#include "shared/lookup_dialog.h"

#include <functional>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "shared/focus_highlight.h"
#include "shared/grid_columns.h"
#include "shared/settings.h"
#include "shared/table_model.h"
#include "support/temp_dir.h"
#include "support_qt/modal_helper.h"
#include "shared_fixture.h"

namespace vv::shared {
namespace {

class LookupDialogTest : public ::testing::Test {
protected:
    // The folder gets a trailing "/" because a data folder stored without its separator runs into
    // the file names joined to it.
    LookupDialogTest() {
        previousFolder_ = settings().DataFolder;
        settings().DataFolder = dir_.str() + "/";
        // Written out of alphabetical order, so grid row 2 is LUN only while the grid keeps record
        // order.
        test::fillTable(dir_.str(), "SALECODE.DBF",
                        {{{"SALE_CODE", "TEL"}, {"SALE_DESC", "Telephone call"}},
                         {{"SALE_CODE", "VIS"}, {"SALE_DESC", "Site visit"}},
                         {{"SALE_CODE", "LUN"}, {"SALE_DESC", "Lunch"}}});
        // The file codes alternate, so a filter on ACME keeps physical records 2 and 4, not rows
        // numbered like them.
        test::fillTable(dir_.str(), "CONTACTS.DBF",
                        {{{"FILE_CODE", "BOLT"}, {"C_FIRST", "Ann"}},
                         {{"FILE_CODE", "ACME"}, {"C_FIRST", "Bob"}},
                         {{"FILE_CODE", "BOLT"}, {"C_FIRST", "Cy"}},
                         {{"FILE_CODE", "ACME"}, {"C_FIRST", "Di"}}});
    }
    // Restores the folder so later tests see the setting as it was.
    ~LookupDialogTest() override { settings().DataFolder = previousFolder_; }

    // Runs `act` on the dialog once it is up, then makes sure it closes, so
    // a failed check never leaves the test waiting on it.
    std::string runWith(const LookupRequest& request, std::function<void(TLookup*)> act) {
        // The handler runs once the dialog is up; an ASSERT inside `act` only returns from the
        // lambda, so the visibility check still closes the dialog and RunLookup can return.
        test::whenModal<TLookup>([act](TLookup* dialog) {
            act(dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        // Blocks until the dialog closes, by the action in `act` or by the reject above.
        return RunLookup(*recorded_.ui, request);
    }

    // The centre of the row's first cell, in viewport coordinates, which is where the mouse events
    // below are sent.
    static QPoint rowCentre(QTableView* grid, int row) {
        return grid->visualRect(grid->model()->index(row, 0)).center();
    }

    // A double click as the mouse makes it: the first click, then the second.
    static void doubleClickRow(QTableView* grid, int row) {
        // The first click makes the row current, as a real double click does before its second
        // press.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(grid, row));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(grid, row));
    }

    // The fields are, in order: table, the search field (empty here; the account lookups give
    // acct_name), the value returned, the filter, the label's text, the columns and their
    // captions.
    static LookupRequest callCodes() {
        return {"salecode",
                "",
                "sale_code",
                "",
                "Sales Call Code Lookup",
                {"sale_code", "sale_desc"},
                {"Call Code", "Call Description"}};
    }

    test::TempDir dir_;
    test::RecordedInteraction recorded_;
    std::string previousFolder_;
};

TEST_F(LookupDialogTest, ADoubleClickOnARowReturnsItsValue) {
    const std::string value = runWith(callCodes(), [](TLookup* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Lookup"));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Sales Call Code Lookup"));
        // Visible would mean the dialog treats this table as searchable.
        EXPECT_FALSE(d->searchBox()->isVisibleTo(d)) << "only the account lookup searches";
        EXPECT_FALSE(d->findChild<QLabel*>(QStringLiteral("Label2"))->isVisibleTo(d));
        QTableView* grid = d->grid();
        EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Call Description"));
        EXPECT_EQ(grid->model()->rowCount(), 3);
        // Row 2 is LUN, the third record, so the value checks that the returned code comes from
        // the clicked row.
        doubleClickRow(grid, 2);
    });
    EXPECT_EQ(value, "LUN");
    EXPECT_TRUE(recorded_.errors.empty());
}

TEST_F(LookupDialogTest, TheGridIsAsWideAsItsColumnsAndCentred) {
    LookupRequest request = callCodes();
    // The blank entry goes in at index 1, between the code and the description.
    request.fields.insert(request.fields.begin() + 1, "");  // a blank column counts too
    request.captions.insert(request.captions.begin() + 1, "");
    runWith(request, [](TLookup* d) {
        QTableView* grid = d->grid();
        ASSERT_EQ(grid->model()->columnCount(), 3);
        EXPECT_EQ(grid->model()->data(grid->model()->index(0, 1)).toString(), QString());
        std::vector<int> widths;
        for (int c = 0; c < 3; ++c) widths.push_back(grid->columnWidth(c));
        // A blank column has no field, so it takes the default width computed with a null field.
        EXPECT_EQ(widths[1], defaultColumnWidth(grid->fontMetrics(), nullptr, {}));
        // The expected geometry is computed from the widths the grid really got, so the check
        // holds whatever the font.
        const LookupGridGeometry g = LookupSession::gridGeometry(widths);
        EXPECT_EQ(grid->geometry().width(), g.width);
        EXPECT_EQ(grid->geometry().left(), g.left);
        // Only the grid is resized and moved; the dialog keeps 542 by 318.
        EXPECT_EQ(d->size(), QSize(542, 318)) << "the dialog keeps its size";
    });

    // Wide columns: exactly 500, left edge 25.
    LookupRequest wide{"contacts", "", "recno", "", "Contact Lookup", {"acct_name", "addr1", "addr2"}, {"A", "B", "C"}};
    // Three address-sized columns pass 460, so the grid is clamped to 500 and centred at (550 -
    // 500) / 2 = 25.
    runWith(wide, [](TLookup* d) {
        EXPECT_EQ(d->grid()->geometry().width(), 500);
        EXPECT_EQ(d->grid()->geometry().left(), 25);
    });
}

TEST_F(LookupDialogTest, RecnoIsThePhysicalRecordNumberUnderAFilter) {
    LookupRequest request{"contacts",
                          "",
                          "recno",
                          "file_code = 'ACME'",
                          "Contact Lookup",
                          {"file_code", "c_first", "c_last"},
                          {"File Code", "First Name", "Last Name"}};
    const std::string value = runWith(request, [](TLookup* d) {
        QTableView* grid = d->grid();
        ASSERT_EQ(grid->model()->rowCount(), 2);
        // A single click only makes Di's row current; the OK button below then accepts it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(grid, 1));
        EXPECT_EQ(grid->model()->data(grid->currentIndex().siblingAtColumn(1)).toString(), QStringLiteral("Di"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    // Di is the fourth record written, so "4" is her physical number although she is on row 1 of
    // the filtered grid.
    EXPECT_EQ(value, "4");
}

TEST_F(LookupDialogTest, CancelAfterMovingThroughTheGridReturnsNothing) {
    const std::string value = runWith(callCodes(), [](TLookup* d) {
        QTest::mouseClick(d->grid()->viewport(), Qt::LeftButton, {}, rowCentre(d->grid(), 1));
        // Moving with the keyboard after the click still leaves nothing chosen once Escape
        // cancels.
        QTest::keyClick(d->grid(), Qt::Key_Down);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(value, "");
}

TEST_F(LookupDialogTest, EnterMeansOk) {
    const std::string value = runWith(callCodes(), [](TLookup* d) {
        QTest::mouseClick(d->grid()->viewport(), Qt::LeftButton, {}, rowCentre(d->grid(), 1));
        QTest::keyClick(d->grid(), Qt::Key_Return);
    });
    EXPECT_EQ(value, "VIS");
}

// The recorded interaction answers the confirmation with yes, so the delete goes through.
TEST_F(LookupDialogTest, CtrlDeleteDeletesTheRowAfterConfirmation) {
    recorded_.ui->confirmAnswer = true;
    runWith(callCodes(), [](TLookup* d) {
        QTest::mouseClick(d->grid()->viewport(), Qt::LeftButton, {}, rowCentre(d->grid(), 0));
        QTest::keyClick(d->grid(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(d->grid()->model()->rowCount(), 2);
    });
    EXPECT_EQ(recorded_.ui->confirmations, std::vector<QString>{QStringLiteral("Delete record?")});
    // Reopened from disk, so the count proves the row was removed from the file and not only from
    // the grid.
    auto table = db::Table::open(dir_.str(), "SALECODE.DBF");
    EXPECT_EQ(table->count(), 2u);
    table->first();
    // TEL, the first record, was the row clicked and is gone; VIS is now first.
    EXPECT_EQ(table->getText("SALE_CODE"), "VIS");
}

TEST_F(LookupDialogTest, ATableOrFieldThatCannotBeShownIsReportedAndGivesNothing) {
    // Called without a whenModal handler, because the bad return field is reported before any
    // dialog is shown.
    const std::string value = RunLookup(*recorded_.ui, {"salecode", "", "no_such", "", "x", {"sale_code"}, {"Code"}});
    EXPECT_EQ(value, "");
    ASSERT_EQ(recorded_.errors.size(), 1u);
    // Matched ignoring case, since the message may spell the field in upper case.
    EXPECT_TRUE(recorded_.errors[0].contains(QStringLiteral("NO_SUCH"), Qt::CaseInsensitive))
        << recorded_.errors[0].toStdString();
}

TEST_F(LookupDialogTest, TheAccountSearchBoxMovesToTheFirstNameBeginningWithWhatIsTyped) {
    test::fillTable(dir_.str(), "ACCOUNT.DBF",
                    {{{"FILE_CODE", "Z1"}, {"ACCT_NAME", "Zenith Corp"}},
                     {{"FILE_CODE", "A1"}, {"ACCT_NAME", "Acme Travel"}},
                     {{"FILE_CODE", "A2"}, {"ACCT_NAME", "Acorn Bank"}}});
    // Skipped before indexing, which needs tag ordering.
    if (!test::orderingAvailable(dir_.str(), "ACCOUNT.DBF")) GTEST_SKIP() << "the engine does not order by tags yet";
    test::indexTable(dir_.str(), "ACCOUNT.DBF");
    // Encrypted, so the lookup must still read the names in plain.
    test::encryptTable(dir_.str(), "ACCOUNT.DBF");
    LookupRequest request{"account",
                          "acct_name",
                          "file_code",
                          "",
                          "Account Lookup",
                          {"file_code", "acct_name", "sales_id"},
                          {"File Code", "Account Name", "Sales Id"}};
    const std::string value = runWith(request, [](TLookup* d) {
        QLineEdit* box = d->searchBox();
        ASSERT_TRUE(box->isVisibleTo(d));
        QTest::keyClicks(box, "acx");
        // No name begins "acx", so the x is taken off and "ac" is kept.
        EXPECT_EQ(box->text(), QStringLiteral("ac")) << "the character no name continues with is taken off";
        // In name order Acme Travel is row 0 although it is the second record written.
        EXPECT_EQ(d->grid()->currentIndex().row(), 0);
        QTest::keyClicks(box, "o");
        // "aco" matches only Acorn Bank, row 1, whose code A2 the double click returns.
        EXPECT_EQ(d->grid()->currentIndex().row(), 1);
        doubleClickRow(d->grid(), d->grid()->currentIndex().row());
    });
    EXPECT_EQ(value, "A2");
}

}  // namespace
}  // namespace vv::shared
