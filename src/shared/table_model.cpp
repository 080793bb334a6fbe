/*
 * Presents a database table as a Qt table model without loading it whole: rows are read on demand
 * in pages of kPageRows through the TableCursor, and at most kMaxPages pages are cached, the least
 * recently used page being dropped first. When row r is record r+1, a row is reached by one go;
 * otherwise positionAt walks from the nearest end or anchor, an anchor being a row at a page start
 * whose record number is remembered. reload clears the row count, cache and anchors together. Page
 * reads and rowOfCurrent put the cursor back on its record afterwards.
 */
#include "shared/table_model.h"

#include <algorithm>
#include <limits>

#include "db/error.h"

namespace vv::shared {

namespace {

// Puts the table back on the record it stood on before a walk.
class RestorePosition {
public:
    explicit RestorePosition(TableCursor& cursor) : cursor_(cursor), recno_(cursor.recno()) {}
    ~RestorePosition() {
        // Record 0 stands for no current record, and a cursor that did not move needs no go.
        if (recno_ == 0 || cursor_.recno() == recno_) return;
        try {
            cursor_.go(recno_);
        } catch (const db::Error&) {
            // The record went away under us (the file shrank): the next reload shows it.
        }
    }
    RestorePosition(const RestorePosition&) = delete;
    RestorePosition& operator=(const RestorePosition&) = delete;

private:
    TableCursor& cursor_;
    uint32_t recno_;
};

}  // namespace

TableModel::TableModel(db::Table& table, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), cursor_(table), columns_(std::move(columns)) {
    // Columns are resolved first, so a misspelled field throws from the constructor before any row
    // is counted.
    resolveColumns();
    reload();
}

// Cached rows carry the old styler's colours, so the cache is dropped inside a model reset.
void TableModel::setRowStyler(RowStyler styler) {
    beginResetModel();
    styler_ = std::move(styler);
    pages_.clear();
    endResetModel();
}

void TableModel::resolveColumns() {
    fieldIndexes_.clear();
    for (const GridColumn& c : columns_) {
        // A column without a field keeps -1 and always shows blank text.
        if (c.field.empty()) {
            fieldIndexes_.push_back(-1);
            continue;
        }
        const int index = cursor_.table().fieldIndex(c.field);
        if (index < 0) cursor_.table().field(c.field);  // throws FieldNotFound naming the table
        fieldIndexes_.push_back(index);
    }
}

void TableModel::reload() {
    beginResetModel();
    pages_.clear();
    anchors_.clear();
    anchorRows_.clear();
    const uint32_t visible = cursor_.visibleCount();
    // Qt models count rows in int, so a larger record count is capped.
    rows_ = static_cast<int>(std::min<uint32_t>(visible, std::numeric_limits<int>::max()));
    // Example: 1000 records in record order with none hidden makes row 0 record 1 and row 999
    // record 1000, with no walking needed.
    identity_ = cursor_.recordOrder() && visible == cursor_.physicalCount();
    endResetModel();
}

// Pages are read and rows selected only while the table is browsing; in any other state the cursor
// is left alone.
bool TableModel::canMove() const { return cursor_.table().state() == db::Table::State::Browse; }

// Only page-start rows are kept, in both maps: row to record for positionAt, and record to row for
// rowOfCurrent.
void TableModel::noteAnchor(int row, uint32_t recno) {
    if (row % kPageRows != 0 || recno == 0) return;
    anchors_[row] = recno;
    anchorRows_[recno] = row;
}

// Leaves the cursor on the target row's record; false when the table runs out of records first.
bool TableModel::positionAt(int target) {
    if (identity_) {
        cursor_.go(static_cast<uint32_t>(target) + 1);
        return true;
    }
    // Start from whichever is nearest: an anchor below or above, or an end.
    int from = 0;
    uint32_t fromRecno = 0;  // 0: the first or last record
    int distance = target;
    // Example: with 1000 rows and target 900, the top is 900 steps away and the bottom 99, so the
    // walk starts at the last record.
    if (rows_ - 1 - target < distance) {
        from = rows_ - 1;
        distance = rows_ - 1 - target;
    }
    auto above = anchors_.lower_bound(target);
    if (above != anchors_.end() && above->first - target < distance) {
        from = above->first;
        fromRecno = above->second;
        distance = above->first - target;
    }
    // The anchor just below the target is tried last and wins only when it is strictly nearer.
    if (above != anchors_.begin()) {
        auto below = std::prev(above);
        if (target - below->first < distance) {
            from = below->first;
            fromRecno = below->second;
        }
    }
    // A fromRecno of 0 means an end: the first record when from is 0, otherwise the last.
    if (fromRecno != 0) {
        cursor_.go(fromRecno);
    } else if (from == 0) {
        if (!cursor_.first()) return false;
    } else if (!cursor_.last()) {
        return false;
    }
    noteAnchor(from, cursor_.recno());
    // Only one of the two loops runs, by direction; each page boundary crossed leaves an anchor
    // for later walks.
    for (int r = from; r < target;) {
        if (!cursor_.next()) return false;
        noteAnchor(++r, cursor_.recno());
    }
    for (int r = from; r > target;) {
        if (!cursor_.prior()) return false;
        noteAnchor(--r, cursor_.recno());
    }
    return true;
}

// The styler sees the table standing on the same record as the texts.
TableModel::Row TableModel::readRow() {
    const db::Table& table = cursor_.table();
    Row row;
    row.recno = table.recno();
    row.texts.reserve(fieldIndexes_.size());
    for (int index : fieldIndexes_) {
        QString text = index < 0 ? QString() : QString::fromStdString(table.getText(index));
        // A grid row is one line: the notes of a memo run on.
        if (text.contains(QLatin1Char('\n')))
            text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        row.texts.push_back(std::move(text));
    }
    if (styler_) row.style = styler_(table);
    return row;
}

TableModel::Page TableModel::readPage(int pageNumber) {
    Page page;
    const int start = pageNumber * kPageRows;
    const int end = std::min(start + kPageRows, rows_);
    RestorePosition restore(cursor_);
    // A failed positioning gives an empty page, which row() turns into blank rows.
    if (!positionAt(start)) return page;
    for (int r = start; r < end; ++r) {
        if (r > start) {
            if (!cursor_.next()) break;  // fewer records than counted: another user deleted some
            noteAnchor(r, cursor_.recno());
        }
        page.rows.push_back(readRow());
    }
    return page;
}

// A page comes back null while the table is not browsing or after a database error; nothing is
// cached then, so the next call tries again.
const TableModel::Page* TableModel::page(int pageNumber) {
    if (auto it = pages_.find(pageNumber); it != pages_.end()) {
        it->second.lastUse = ++useClock_;
        return &it->second;
    }
    if (!canMove()) return nullptr;
    Page fresh;
    try {
        fresh = readPage(pageNumber);
    } catch (const db::Error&) {
        // A row the view paints must not end the program; the rows stay blank.
        return nullptr;
    }
    if (pages_.size() >= kMaxPages) dropOldestPage();
    fresh.lastUse = ++useClock_;
    return &pages_.emplace(pageNumber, std::move(fresh)).first->second;
}

// Drops the page whose lastUse is smallest, the one touched longest ago.
void TableModel::dropOldestPage() {
    auto oldest = std::min_element(pages_.begin(), pages_.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    if (oldest != pages_.end()) pages_.erase(oldest);
}

const TableModel::Row* TableModel::row(int r) {
    if (r < 0 || r >= rows_) return nullptr;
    const Page* p = page(r / kPageRows);
    if (!p) return nullptr;
    // Example: if kPageRows were 50, row 123 would be offset 23 on page 2.
    const std::size_t offset = static_cast<std::size_t>(r % kPageRows);
    // A page cut short by deleted records has no entry for its later offsets.
    return offset < p->rows.size() ? &p->rows[offset] : nullptr;
}

// 0 means the row is out of range or could not be read.
uint32_t TableModel::recnoAt(int r) {
    const Row* found = row(r);
    return found ? found->recno : 0;
}

// Unlike a page read, this leaves the table on the row's record.
bool TableModel::goToRow(int r) {
    if (!canMove()) return false;
    const uint32_t recno = recnoAt(r);
    if (recno == 0) return false;
    if (cursor_.recno() != recno) cursor_.go(recno);
    return true;
}

// The row is looked for cheaply first (identity, cached pages, anchors), and only then by walking
// backwards.
int TableModel::rowOfCurrent() {
    const uint32_t recno = cursor_.recno();
    if (recno == 0 || rows_ == 0) return -1;
    // Example: under identity, record 7 is row 6, and a record beyond the row count gives -1.
    if (identity_) return recno <= static_cast<uint32_t>(rows_) ? static_cast<int>(recno) - 1 : -1;
    for (const auto& [number, p] : pages_)
        for (std::size_t i = 0; i < p.rows.size(); ++i)
            if (p.rows[i].recno == recno) return number * kPageRows + static_cast<int>(i);
    if (auto it = anchorRows_.find(recno); it != anchorRows_.end()) return it->second;
    if (!canMove()) return -1;

    // Walk back until an anchor or the first record tells the row.
    RestorePosition restore(cursor_);
    // Holds the current record and every record stepped over, nearest first.
    std::vector<uint32_t> passed{recno};
    int result = -1;
    try {
        for (;;) {
            if (!cursor_.prior()) {
                // The last record passed is the first record, row 0. Example: passed holding the
                // current record and two more puts the current one at row 2.
                result = static_cast<int>(passed.size()) - 1;
                break;
            }
            if (auto it = anchorRows_.find(cursor_.recno()); it != anchorRows_.end()) {
                // Example: an anchor at row 100 reached after passing two records puts the current
                // record at row 102.
                result = it->second + static_cast<int>(passed.size());
                break;
            }
            passed.push_back(cursor_.recno());
        }
    } catch (const db::Error&) {
        return -1;
    }
    // A row beyond the counted rows means the count is stale, so nothing is stored.
    if (result >= rows_) return -1;
    // Every passed record is offered with its row, but noteAnchor keeps only those on page starts.
    for (std::size_t i = 0; i < passed.size(); ++i) noteAnchor(result - static_cast<int>(i), passed[i]);
    return result;
}

int TableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Columns without a field are never numeric.
bool TableModel::numericColumn(int column) const {
    if (column < 0 || column >= static_cast<int>(fieldIndexes_.size())) return false;
    const int field = fieldIndexes_[static_cast<std::size_t>(column)];
    if (field < 0) return false;
    using T = db::FieldType;
    const T type = cursor_.table().fields()[static_cast<std::size_t>(field)].type;
    return type == T::Numeric || type == T::Float || type == T::Integer || type == T::Double || type == T::Currency;
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Numbers line up on the right, as in their column's caption.
    if (role == Qt::TextAlignmentRole)
        return numericColumn(index.column()) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole && role != Qt::BackgroundRole &&
        role != Qt::ToolTipRole && role != Qt::AccessibleDescriptionRole)
        return {};
    // Reading a page is a cache fill, not a change the view could see.
    const Row* r = const_cast<TableModel*>(this)->row(index.row());
    if (!r) return {};
    switch (role) {
        case Qt::DisplayRole: return r->texts.at(static_cast<std::size_t>(index.column()));
        case Qt::ForegroundRole: return r->style.text.isValid() ? QVariant(r->style.text) : QVariant();
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole: return r->style.note.isEmpty() ? QVariant() : QVariant(r->style.note);
        // Only BackgroundRole reaches here, as the other roles were filtered out above.
        default: return r->style.background.isValid() ? QVariant(r->style.background) : QVariant();
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal && numericColumn(section))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    // Row headers are blank rather than numbered.
    if (orientation == Qt::Vertical) return QString();
    if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
    return columns_[static_cast<std::size_t>(section)].title;
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace vv::shared
