// The details pages' grid of captioned rows: a right-aligned caption, the
// editor, and an optional widget beside it (a description label, a link),
// one row after the other; a second column of captioned rows may stand to
// the right.
#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

namespace vv::shared {

class FormRows {
public:
    explicit FormRows(QWidget* page);

    // The next row: `caption` (none when empty), `editor`, `beside`.
    void addLine(const QString& caption, QWidget* editor, QWidget* beside = nullptr);
    // The next row, `widget` across every column.
    void addWide(QWidget* widget);
    // A row of the right-hand column (captions in column 3, editors in 4).
    QLabel* addSideLine(const QString& caption, QWidget* editor);
    // The rows below the last take the free height.
    void finish();

private:
    QLabel* caption(const QString& text, int row, int column);

    QWidget* page_;
    QGridLayout* grid_;
    int row_ = 0;
    int sideRow_ = 0;
};

}  // namespace vv::shared
