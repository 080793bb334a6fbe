#include "shared/record_grid.h"

#include <algorithm>

#include <QHeaderView>

#include "shared/error_box.h"
#include "shared/grid_columns.h"

namespace vv::shared {

namespace {

constexpr int kLongTextChars = 28;

}  // namespace

RecordGrid::RecordGrid(db::Table& table, std::vector<GridColumn> columns, QWidget* parent)
    : QTableView(parent), model_(new TableModel(table, std::move(columns), this)) {
    setObjectName(QStringLiteral("dxDBGrid1"));
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);  // all changes go through the toolbar
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    // Arrows move within the list; Tab goes on to the window's next control.
    setTabKeyNavigation(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionsClickable(true);
    // The user may widen, narrow and rearrange the columns.
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(-1, Qt::DescendingOrder);
    const auto& cols = model_->columns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const db::FieldDef* field = cols[i].field.empty() ? nullptr : &table.field(cols[i].field);
        // Never narrower than the header needs for the caption and the sort mark.
        setColumnWidth(static_cast<int>(i), std::max(defaultColumnWidth(fontMetrics(), field, cols[i].title),
                                                     horizontalHeader()->sectionSizeHint(static_cast<int>(i))));
    }
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &RecordGrid::columnTitleClicked);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &RecordGrid::currentRowChanged);
    showCurrentRecord();
}

void RecordGrid::currentRowChanged(const QModelIndex& current) {
    if (syncing_ || !current.isValid()) return;
    bool moved = false;
    runGuarded(this, [&] { moved = model_->goToRow(current.row()); });
    if (moved) emit currentRecordChanged();
}

void RecordGrid::showCurrentRecord() {
    int row = model_->rowOfCurrent();
    // The table may stand on a record the list no longer shows (closed by
    // Complete, filtered out, deleted): the row highlighted in its place
    // becomes the current record, so every command acts on what is seen.
    if (model_->rowCount() > 0 && (row < 0 || model_->recnoAt(row) != table().recno())) {
        row = std::clamp(row, 0, model_->rowCount() - 1);
        bool moved = false;
        runGuarded(this, [&] { moved = model_->goToRow(row); });
        if (!moved) row = -1;
    }
    syncing_ = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
        const QModelIndex index = model_->index(row, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    syncing_ = false;
    emit currentRecordChanged();
}

void RecordGrid::reload() {
    model_->reload();
    showCurrentRecord();
}

bool RecordGrid::moveBy(int delta) {
    const int row = currentIndex().row() + delta;
    if (currentIndex().row() < 0 || row < 0 || row >= model_->rowCount()) return false;
    const QModelIndex index = model_->index(row, std::max(0, currentIndex().column()));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    return true;
}

void RecordGrid::fitColumnsToRows() {
    // A column as wide as what it shows on screen, never wider than its
    // field can hold nor narrower than its title: a long name field takes
    // room only where a long name is shown. Letters run wider than the
    // digits a field's width was measured in, hence the half more.
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (isColumnHidden(c)) continue;
        // A long text (a name, an address) shows its first 28 characters or
        // so; the details page, or the column widened, shows the rest.
        const int limit = std::min(3 * columnWidth(c) / 2, fontMetrics().averageCharWidth() * kLongTextChars);
        const int title = horizontalHeader()->sectionSizeHint(c);
        const int content = sizeHintForColumn(c);
        if (content <= 0) continue;  // no rows yet: the field's width stands
        setColumnWidth(c, std::clamp(content, std::min(title, limit), limit));
    }
}

bool RecordGrid::hasCurrentRow() {
    const QModelIndex current = currentIndex();
    return current.isValid() && table().recno() != 0 && model_->recnoAt(current.row()) == table().recno();
}

bool RecordGrid::atFirstRow() const { return currentIndex().row() <= 0; }

bool RecordGrid::atLastRow() const {
    return currentIndex().row() < 0 || currentIndex().row() >= model_->rowCount() - 1;
}

std::vector<uint32_t> RecordGrid::selectedRecnos() {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    if (rows.empty() && currentIndex().isValid()) rows.push_back(currentIndex().row());
    std::sort(rows.begin(), rows.end());
    std::vector<uint32_t> recnos;
    for (int row : rows)
        if (const uint32_t recno = model_->recnoAt(row)) recnos.push_back(recno);
    return recnos;
}

void RecordGrid::columnTitleClicked(int column) {
    runGuarded(this, [&] {
        if (column < 0 || column >= model_->columnCount()) return;
        const std::string& field = model_->columns()[static_cast<std::size_t>(column)].field;
        const std::optional<std::string> order = SortChoice::forColumn(table().tags(), field);
        if (!order) return;
        table().setIndexFieldNames(*order);
        sortMark_.markColumn(column);
        reload();
    });
    // The header flips its own indicator on every click; put back the one mark.
    showMark();
}

void RecordGrid::showMark() { horizontalHeader()->setSortIndicator(sortMark_.markedColumn(), Qt::DescendingOrder); }

}  // namespace vv::shared
