#include "tracking/production_chart_view.h"

#include <QLocale>
#include <QPainter>

namespace vv::tracking {

ProductionChartView::ProductionChartView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ProductionChart"));
    setAccessibleName(QStringLiteral("Room nights by week"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ProductionChartView::setChart(const ProductionChart& chart) {
    chart_ = chart;
    setToolTip(chartTitle(chart));
    setAccessibleDescription(chartSummary(chart));
    update();
}

void ProductionChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawProductionChart(painter, QRectF(rect()), chart_);
}

QString chartSummary(const ProductionChart& chart) {
    long long thisYear = 0, lastYear = 0;
    for (int w = 0; w < std::min(chart.weeksSoFar, kWeeksInYear); ++w) {
        thisYear += chart.weeks.thisYear[w];
        lastYear += chart.weeks.lastYear[w];
    }
    const QLocale numbers(QLocale::English);
    return QStringLiteral("%1 to date %2 room nights, %3 same weeks %4.")
        .arg(chart.year)
        .arg(numbers.toString(thisYear))
        .arg(chart.year - 1)
        .arg(numbers.toString(lastYear));
}

}  // namespace vv::tracking
