// The production chart on screen: draws with drawProductionChart, the same
// drawing the printed scorecard and the PNG file use. Its accessible
// description states the figures the bars show, for a screen reader. Its
// context menu (the right button, or the menu key) offers Save Chart As.
#pragma once

#include <QWidget>

#include "tracking/production_chart.h"

namespace vv::shared {
class UserInteraction;
}

namespace vv::tracking {

class ProductionChartView : public QWidget {
    Q_OBJECT
public:
    // `ask` names the file of Save Chart As; not owned, outlives the view.
    explicit ProductionChartView(shared::UserInteraction& ask, QWidget* parent = nullptr);

    void setChart(const ProductionChart& chart);
    const ProductionChart& chart() const { return chart_; }

    QSize sizeHint() const override { return {720, 240}; }
    QSize minimumSizeHint() const override { return {240, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    shared::UserInteraction& ask_;
    ProductionChart chart_;
};

// Save Chart As: asks for a file and writes `chart` there as a PNG picture.
// Throws when the file cannot be written.
void saveChartAsPng(const ProductionChart& chart, shared::UserInteraction& ask, QWidget* parent);

// "2026 to date 1,234 room nights, 2025 same weeks 1,300."
QString chartSummary(const ProductionChart& chart);

}  // namespace vv::tracking
