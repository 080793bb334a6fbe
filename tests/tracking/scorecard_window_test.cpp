// The Account Production window as a sales manager uses it: the flags
// drop-down, typing a name, sorting by a column, Enter and double-click on
// an account, Save List As in the order shown.
#include "tracking/scorecard_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "scorecard_fixture.h"
#include "shared/report_layout.h"
#include "support/temp_dir.h"
#include "tracking/production_chart_view.h"

namespace vv::tracking {
namespace {

class ScorecardWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeScorecardHotel(dir.str());
        shared::WindowServices services = recorded.services(db::Date::fromYmd(2028, 2, 29));
        services.showReport = [this](const shared::Report& report, QWidget*, shared::UserInteraction&) {
            printed.push_back(report);
        };
        window = std::make_unique<TAccountProduction>(dir.str(), std::move(services),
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
    test::RecordedInteraction recorded;
    std::unique_ptr<TAccountProduction> window;
    std::vector<std::string> opened;
    std::vector<shared::Report> printed;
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

// The chart follows the choice made under it (picked with the keyboard)
// and the highlighted row; Print hands the report the chart on screen, and
// Save Chart As writes the same drawing as a PNG picture.
TEST_F(ScorecardWindowTest, TheChartShowsTheChoiceAndGoesToPaperAndPng) {
    ProductionChartView* chart = window->chartView();
    EXPECT_EQ(chart->chart().subject, QStringLiteral("All accounts"));
    EXPECT_EQ(chart->chart().weeksSoFar, 9);  // 29 February is in the ninth week
    EXPECT_EQ(chart->chart().weeks.thisYear[8], 20);
    EXPECT_EQ(chartSummary(chart->chart()), QStringLiteral("2028 to date 49 room nights, 2027 same weeks 67."));

    auto* subject = window->findChild<QComboBox*>(QStringLiteral("ChartSubject"));
    QTest::keyClick(window.get(), Qt::Key_C, Qt::AltModifier);  // "&Chart of:"
    ASSERT_EQ(QApplication::focusWidget(), subject);
    QTest::keyClick(subject, Qt::Key_Down);  // the highlighted account
    QTableView* grid = window->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
    EXPECT_EQ(chart->chart().subject, QStringLiteral("Bolt & Sons"));
    EXPECT_EQ(chart->chart().weeks.thisYear[5], 19);
    QTest::keyClick(subject, Qt::Key_Down);
    EXPECT_EQ(chart->chart().subject, QStringLiteral("Whole hotel"));

    // Print: the report's summary band carries the chart drawing.
    QTest::keyClick(window.get(), Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printed.empty(); }));  // a button's Alt letter clicks it a moment later
    ASSERT_EQ(printed.size(), 1u) << (recorded.errors.empty() ? std::string() : recorded.errors[0].toStdString());
    const auto& items = printed[0].summary.items;
    const auto drawing = std::find_if(items.begin(), items.end(), [](const shared::ReportItem& i) {
        return i.kind == shared::ReportItem::Kind::Drawing;
    });
    ASSERT_NE(drawing, items.end());
    QImage page(800, 400, QImage::Format_RGB32);
    page.fill(Qt::black);
    {
        QPainter painter(&page);
        drawing->draw(painter, QRectF(0, 0, 800, 400));
    }
    EXPECT_EQ(page.pixelColor(400, 5), QColor(Qt::white));  // the chart painted its area

    // Save Chart As, through its Alt letter.
    recorded.ui->savedFile = QString::fromStdString(dir.file("chart.png"));
    QTest::keyClick(window.get(), Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(recorded.ui->savedFile); }));
    QImage saved(recorded.ui->savedFile);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(1600, 700));
    EXPECT_TRUE(recorded.errors.empty());
    if (const char* pictures = std::getenv("VV_SCREENSHOT_DIR"))
        window->grab().save(QString::fromLocal8Bit(pictures) + QStringLiteral("/account_production_chart.png"));
}

}  // namespace
}  // namespace vv::tracking
