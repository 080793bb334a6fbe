// The preview of a window's report: a print preview that fills the screen
// (maximised when it is created) with its pages zoomed to the page width.
// The user prints (Ctrl+P) or saves as PDF (Ctrl+S) from there; every
// toolbar button takes the focus in turn. Needs widgets, unlike report_renderer.h.
//
//   previewReport(report, window);                  // the Print command
//   QPrinter p; applyReportPage(report, &p); makeReportPreview(&p, reportPainter(report), window);
#pragma once

#include <functional>

#include "shared/report_document.h"

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace vv::shared {

class UserInteraction;

// Paints the report's pages onto the printer it is given.
using ReportPainter = std::function<void(QPrinter*)>;

// The preview dialog, made but not shown; `printer` must outlive it. With
// `ask`, its toolbar offers Save as PDF, naming the file through it.
QPrintPreviewDialog* makeReportPreview(QPrinter* printer, const ReportPainter& paint, QWidget* parent = nullptr,
                                       UserInteraction* ask = nullptr);

// The painter the preview asks for. It holds a copy of the report (the row
// source's own captures must stay valid) and paints on the page the
// preview's printer has: set it up with applyReportPage before the preview
// is made, so a paper the user then picks in the preview is kept. An error
// while painting prints its message on the page.
ReportPainter reportPainter(const Report& report);

// Shows the report in the maximised print preview, modally. Reads the rows
// once before the preview opens: an error doing so is thrown from here.
void previewReport(const Report& report, QWidget* parent = nullptr, UserInteraction* ask = nullptr);

}  // namespace vv::shared
