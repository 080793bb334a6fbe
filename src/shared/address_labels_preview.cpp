/*
 * Sets up a high-resolution printer for the sheet's paper with zero margins, then shows the labels
 * in the shared report preview, whose callback paints the pages again each time the preview asks.
 */
#include "shared/address_labels_preview.h"

#include <memory>

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "shared/report_preview.h"

namespace vv::shared {

void previewLabels(const std::vector<AddressLabel>& labels, const LabelSheet& sheet, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Labels"));
    printer.setPageSize(QPageSize(sheet.paper));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    std::unique_ptr<QPrintPreviewDialog> dialog(makeReportPreview(
        &printer,
        [labels, sheet](QPrinter* p) {
            QPainter painter;
            // paintLabelPages needs a painter that has already begun, so a device that cannot be
            // begun on gets nothing painted.
            if (painter.begin(p)) paintLabelPages(painter, labels, sheet, p);
        },
        parent));
    dialog->exec();
}

}  // namespace vv::shared
