/*
 * Lays a Report out into pages of positioned ops in a single pass over its rows. Layouter lays the
 * page header and footer once, then for each row closes the groups whose field changed (printing
 * their footers), lays the new group headers and the detail band, and places the bands at a cursor
 * that moves down the page body. place opens a new page, which repeats the header and footer ops,
 * when a band does not fit, and splits only a band taller than the body. Running sums are kept per
 * level, [0] for the whole report and [i + 1] for group i, and a group's sums are cleared once its
 * footer prints.
 */
#include "shared/report_layout.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextLayout>
#include <QTextOption>

#include "shared/report_number_format.h"

namespace vv::shared {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kEpsilon = 1e-6;
// Shrinking goes in 0.5-point steps while the size is above this, so a size off that grid can end
// just under it: 7.3 goes down to 4.8.
constexpr double kSmallestShrunkPoints = 5.0;  // a text shrunk to fit its box

// A band laid out for one row: ops relative to the band's top.
struct LaidBand {
    // In mm: the designed height plus memo growth, raised to the bottom of the lowest op.
    double height = 0;
    std::vector<ReportOp> ops;
};

// Only trailing whitespace goes: "  ab \n" becomes "  ab".
QString trimmedRight(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    return text.left(end);
}

// Stored numbers may carry thousands separators or a currency sign; anything
// else that is not a number counts as nothing.
double numberOf(const QString& text) {
    QString plain = text.trimmed();
    plain.remove(u',');
    plain.remove(u'$');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? value : 0.0;
}

class Layouter {
public:
    Layouter(const Report& report, QPaintDevice* device, QSizeF body)
        : report_(report),
          device_(device),
          body_(body),
          mmPerPxX_(kMmPerInch / device->logicalDpiX()),
          mmPerPxY_(kMmPerInch / device->logicalDpiY()) {}

    ReportPages run() {
        // Laid once with no row and no sums, so Field items in them print nothing and Sum items
        // show a total of 0.
        header_ = layBand(report_.pageHeader, nullptr, nullptr);
        footer_ = layBand(report_.pageFooter, nullptr, nullptr);
        bodyTop_ = header_.height;
        bodyBottom_ = body_.height() - footer_.height;
        // A body under 1 mm between header and footer is refused with an error rather than laid
        // out.
        if (bodyBottom_ - bodyTop_ < 1.0)
            throw std::runtime_error("The page header and footer of the report \"" + report_.title.toStdString() +
                                     "\" leave no room on the page for its rows.");
        collectSumFields();
        sums_.assign(report_.groups.size() + 1, {});
        // The first page opens before any row, so a report with no rows still gets one page with
        // its header, footer and summary.
        newPage();

        if (report_.rows) report_.rows([this](const ReportRow& row) { addRow(row); });
        // After the last row every group is closed, innermost footer first.
        if (previous_) closeGroupsFrom(0);
        // The summary sees the last row, if any, and the report-wide sums.
        place(layBand(report_.summary, previous_ ? &*previous_ : nullptr, &sums_[0]));
        return std::move(out_);
    }

private:
    void addRow(const ReportRow& row) {
        // groups.size() means no group changed, so only the detail band is laid.
        std::size_t changed = report_.groups.size();
        if (previous_) {
            for (std::size_t i = 0; i < report_.groups.size(); ++i) {
                const QString& field = report_.groups[i].field;
                // A field missing from both rows reads as an empty text on both sides and counts
                // as unchanged.
                if (row.value(field) != previous_->value(field)) {
                    changed = i;
                    break;
                }
            }
            // A change at an outer level closes every group inside it too: with groups A and B, a
            // new A prints B's footer, then A's.
            closeGroupsFrom(changed);
        } else {
            // The first row opens every group, so all group headers print before it.
            changed = 0;
        }
        std::vector<LaidBand> bands;
        for (std::size_t i = changed; i < report_.groups.size(); ++i)
            bands.push_back(layBand(report_.groups[i].header, &row, nullptr));
        // The row is added before the detail is laid, so a Sum in the detail is a running total
        // that includes this row.
        for (const QString& field : sumFields_) {
            const double value = numberOf(row.value(field));
            for (auto& level : sums_) level[field] += value;
        }
        bands.push_back(layBand(report_.detail, &row, &sums_[0]));
        // A group's heading does not stay alone at the foot of a page.
        double together = 0;
        for (const LaidBand& band : bands) together += band.height;
        // A new page only when headers come with the detail, together they overflow the room left,
        // they would fit on an empty body, and the page already holds something. With 10 mm left,
        // a 6 mm header and an 8 mm detail make 14 mm and move together.
        if (bands.size() > 1 && together > room() + kEpsilon && together <= bodyBottom_ - bodyTop_ + kEpsilon &&
            cursor_ > bodyTop_ + kEpsilon)
            newPage();
        for (LaidBand& band : bands) place(std::move(band));
        previous_ = row;
    }

    // Prints the footers of the groups from `level` inward, innermost first.
    void closeGroupsFrom(std::size_t level) {
        // sums_[i] belongs to group i - 1, hence the offset.
        for (std::size_t i = report_.groups.size(); i > level; --i) {
            place(layBand(report_.groups[i - 1].footer, &*previous_, &sums_[i]));
            sums_[i].clear();
        }
    }

    // Only fields of Sum items in the detail, the summary and group footers are summed; those
    // bands are the only ones laid with sums.
    void collectSumFields() {
        auto collect = [this](const ReportBand& band) {
            for (const ReportItem& item : band.items)
                if (item.kind == ReportItem::Kind::Sum) sumFields_.insert(item.field);
        };
        collect(report_.detail);
        collect(report_.summary);
        for (const ReportGroup& group : report_.groups) collect(group.footer);
    }

    QFont fontOf(const ReportFont& f) const {
        QFont font(f.family.isEmpty() ? report_.fontFamily : f.family);
        font.setPointSizeF(f.pointSize);
        font.setBold(f.bold);
        font.setUnderline(f.underline);
        return font;
    }

    QString valueOf(const ReportItem& item, const ReportRow* row, const QHash<QString, double>* sums) const {
        switch (item.kind) {
            case ReportItem::Kind::Text: return item.text;
            // Without a row (page header and footer) a Field is empty.
            case ReportItem::Kind::Field: return row ? trimmedRight(row->value(item.field)) : QString();
            case ReportItem::Kind::Sum: {
                const double total = sums ? sums->value(item.field) : 0.0;
                return item.format ? item.format(total) : formatReportNumber(total, u"0.##");
            }
            case ReportItem::Kind::Line:
            case ReportItem::Kind::Drawing: break;
        }
        return {};
    }

    // The memo's lines, broken at words to its width; a word wider than the
    // memo is broken too rather than run into the next column.
    std::vector<ReportOp> wrapLines(const ReportItem& item, const QString& value, const QFont& font) const {
        QString text = value;
        // Both "\r\n" and a lone '\r' become '\n', then a line separator, so QTextLayout breaks
        // there within one paragraph.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        text = trimmedRight(text);
        text.replace(u'\n', QChar::LineSeparator);
        std::vector<ReportOp> lines;
        // An empty memo has no lines, so it adds no growth.
        if (text.isEmpty()) return lines;

        QTextLayout layout(text, font, device_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The memo width in mm as device pixels: 108.5 mm at 1200 dpi is about 5126 px.
            line.setLineWidth(item.width / mmPerPxX_);
            line.setPosition(QPointF(0, y));
            ReportOp op;
            // A forced break leaves its line separator at the end of the line's text, so it is
            // removed here.
            op.text = trimmedRight(text.mid(line.textStart(), line.textLength()));
            op.text.remove(QChar::LineSeparator);
            op.font = font;
            op.x = item.left;
            // y stacks in pixels and each line is converted to mm, relative to the memo's top;
            // layBand adds the item's top.
            op.y = y * mmPerPxY_;
            op.width = item.width;
            op.height = line.height() * mmPerPxY_;
            op.align = item.align;
            lines.push_back(op);
            y += line.height();
        }
        layout.endLayout();
        return lines;
    }

    LaidBand layBand(const ReportBand& band, const ReportRow* row, const QHash<QString, double>* sums) const {
        LaidBand laid;
        // A hidden band has height 0 and no ops, which place skips.
        if (!band.visible) return laid;

        // Memos first: how far they grow decides where the shifting items go.
        double growth = 0;
        std::vector<std::vector<ReportOp>> memos;
        for (const ReportItem& item : band.items) {
            // This filter matches the memo branch below, so memos[memo] there is taken in the same
            // order.
            if (!item.visible || !item.wrap || item.kind == ReportItem::Kind::Line ||
                item.kind == ReportItem::Kind::Drawing)
                continue;
            memos.push_back(wrapLines(item, valueOf(item, row, sums), fontOf(item.font)));
            const double textHeight = memos.back().empty() ? 0.0 : memos.back().back().y + memos.back().back().height;
            // The band grows by its most overshooting memo: a 5.0 mm memo with three 3.5 mm lines
            // overshoots by 5.5, so a 22.5 mm band becomes 28.0. A memo shorter than its least
            // height adds nothing.
            growth = std::max(growth, textHeight - item.height);
        }
        laid.height = band.height + growth;

        std::size_t memo = 0;
        for (const ReportItem& item : band.items) {
            if (!item.visible) continue;
            // A shifting line at 20.3 mm moves to 25.8 mm with 5.5 mm of growth.
            const double top = item.top + (item.shiftWithGrowth ? growth : 0.0);
            if (item.kind == ReportItem::Kind::Line) {
                ReportOp op;
                op.kind = ReportOp::Kind::Line;
                op.x = item.left;
                op.y = top;
                op.width = item.width;
                op.weight = item.lineWeight;
                laid.ops.push_back(op);
            } else if (item.kind == ReportItem::Kind::Drawing) {
                ReportOp op;
                op.kind = ReportOp::Kind::Drawing;
                op.x = item.left;
                op.y = top;
                op.width = item.width;
                op.height = item.height;
                op.draw = item.draw;
                laid.ops.push_back(op);
            } else if (item.wrap) {
                for (ReportOp op : memos[memo]) {
                    op.y += top;
                    laid.ops.push_back(op);
                }
                ++memo;
            } else {
                ReportOp op;
                op.text = valueOf(item, row, sums);
                op.text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                op.text.replace(u'\n', u' ');
                // An empty value gives no op, and so adds nothing to the band's height.
                if (op.text.isEmpty()) continue;
                op.font = fontOf(item.font);
                if (item.shrinkToFit && item.width > 0) {
                    // Smaller type rather than a cut name, down to what still reads.
                    while (op.font.pointSizeF() > kSmallestShrunkPoints &&
                           QFontMetricsF(op.font, device_).horizontalAdvance(op.text) * mmPerPxX_ > item.width)
                        op.font.setPointSizeF(op.font.pointSizeF() - 0.5);
                }
                op.x = item.left;
                op.y = top;
                op.width = item.width;
                // Measured with the font as finally shrunk.
                op.height = QFontMetricsF(op.font, device_).height() * mmPerPxY_;
                op.align = item.align;
                laid.ops.push_back(op);
            }
        }
        // An op reaching below the designed height stretches the band; lines have height 0.
        for (const ReportOp& op : laid.ops) laid.height = std::max(laid.height, op.y + op.height);
        return laid;
    }

    double room() const { return bodyBottom_ - cursor_; }

    // Every page gets the header at the top and the footer at bodyBottom_ before any band is
    // placed on it.
    void newPage() {
        out_.pages.emplace_back();
        addOps(header_.ops, 0);
        addOps(footer_.ops, bodyBottom_);
        cursor_ = bodyTop_;
    }

    void addOps(const std::vector<ReportOp>& ops, double top) {
        for (ReportOp op : ops) {
            op.y += top;
            out_.pages.back().ops.push_back(std::move(op));
        }
    }

    // The lowest place at most `limit` down the band where no text line is
    // cut in two; 0 when there is none.
    static double findCut(const LaidBand& band, double limit) {
        std::vector<double> candidates{limit};
        for (const ReportOp& op : band.ops) {
            candidates.push_back(op.y);
            candidates.push_back(op.y + op.height);
        }
        double best = 0;
        for (double c : candidates) {
            if (c <= best || c > limit + kEpsilon) continue;
            const bool cutsAnOp = std::any_of(band.ops.begin(), band.ops.end(), [c](const ReportOp& op) {
                return op.y < c - kEpsilon && op.y + op.height > c + kEpsilon;
            });
            if (!cutsAnOp) best = c;
        }
        return best;
    }

    // A band goes whole onto this page or the next; only a band taller than
    // a whole page is split, between its text lines.
    void place(LaidBand band) {
        // A band with no ops and no height takes no room.
        if (band.ops.empty() && band.height <= 0) return;
        if (band.height > room() + kEpsilon) {
            // A band that fits an empty body moves whole to a new page.
            if (band.height <= bodyBottom_ - bodyTop_ + kEpsilon) {
                newPage();
            } else {
                while (band.height > room() + kEpsilon) {
                    double cut = findCut(band, room());
                    // No clean cut: on a page that already holds something, retry on a fresh page;
                    // on a fresh page, cut at the room left so the loop still advances.
                    if (cut <= 0) {
                        if (cursor_ > bodyTop_ + kEpsilon) {
                            newPage();
                            continue;
                        }
                        cut = room();  // one line taller than a page: it overflows, but the rest goes on
                    }
                    LaidBand rest;
                    rest.height = band.height - cut;
                    std::vector<ReportOp> here;
                    for (ReportOp& op : band.ops) {
                        // Ops starting above the cut stay on this page; one straddling a forced
                        // cut stays whole and runs past the body.
                        if (op.y < cut - kEpsilon) {
                            here.push_back(std::move(op));
                        } else {
                            op.y -= cut;
                            rest.ops.push_back(std::move(op));
                        }
                    }
                    addOps(here, cursor_);
                    newPage();
                    band = std::move(rest);
                }
            }
        }
        addOps(band.ops, cursor_);
        cursor_ += band.height;
    }

    const Report& report_;
    QPaintDevice* device_;
    QSizeF body_;
    double mmPerPxX_;
    double mmPerPxY_;
    LaidBand header_;
    LaidBand footer_;
    double bodyTop_ = 0;
    double bodyBottom_ = 0;
    double cursor_ = 0;
    std::set<QString> sumFields_;
    std::vector<QHash<QString, double>> sums_;  // [0] the whole report, [i + 1] group i
    // Empty until the first row; footers and the summary take their Field values from it.
    std::optional<ReportRow> previous_;
    ReportPages out_;
};

}  // namespace

ReportPages layoutReport(const Report& report, QPaintDevice* metrics, QSizeF body) {
    // Each call builds a fresh Layouter, so laying the same report again starts from scratch.
    return Layouter(report, metrics, body).run();
}

}  // namespace vv::shared
