/*
 * Lays a report out on the page a paged device has and paints it through PagePainter, which turns
 * the layout's millimetres and points into device pixels. applyReportPage sets the report's paper
 * first; the layout then reads the device's printable area, so that order decides whether the
 * report fits its own paper or whatever the device was left with. writePdfFile wraps any painting
 * in a PDF writer over a file and checks the file both on opening and after closing.
 */
#include "shared/report_renderer.h"

#include <stdexcept>

#include <QFile>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

#include "shared/report_layout.h"

namespace vv::shared {

namespace {

// The layout measures positions in millimetres and line weights in points, while the device
// reports dots per inch.
constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;

// The body is the printable area in millimetres, so margins the device enforced shrink it.
ReportPages layOut(const Report& report, QPagedPaintDevice* device) {
    const QSizeF body = device->pageLayout().paintRect(QPageLayout::Millimeter).size();
    return layoutReport(report, device, body);
}

// Fills both markers, e.g. "Page {page} of {pages}" on the second of five pages becomes "Page 2 of
// 5".
QString withPageNumbers(QString text, int page, int pages) {
    text.replace(QStringLiteral("{page}"), QString::number(page));
    text.replace(QStringLiteral("{pages}"), QString::number(pages));
    return text;
}

class PagePainter {
public:
    // Example: at 300 logical dpi one millimetre is 300/25.4, about 11.8 pixels, and one point is
    // 300/72, about 4.17 pixels.
    PagePainter(QPainter& painter, QPaintDevice* device)
        : painter_(painter),
          pxPerMmX_(device->logicalDpiX() / kMmPerInch),
          pxPerMmY_(device->logicalDpiY() / kMmPerInch),
          pxPerPoint_(device->logicalDpiY() / kPointsPerInch) {}

    // Line ops are horizontal rules op.width long at op.y, Drawing ops paint themselves into their
    // box in pixels, and any other kind is drawn as text.
    void draw(const ReportOp& op, int page, int pages) {
        if (op.kind == ReportOp::Kind::Line) {
            QPen pen(Qt::black);
            pen.setWidthF(op.weight * pxPerPoint_);
            painter_.setPen(pen);
            const double y = op.y * pxPerMmY_;
            painter_.drawLine(QPointF(op.x * pxPerMmX_, y), QPointF((op.x + op.width) * pxPerMmX_, y));
            return;
        }
        if (op.kind == ReportOp::Kind::Drawing) {
            if (op.draw)
                op.draw(painter_,
                        QRectF(op.x * pxPerMmX_, op.y * pxPerMmY_, op.width * pxPerMmX_, op.height * pxPerMmY_));
            return;
        }
        painter_.setPen(Qt::black);
        painter_.setFont(op.font);
        const QString text = withPageNumbers(op.text, page, pages);
        const double height = op.height * pxPerMmY_;
        // A width of zero or less is a free text: it is anchored at its top-left corner and,
        // neither clipped nor wrapped, may run on to the right.
        if (op.width <= 0) {
            const QRectF box(op.x * pxPerMmX_, op.y * pxPerMmY_, 0, height);
            painter_.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
            return;
        }
        // A text wider than its box is cut at the box's sides, as a column
        // must not run into the next one.
        const QRectF box(op.x * pxPerMmX_, op.y * pxPerMmY_, op.width * pxPerMmX_, height);
        painter_.save();
        // The clip reaches one full height above and below the box, so only its sides cut the
        // text; save and restore keep the clip from reaching later ops.
        painter_.setClipRect(box.adjusted(0, -height, 0, height));
        painter_.drawText(box, int(op.align) | Qt::AlignTop | Qt::TextSingleLine, text);
        painter_.restore();
    }

private:
    QPainter& painter_;
    double pxPerMmX_;
    double pxPerMmY_;
    double pxPerPoint_;
};

}  // namespace

void applyReportPage(const Report& report, QPagedPaintDevice* device) {
    // True when the device accepted the whole layout at once, and nothing more is needed.
    if (device->setPageLayout(
            QPageLayout(report.pageSize, report.orientation, report.margins, QPageLayout::Millimeter)))
        return;
    // A printer that cannot print that close to the edge keeps its own
    // least margins but still gets the paper.
    device->setPageSize(report.pageSize);
    device->setPageOrientation(report.orientation);
    device->setPageMargins(report.margins, QPageLayout::Millimeter);
}

void paintReportOnPage(const Report& report, QPagedPaintDevice* device) {
    const ReportPages laid = layOut(report, device);
    QPainter painter;
    // The layout has already run, so a layout error throws before any painter is open.
    if (!painter.begin(device))
        throw std::runtime_error("The report \"" + report.title.toStdString() + "\" cannot be printed on this device.");
    painter.setRenderHint(QPainter::Antialiasing);
    PagePainter pagePainter(painter, device);
    const int pages = int(laid.pages.size());
    for (int i = 0; i < pages; ++i) {
        // The device already stands on its first page, so a new page is requested only before the
        // second and later pages.
        if (i > 0) device->newPage();
        // Page numbers handed to the text are one-based.
        for (const ReportOp& op : laid.pages[std::size_t(i)].ops) pagePainter.draw(op, i + 1, pages);
    }
    painter.end();
}

void paintReport(const Report& report, QPagedPaintDevice* device) {
    applyReportPage(report, device);
    paintReportOnPage(report, device);
}

void writePdfFile(const QString& file, const QString& title, const std::function<void(QPdfWriter&)>& paint) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("Cannot write the file " + file.toStdString() + ": " +
                                 out.errorString().toStdString());
    {
        // The writer lives in its own block, so it is destroyed before the file is closed and
        // checked.
        QPdfWriter writer(&out);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Vek Voro"));
        paint(writer);
    }
    out.close();
    // A write error may surface only when the data are flushed on close, hence this second check.
    if (out.error() != QFileDevice::NoError)
        throw std::runtime_error("Cannot write the file " + file.toStdString() + ": " +
                                 out.errorString().toStdString());
}

void renderReportToPdf(const Report& report, const QString& file) {
    writePdfFile(file, report.title, [&](QPdfWriter& writer) { paintReport(report, &writer); });
}

// Sets the report's page on the device as a side effect, then counts the layout's pages without
// painting any.
int reportPageCount(const Report& report, QPagedPaintDevice* device) {
    applyReportPage(report, device);
    return int(layOut(report, device).pages.size());
}

}  // namespace vv::shared
