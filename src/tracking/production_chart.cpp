/*
 * Builds and draws the weekly room-night chart. productionChart copies a scorecard row's weekly
 * figures, with the year and the count of weeks elapsed by the as-of date. drawProductionChart
 * paints the title, legend, gridded scale, this year's bars, last year's dashed line and the month
 * marks into any rectangle. Every size comes from one unit derived from that rectangle.
 * productionChartImage runs the same drawing onto a white image, so screen, paper and file match.
 */
#include "tracking/production_chart.h"

#include <algorithm>
#include <cmath>

#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace vv::tracking {
namespace {

const QColor kThisYear(42, 111, 176);
const QColor kLastYear(205, 110, 20);
const QColor kGrid(215, 215, 215);

// 1, 2 or 5 times a power of ten: the step between the scale's lines that
// gives about five of them up to `top`.
long long niceStep(long long top) {
    // Aims at about five lines. Worked example: top 230 gives raw 46 and power 10. The loop stops
    // at m 5, so the step is 50 and the scale later rounds up to 250. Clamping raw to at least 1
    // keeps log10 away from zero and negative values.
    const double raw = std::max(1.0, static_cast<double>(top) / 5.0);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power) return std::max(1LL, std::llround(m * power));
    return std::llround(10 * power);
}

QFont fontOfHeight(double pixels, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    // Sizes are rounded to whole pixels with a floor of 6, so tiny areas still get legible type.
    font.setPixelSize(std::max(6, static_cast<int>(std::lround(pixels))));
    font.setBold(bold);
    return font;
}

}  // namespace

ProductionChart productionChart(const Scorecard& card, const ScorecardRow& row, const QString& subject) {
    ProductionChart chart;
    chart.subject = subject;
    // An empty as-of date gives year 0 and no elapsed weeks, so no bars are drawn.
    chart.year = card.asOf.isEmpty() ? 0 : card.asOf.year();
    // Adding one to the week index makes the count include the as-of week itself.
    chart.weeksSoFar = card.asOf.isEmpty() ? 0 : weekOfYear(card.asOf) + 1;
    chart.weeks = row.weeks;
    return chart;
}

QString chartTitle(const ProductionChart& chart) {
    return QStringLiteral("Room nights by week, %1 against %2: %3")
        .arg(chart.year)
        .arg(chart.year - 1)
        .arg(chart.subject);
}

void drawProductionChart(QPainter& painter, const QRectF& area, const ProductionChart& chart) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::white);
    // The unit is a 26th of the height, at least 7 and at most a 40th of the width. For 1600×700
    // it is about 26.9 (700/26), below the width cap of 40.
    const double unit = std::clamp(area.height() / 26.0, 7.0, area.width() / 40.0);
    const QFont titleFont = fontOfHeight(unit * 1.15, true), textFont = fontOfHeight(unit);
    const QFontMetricsF text(textFont, painter.device());
    const QLocale numbers(QLocale::English);

    painter.setPen(Qt::black);
    painter.setFont(titleFont);
    const QRectF titleBox(area.left(), area.top(), area.width(), unit * 2);
    painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignVCenter, chartTitle(chart));

    // The scale covers all of last year but only this year's elapsed weeks, so unfilled future
    // weeks never lift it.
    long long top = 0;
    for (int w = 0; w < kWeeksInYear; ++w) {
        top = std::max(top, chart.weeks.lastYear[w]);
        if (w < chart.weeksSoFar) top = std::max(top, chart.weeks.thisYear[w]);
    }
    // The floor of 5 keeps the step at least 1 for an empty chart. For top 0 the step is 1.
    const long long step = niceStep(std::max(top, 5LL));
    // Rounds top up to a whole number of steps, so 230 with step 50 becomes 250. The floor of 1
    // keeps scaleTop above zero for the division in yOf.
    const long long scaleTop = ((std::max(top, 1LL) + step - 1) / step) * step;

    // The widest label is the top value, so its width plus a unit gap sizes the scale column.
    const double scaleWidth = text.horizontalAdvance(numbers.toString(scaleTop)) + unit;
    const QRectF plot(area.left() + scaleWidth + unit * 0.5, titleBox.bottom() + unit * 2.2,
                      area.width() - scaleWidth - unit * 1.5, area.height() - unit * 7.2);
    // Too small an area to plot: restore here so the save above stays balanced.
    if (plot.width() <= 0 || plot.height() <= 0) {
        painter.restore();
        return;
    }
    // Maps 0 to the plot's bottom edge and scaleTop to its top edge.
    auto yOf = [&](long long v) { return plot.bottom() - plot.height() * static_cast<double>(v) / scaleTop; };
    const double weekWidth = plot.width() / kWeeksInYear;

    // The legend, above the plot.
    painter.setFont(textFont);
    const double legendY = titleBox.bottom() + unit * 0.3;
    const QString thisYear = QString::number(chart.year), lastYear = QString::number(chart.year - 1);
    double x = plot.left();
    // A bar-coloured swatch for this year, then a dashed stroke for last year.
    painter.fillRect(QRectF(x, legendY + unit * 0.3, unit * 1.4, unit * 0.9), kThisYear);
    x += unit * 1.8;
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x, legendY + text.ascent()), thisYear);
    x += text.horizontalAdvance(thisYear) + unit * 2;
    // The same pen draws last year's line, so the legend stroke matches it.
    QPen lastPen(kLastYear, std::max(1.0, unit * 0.22), Qt::DashLine);
    painter.setPen(lastPen);
    painter.drawLine(QPointF(x, legendY + unit * 0.75), QPointF(x + unit * 1.6, legendY + unit * 0.75));
    x += unit * 2;
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x, legendY + text.ascent()), lastYear);

    // The scale: lines across the plot, room nights beside them.
    for (long long v = 0; v <= scaleTop; v += step) {
        // Each grid value gets a full-width light line and a right-aligned label two units tall,
        // centred on the line.
        const double y = yOf(v);
        painter.setPen(QPen(kGrid, std::max(1.0, unit * 0.08)));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), y - unit, scaleWidth, unit * 2), Qt::AlignRight | Qt::AlignVCenter,
                         numbers.toString(v));
    }

    // This year's weeks so far.
    for (int w = 0; w < std::min(chart.weeksSoFar, kWeeksInYear); ++w) {
        const long long v = chart.weeks.thisYear[w];
        // Weeks with no room nights get no bar at all.
        if (v <= 0) continue;
        const double y = yOf(v);
        // Each bar fills the middle 70% of its week's slot, leaving 15% on each side.
        painter.fillRect(QRectF(plot.left() + w * weekWidth + weekWidth * 0.15, y, weekWidth * 0.7, plot.bottom() - y),
                         kThisYear);
    }
    // All of last year, the pace to beat.
    QPainterPath last;
    for (int w = 0; w < kWeeksInYear; ++w) {
        // Points sit at the centre of each week. Last year's line spans every week, whatever
        // weeksSoFar is.
        const QPointF at(plot.left() + (w + 0.5) * weekWidth, yOf(chart.weeks.lastYear[w]));
        if (w == 0)
            last.moveTo(at);
        else
            last.lineTo(at);
    }
    // The dashed pen from the legend.
    painter.setPen(lastPen);
    painter.drawPath(last);

    // The months under the plot, at the week their first day falls in.
    painter.setPen(QPen(Qt::black, std::max(1.0, unit * 0.1)));
    // A baseline under the plot, then a tick and a short name for each month.
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    const QLocale names(QLocale::English);
    for (int month = 1; month <= 12; ++month) {
        // Without a year, 2000 stands in so month positions can still be computed.
        const int week = weekOfYear(db::Date::fromYmd(chart.year > 0 ? chart.year : 2000, month, 1));
        const double mx = plot.left() + week * weekWidth;
        painter.drawLine(QPointF(mx, plot.bottom()), QPointF(mx, plot.bottom() + unit * 0.5));
        painter.drawText(QRectF(mx, plot.bottom() + unit * 0.6, weekWidth * 4.3, unit * 1.6),
                         Qt::AlignHCenter | Qt::AlignTop, names.monthName(month, QLocale::ShortFormat));
    }
    // Drawn after the axes, so an empty chart still shows its frame, scale 0 to 1 and months.
    if (top == 0) {
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("No room nights in these weeks"));
    }
    painter.restore();
}

QImage productionChartImage(const ProductionChart& chart, QSize size) {
    // The image is filled white before the drawing, which also fills its area white.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawProductionChart(painter, QRectF(QPointF(0, 0), QSizeF(size)), chart);
    return image;
}

}  // namespace vv::tracking
