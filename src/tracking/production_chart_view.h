// The production chart on screen: draws with drawProductionChart, the same
// drawing the printed scorecard and the PNG file use. Its accessible
// description states the figures the bars show, for a screen reader.
#pragma once

#include <QWidget>

#include "tracking/production_chart.h"

namespace vv::tracking {

class ProductionChartView : public QWidget {
    Q_OBJECT
public:
    explicit ProductionChartView(QWidget* parent = nullptr);

    void setChart(const ProductionChart& chart);
    const ProductionChart& chart() const { return chart_; }

    QSize sizeHint() const override { return {720, 240}; }
    QSize minimumSizeHint() const override { return {320, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProductionChart chart_;
};

// "2026 to date 1,234 room nights, 2025 same weeks 1,300."
QString chartSummary(const ProductionChart& chart);

}  // namespace vv::tracking
