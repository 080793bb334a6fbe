// The production chart on paper: Account Production printed from the
// keyboard carries the chart of what the window shows into the preview and
// on to a PDF file.
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include "input/input_fixture.h"
#include "tracking/production_chart_view.h"
#include "tracking/scorecard_fixture.h"
#include "tracking/scorecard_window.h"

namespace vv::tracking {
namespace {

class ProductionChartInput : public test::InputTest {};

TEST_F(ProductionChartInput, TheChartPrintsWithTheScorecardToAPdfFile) {
    test::makeScorecardHotel(dir_.str());
    // The hotel's clock stands on 1 March 2028.
    shared::WindowServices services = programServices();
    services.today = [] { return db::Date::fromYmd(2028, 3, 1); };
    OpenAccountProduction(*area_, dir_.str() + "/", services, [](const std::string&) {});
    auto* window = qobject_cast<TAccountProduction*>(area_->activeSubWindow()->widget());
    ASSERT_NE(window, nullptr);
    activate(window);
    ASSERT_EQ(window->chartView()->chart().year, 2028);

    const QString pdf = QString::fromStdString(dir_.file("production.pdf"));
    saveFilesAs(pdf);
    whenModal([&](QWidget* preview) {
        QTimer::singleShot(0, preview, [&, preview] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(preview));
            // Keys once the window manager has done maximising it.
            waitUntilMaximised(preview);
            picture(preview, QStringLiteral("account-production-preview"));
            whenModal([](QWidget* saved) { QTest::keyClick(saved, Qt::Key_Return); });
            QTest::keyClick(preview, Qt::Key_S, Qt::ControlModifier);
            settle();
            QTest::keyClick(preview, Qt::Key_Escape);
        });
    });
    alt('p');
    settle();
    ASSERT_TRUE(QFileInfo(pdf).size() > 1000) << "Ctrl+S wrote the report";

    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForStarted()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the text is not read back";
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Room nights by week, 2028 against 2027: All accounts")))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Acme Travel")));
}

}  // namespace
}  // namespace vv::tracking
