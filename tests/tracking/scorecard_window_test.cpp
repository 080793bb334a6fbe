// The Account Production window as a sales manager uses it: the flags
// drop-down, typing a name, sorting by a column, Enter and double-click on
// an account, Save List As in the order shown.
#include "tracking/scorecard_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "scorecard_fixture.h"
#include "support/temp_dir.h"

namespace vv::tracking {
namespace {

class ScorecardWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeScorecardHotel(dir.str());
        window = std::make_unique<TAccountProduction>(dir.str(),
                                                      [this](const std::string& code) { opened.push_back(code); });
        window->findChild<QDateEdit*>(QStringLiteral("AsOfDate"))->setDate(QDate(2028, 2, 29));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    std::vector<std::string> codesShown() const {
        std::vector<std::string> codes;
        QAbstractItemModel* m = window->grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) codes.push_back(m->index(r, 1).data().toString().toStdString());
        return codes;
    }
    test::TempDir dir;
    std::unique_ptr<TAccountProduction> window;
    std::vector<std::string> opened;
};

TEST_F(ScorecardWindowTest, FiltersSortingAndOpeningTheCalls) {
    // A picture of the window at its default size, for a person to look at.
    if (const char* pictures = std::getenv("VV_SCREENSHOT_DIR"))
        window->grab().save(QString::fromLocal8Bit(pictures) + QStringLiteral("/account_production.png"));
    EXPECT_EQ(codesShown(), (std::vector<std::string>{"ACME", "BOLT", "CASA"}));
    auto* totals = window->findChild<QLabel*>(QStringLiteral("TotalsLabel"));
    EXPECT_TRUE(totals->text().startsWith(QStringLiteral("3 accounts.  Room nights 49 (last year 60")))
        << totals->text().toStdString();

    // Pick "No trace" from the drop-down with the keyboard.
    auto* flag = window->findChild<QComboBox*>(QStringLiteral("FlagChoice"));
    flag->setFocus();
    QTest::keyClick(flag, Qt::Key_Down);
    QTest::keyClick(flag, Qt::Key_Down);
    QTest::keyClick(flag, Qt::Key_Down);
    EXPECT_EQ(flag->currentText(), QStringLiteral("No trace"));
    EXPECT_EQ(codesShown(), (std::vector<std::string>{"BOLT"}));
    QTest::keyClick(flag, Qt::Key_Home);

    // Typing part of a name.
    auto* name = window->findChild<QLineEdit*>(QStringLiteral("AccountName"));
    QTest::keyClicks(name, "casa");
    EXPECT_EQ(codesShown(), (std::vector<std::string>{"CASA"}));
    name->clear();

    // Sort by room nights this year, largest first: a click on the caption, then another.
    QHeaderView* header = window->grid()->horizontalHeader();
    const int rooms = 4;  // "Rooms YTD"
    const QPoint caption(header->sectionViewportPosition(rooms) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
    EXPECT_EQ(codesShown(), (std::vector<std::string>{"ACME", "BOLT", "CASA"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
    EXPECT_EQ(codesShown(), (std::vector<std::string>{"CASA", "BOLT", "ACME"}));

    // Enter on a row and a double-click open that account's calls.
    QTableView* grid = window->grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    const QRect cell = grid->visualRect(grid->model()->index(2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(opened, (std::vector<std::string>{"BOLT", "ACME"}));
}

TEST_F(ScorecardWindowTest, SaveListWritesWhatTheListShowsInItsOrder) {
    QHeaderView* header = window->grid()->horizontalHeader();
    header->moveSection(header->visualIndex(1), 0);  // File Code first, as the user dragged it
    window->grid()->sortByColumn(4, Qt::DescendingOrder);
    const std::string path = dir.file("production.csv");
    window->saveList(path);
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    const std::string csv = text.str();
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF"
                        "File Code,Account,Sales,",
                        0),
              0u)
        << csv;
    EXPECT_LT(csv.find("ACME,Acme Travel,AB,CORP,30,3400.00"), csv.find("BOLT,")) << csv;
    EXPECT_NE(csv.find("2027-11-30"), std::string::npos) << csv;  // ISO dates
}

}  // namespace
}  // namespace vv::tracking
