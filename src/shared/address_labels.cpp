/*
 * Turns a list table into address labels and paints them onto label sheets measured in
 * millimetres. collectLabels reads each record, skips people without a name and repeated ones, and
 * keeps only non-empty lines. LabelSheet::box places a label by its index on the page. paintLabels
 * sets up the page and hands the drawing to paintLabelPages, which starts a new page every
 * kPerPage labels. renderLabelsToPdf does the same into a PDF through writePdfFile.
 */
#include "shared/address_labels.h"

#include <set>
#include <stdexcept>

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include "shared/report_renderer.h"

namespace vv::shared {
namespace {

// A field the table lacks gives an empty string; otherwise the text is trimmed of spaces at both
// ends.
std::string field(const db::Table& t, const char* name) {
    if (!t.hasField(name)) return {};
    std::string text = t.getText(name);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const auto start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// Empty parts are skipped, so no doubled or dangling separator appears, e.g. an empty salutation
// with Ann and Lee gives "Ann Lee".
std::string joined(std::initializer_list<std::string> parts, const char* separator) {
    std::string out;
    for (const std::string& p : parts)
        if (!p.empty()) out += (out.empty() ? "" : separator) + p;
    return out;
}

// Only ASCII letters are uppercased; other bytes pass unchanged.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return s;
}

// Sheets as the label makers cut them (3 x 10): letter like Avery 5160,
// A4 in 70 x 29.7 mm labels edge to edge.
struct Geometry {
    double left, top, width, height, gap;
};
constexpr Geometry kLetter{4.8, 12.7, 66.7, 25.4, 3.2};
constexpr Geometry kA4{0, 0, 70, 29.7, 0};

}  // namespace

std::vector<AddressLabel> collectLabels(db::Table& list) {
    std::vector<AddressLabel> labels;
    std::set<std::string> seen;
    // The loop also stops on a record number of 0, not only at eof.
    for (list.first(); !list.eof() && list.recno() != 0; list.next()) {
        const std::string first = field(list, "C_FIRST"), last = field(list, "C_LAST");
        const std::string account = field(list, "ACCT_NAME");
        if (first.empty() && last.empty() && account.empty()) continue;
        // The key joins file code, first name and last name with a unit separator and uppercases
        // them, so the same person on one account gets one label whatever the letter case.
        if (!seen.insert(upper(field(list, "FILE_CODE") + "\x1f" + first + "\x1f" + last)).second) continue;
        AddressLabel label;
        // The lines are name, title, account, two address lines, and city, state and zip; empty
        // lines are dropped, so a label can be shorter.
        for (std::string line :
             {joined({field(list, "C_SAL"), first, last}, " "), field(list, "C_TITLE"), account, field(list, "ADDR1"),
              field(list, "ADDR2"),
              joined({joined({field(list, "CITY"), field(list, "STATE")}, ", "), field(list, "ZIP")}, " ")})
            if (!line.empty()) label.lines.push_back(std::move(line));
        labels.push_back(std::move(label));
    }
    return labels;
}

LabelSheet::Box LabelSheet::box(int index) const {
    const Geometry& g = paper == QPageSize::A4 ? kA4 : kLetter;
    // With three columns on letter paper, index 4 is column 1, row 1: left 4.8 + 69.9 = 74.7 mm,
    // top 12.7 + 25.4 = 38.1 mm.
    const int column = index % kColumns, row = index / kColumns;
    return {g.left + column * (g.width + g.gap), g.top + row * g.height, g.width, g.height};
}

void paintLabels(const std::vector<AddressLabel>& labels, const LabelSheet& sheet, QPagedPaintDevice* device) {
    device->setPageSize(QPageSize(sheet.paper));
    device->setPageOrientation(QPageLayout::Portrait);
    // Zero margins make the millimetre boxes count from the paper's edge.
    device->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(device)) throw std::runtime_error("The labels cannot be printed on this device");
    paintLabelPages(painter, labels, sheet, device);
    painter.end();
}

void renderLabelsToPdf(const std::vector<AddressLabel>& labels, const LabelSheet& sheet, const QString& file) {
    writePdfFile(file, QStringLiteral("Labels"), [&](QPdfWriter& writer) { paintLabels(labels, sheet, &writer); });
}

void paintLabelPages(QPainter& painter, const std::vector<AddressLabel>& labels, const LabelSheet& sheet,
                     QPagedPaintDevice* device) {
    // Millimetres become device dots, e.g. 300 dpi gives about 11.81 dots per mm.
    const double dotsPerMm = device->logicalDpiX() / 25.4;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    painter.setFont(font);
    const double lineMm = 3.6;  // six lines of 9-point text fit a 25.4 mm label
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int onPage = static_cast<int>(i % LabelSheet::kPerPage);
        if (i > 0 && onPage == 0) device->newPage();
        const LabelSheet::Box b = sheet.box(onPage);
        const double inset = 3;
        // (25.4 - 2.4) / 3.6 gives 6 lines on letter and (29.7 - 2.4) / 3.6 gives 7 on A4; lines
        // beyond that are not drawn.
        const int fit = static_cast<int>((b.height - 2.4) / lineMm);
        for (std::size_t n = 0; n < labels[i].lines.size() && static_cast<int>(n) < fit; ++n) {
            const QRectF line((b.left + inset) * dotsPerMm, (b.top + 1.2 + lineMm * static_cast<double>(n)) * dotsPerMm,
                              (b.width - 2 * inset) * dotsPerMm, lineMm * dotsPerMm);
            // Each line is cut with an ellipsis to the label's width less 3 mm on each side.
            const QString text = painter.fontMetrics().elidedText(QString::fromStdString(labels[i].lines[n]),
                                                                  Qt::ElideRight, int(line.width()));
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
}

}  // namespace vv::shared
