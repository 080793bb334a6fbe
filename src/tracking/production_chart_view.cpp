/*
 * Puts the shared chart drawing into a widget. setChart keeps a copy of the chart, sets the
 * tooltip and screen-reader description from it, and schedules a repaint. paintEvent then draws
 * the stored copy over the whole widget. A context-menu action saves the same chart as a
 * fixed-size PNG through saveChartAsPng, run under runGuarded.
 */
#include "tracking/production_chart_view.h"

#include <stdexcept>

#include <QAction>
#include <QLocale>
#include <QPainter>

#include "shared/error_box.h"
#include "shared/user_interaction.h"

namespace vv::tracking {

ProductionChartView::ProductionChartView(shared::UserInteraction& ask, QWidget* parent) : QWidget(parent), ask_(ask) {
    setObjectName(QStringLiteral("ProductionChart"));
    setAccessibleName(QStringLiteral("Room nights by week"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* save = new QAction(QStringLiteral("Save Chart &As..."), this);
    save->setObjectName(QStringLiteral("SaveChartAction"));
    // runGuarded catches the runtime_error thrown on a failed write and reports it under the title
    // "Save Chart As".
    connect(save, &QAction::triggered, this, [this] {
        shared::runGuarded(
            this, [&] { saveChartAsPng(chart_, ask_, this); }, QStringLiteral("Save Chart As"));
    });
    addAction(save);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void ProductionChartView::setChart(const ProductionChart& chart) {
    chart_ = chart;
    setToolTip(chartTitle(chart));
    setAccessibleDescription(chartSummary(chart));
    // Only schedules a repaint; the drawing happens in paintEvent.
    update();
}

void ProductionChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawProductionChart(painter, QRectF(rect()), chart_);
}

void saveChartAsPng(const ProductionChart& chart, shared::UserInteraction& ask, QWidget* parent) {
    const QString file =
        ask.pickSaveFile(parent, QStringLiteral("Save Chart As"), QStringLiteral("Production Chart.png"),
                         QStringLiteral("PNG pictures (*.png)"));
    // An empty name from the file picker ends the save without writing anything.
    if (file.isEmpty()) return;
    // Twice the window's usual size, sharp enough for a slide or a mail.
    if (!productionChartImage(chart, QSize(1600, 700)).save(file, "PNG"))
        throw std::runtime_error("The chart could not be saved as " + file.toStdString());
}

QString chartSummary(const ProductionChart& chart) {
    long long thisYear = 0, lastYear = 0;
    // Both years are summed over the same elapsed weeks only, so "same weeks" compares like with
    // like. min keeps the loop inside the arrays.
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
