/*
 * Shows every field of a db::Table as one grid column and marks deleted records in red with the
 * note "deleted". Memo-like fields are read-only in the grid, so `editable_` holds one flag per
 * field, in the same order as the columns. setData moves to the row and posts a changed text in
 * one edit. If the edit fails, it is cancelled and the error goes to the error box over
 * `errorParent_`. A stored record queues recordStored rather than calling it at once.
 */
#include "app/browse_table_model.h"

#include <QWidget>

#include "db/table.h"
#include "shared/error_box.h"

namespace vv::app {

namespace {

// One column per field, in the table's field order, with the field's name as both the column's
// field and its header.
std::vector<shared::GridColumn> allFields(const db::Table& table) {
    std::vector<shared::GridColumn> columns;
    for (const db::FieldDef& f : table.fields()) columns.push_back({f.name, QString::fromStdString(f.name)});
    return columns;
}

}  // namespace

BrowseTableModel::BrowseTableModel(db::Table& table, QWidget* errorParent, QObject* parent)
    : shared::TableModel(table, allFields(table), parent), errorParent_(errorParent) {
    // A memo is edited in the memo box: its cell shows it on one line.
    for (const db::FieldDef& f : table.fields()) editable_.push_back(!f.isMemoLike());
    // Only deleted records get a style; every other row keeps a default RowStyle.
    setRowStyler([](const db::Table& t) {
        shared::RowStyle style;
        if (t.isDeleted()) {
            style.text = Qt::red;
            style.note = QStringLiteral("deleted");
        }
        return style;
    });
}

// An editor asks for EditRole and gets the same text the cell displays.
QVariant BrowseTableModel::data(const QModelIndex& index, int role) const {
    return shared::TableModel::data(index, role == Qt::EditRole ? Qt::DisplayRole : role);
}

// True only when the record was posted. A wrong role, an invalid index, a row that cannot be
// reached, unchanged text or an engine error all give false.
bool BrowseTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const std::string text = value.toString().toStdString();
    const std::string& field = columns().at(static_cast<std::size_t>(index.column())).field;
    bool stored = false;
    shared::runGuarded(
        errorParent_,
        [&] {
            if (!goToRow(index.row())) return;
            db::Table& t = table();
            // Unchanged text opens no edit, so nothing is posted.
            if (t.getText(field) == text) return;
            t.edit();
            try {
                t.setText(field, text);
                t.post();
            } catch (...) {
                // The edit is cancelled only if the record is still being edited. The rethrow lets
                // runGuarded report the error while `stored` stays false.
                if (t.state() != db::Table::State::Browse) t.cancel();
                throw;
            }
            stored = true;
        },
        QStringLiteral("Browse File"));
    // Reading the rows again here would pull the model from under the closing editor.
    if (stored) QMetaObject::invokeMethod(this, &BrowseTableModel::recordStored, Qt::QueuedConnection);
    return stored;
}

Qt::ItemFlags BrowseTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = shared::TableModel::flags(index);
    if (!index.isValid()) return f;
    // The column index works as an index into `editable_` because both were built from fields() in
    // the same order.
    if (editable_.at(static_cast<std::size_t>(index.column()))) f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace vv::app
