// The production chart: room nights by week, this year's as bars against
// last year's as a line, for one account, the accounts shown or the whole
// hotel. One drawing serves the window, the printed scorecard and the PNG
// file, so screen and paper show the same picture. Sizes follow the area
// drawn into (type is a fraction of its height), never the device's DPI.
#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include "tracking/account_scorecard.h"

class QPainter;

namespace vv::tracking {

struct ProductionChart {
    QString subject;     // whose production: "Whole hotel", an account's name
    int year = 0;        // this year; last year is year - 1
    int weeksSoFar = 0;  // this year's weeks up to the as-of date, the as-of week included
    WeeklyRoomNights weeks;
};

// The chart of `row`'s weeks (a scorecard row or its totals) as of the card's date.
ProductionChart productionChart(const Scorecard& card, const ScorecardRow& row, const QString& subject);

// Its heading: "Room nights by week, 2026 against 2025: Whole hotel".
QString chartTitle(const ProductionChart& chart);

void drawProductionChart(QPainter& painter, const QRectF& area, const ProductionChart& chart);

// The chart as a picture of `size` pixels, for a PNG file.
QImage productionChartImage(const ProductionChart& chart, QSize size);

}  // namespace vv::tracking
