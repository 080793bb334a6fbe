// Lays a Report (report_document.h) out on pages and paints it onto any
// paged device: a PDF file, a printer, the print preview's printer (the
// preview itself is in report_preview.h). Needs QtGui only.
//
//   renderReportToPdf(report, folder + "/calls.pdf");
//   QPrinter printer; paintReport(report, &printer);
//
// There is no RTF output, so there is no device-specific layout to adjust.
#pragma once

#include <functional>

#include <QString>

#include "shared/report_document.h"

class QPagedPaintDevice;
class QPdfWriter;

namespace vv::shared {

// Sets the report's paper, orientation and margins on the device.
void applyReportPage(const Report& report, QPagedPaintDevice* device);

// Paints every page on the device's page as it is set up. The rows are read
// once per call. Throws std::runtime_error when the device cannot be
// painted on.
void paintReportOnPage(const Report& report, QPagedPaintDevice* device);

// applyReportPage, then paintReportOnPage.
void paintReport(const Report& report, QPagedPaintDevice* device);

// Writes the report to a PDF file (replacing one there). Throws
// std::runtime_error naming the file when it cannot be written.
void renderReportToPdf(const Report& report, const QString& file);

// A PDF file (replacing one there) painted by `paint`; throws as above.
void writePdfFile(const QString& file, const QString& title, const std::function<void(QPdfWriter&)>& paint);

// The number of pages the report takes on the report's paper (set on the device).
int reportPageCount(const Report& report, QPagedPaintDevice* device);

}  // namespace vv::shared
