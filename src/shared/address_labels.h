// Address labels of a list of calls or traces: one label per distinct
// contact (name, title, account, address), three across and ten down on
// letter or A4 paper, to a printer or a PDF file (the print preview is in
// address_labels_preview.h). Needs QtGui only.
#pragma once

#include <string>
#include <vector>

#include <QPageSize>
#include <QString>

#include "db/table.h"

class QPagedPaintDevice;
class QPainter;

namespace vv::shared {

struct AddressLabel {
    std::vector<std::string> lines;  // non-empty lines, top to bottom
};

// The labels of the records `list` shows, in its order and with its filter;
// a contact (file code, first and last name) gets one label however many of
// its records the list holds. Records with neither a name nor an account
// give none. The table is left on a record of its own.
std::vector<AddressLabel> collectLabels(db::Table& list);

// A sheet of 3 x 10 labels.
struct LabelSheet {
    QPageSize::PageSizeId paper = QPageSize::Letter;
    static constexpr int kColumns = 3;
    static constexpr int kRows = 10;
    static constexpr int kPerPage = kColumns * kRows;
    // Where label `index` (0 the first on the page) lies, in millimetres
    // from the page's top left corner.
    struct Box {
        double left, top, width, height;
    };
    Box box(int index) const;
};

// Paints the labels on the device, a new page after each 30.
// Throws std::runtime_error when the device cannot be painted on.
void paintLabels(const std::vector<AddressLabel>& labels, const LabelSheet& sheet, QPagedPaintDevice* device);
void renderLabelsToPdf(const std::vector<AddressLabel>& labels, const LabelSheet& sheet, const QString& file);
// The pages alone, with a painter already begun on the device, whose page
// is left as it is set up.
void paintLabelPages(QPainter& painter, const std::vector<AddressLabel>& labels, const LabelSheet& sheet,
                     QPagedPaintDevice* device);

}  // namespace vv::shared
