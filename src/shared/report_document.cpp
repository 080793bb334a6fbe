/*
 * Builds the items that make up a report's bands, and wraps rows held in memory as a row source.
 * reportField, reportMemo and reportSum each start from the builder below them (reportText, then
 * reportField) and change only the kind or the extra fields, so left, top, width, font and
 * alignment are set in one place. reportLine and reportDrawing fill their own items and leave
 * text, field and font at their defaults.
 */
#include "shared/report_document.h"

#include <memory>
#include <utility>

namespace vv::shared {

ReportRowSource reportRows(std::vector<ReportRow> rows) {
    // The returned function captures the rows through a shared pointer, so copies of the source
    // share one vector, and each call walks it from the first row again, as a source the preview
    // may call more than once must.
    auto held = std::make_shared<const std::vector<ReportRow>>(std::move(rows));
    return [held](const ReportRowSink& add) {
        for (const ReportRow& row : *held) add(row);
    };
}

ReportItem reportText(const QString& text, double left, double top, ReportFont font, double width,
                      Qt::Alignment align) {
    ReportItem item;
    item.kind = ReportItem::Kind::Text;
    item.text = text;
    item.left = left;
    item.top = top;
    item.width = width;
    item.font = std::move(font);
    item.align = align;
    return item;
}

ReportItem reportField(const QString& field, double left, double top, ReportFont font, double width,
                       Qt::Alignment align) {
    ReportItem item = reportText({}, left, top, std::move(font), width, align);
    item.kind = ReportItem::Kind::Field;
    item.field = field;
    return item;
}

ReportItem reportMemo(const QString& field, double left, double top, double width, double minHeight, ReportFont font) {
    ReportItem item = reportField(field, left, top, std::move(font), width);
    // Only the memo's least height: layBand grows the band by however much the wrapped text is
    // taller than this.
    item.height = minHeight;
    item.wrap = true;
    return item;
}

ReportItem reportSum(const QString& field, double left, double top, ReportFont font, double width, Qt::Alignment align,
                     std::function<QString(double)> format) {
    ReportItem item = reportField(field, left, top, std::move(font), width, align);
    item.kind = ReportItem::Kind::Sum;
    item.format = std::move(format);
    return item;
}

ReportItem reportLine(double left, double top, double width, double weight, bool shiftWithGrowth) {
    ReportItem item;
    item.kind = ReportItem::Kind::Line;
    item.left = left;
    item.top = top;
    item.width = width;
    item.lineWeight = weight;
    item.shiftWithGrowth = shiftWithGrowth;
    return item;
}

ReportItem reportDrawing(double left, double top, double width, double height,
                         std::function<void(QPainter& painter, const QRectF& box)> draw) {
    ReportItem item;
    item.kind = ReportItem::Kind::Drawing;
    item.left = left;
    item.top = top;
    item.width = width;
    item.height = height;
    item.draw = std::move(draw);
    return item;
}

}  // namespace vv::shared
