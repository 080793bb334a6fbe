/*
 * Places a details page's widgets on one grid built on the page. The left rows use columns 0 to 2
 * and the side rows use 3 and 4, each with its own row counter, so both columns fill from the top
 * side by side.
 */
#include "shared/form_rows.h"

#include <QGridLayout>
#include <QLabel>

namespace vv::shared {

FormRows::FormRows(QWidget* page) : page_(page), grid_(new QGridLayout(page)) {}

QLabel* FormRows::caption(const QString& text, int row, int column) {
    auto* label = new QLabel(text, page_);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_->addWidget(label, row, column);
    return label;
}

void FormRows::addLine(const QString& text, QWidget* editor, QWidget* beside) {
    if (!text.isEmpty()) caption(text, row_, 0);
    grid_->addWidget(editor, row_, 1);
    if (beside) grid_->addWidget(beside, row_, 2);
    ++row_;
}

void FormRows::addWide(QWidget* widget) { grid_->addWidget(widget, row_++, 0, 1, 3); }

QLabel* FormRows::addSideLine(const QString& text, QWidget* editor) {
    QLabel* label = caption(text, sideRow_, 3);
    grid_->addWidget(editor, sideRow_++, 4);
    return label;
}

// The stretch goes to the row after the last left-hand row, which pushes the rows up.
void FormRows::finish() { grid_->setRowStretch(row_, 1); }

}  // namespace vv::shared
