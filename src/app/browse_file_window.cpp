/*
 * Lets the user open any table of the data folder by name and browse it through a BrowseTableModel
 * in a grid. It also drives the table from the navigator buttons, the Delete, Show Deleted and
 * Filter buttons, and a memo box. The table, the model, insertedRecno_ and memoField_ are shared
 * by every handler. Before the table moves to another record, a handler stores the edited memo and
 * takes back a record that Insert left blank. After the table moves, showCurrent puts the grid's
 * selection back on the table's record, and syncing_ keeps that selection change from moving the
 * table again.
 */
#include "app/browse_file_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/browse_table_model.h"
#include "app/qbe_filter.h"
#include "app/tool_window.h"
#include "data/open_table.h"
#include "data/catalogue.h"
#include "data/table_encryption_commands.h"
#include "db/expression.h"
#include "db/code_page.h"
#include "db/error.h"
#include "db/table.h"
#include "shared/error_box.h"
#include "shared/field_captions.h"
#include "shared/memo_text.h"
#include "shared/paths.h"
#include "shared/user_interaction.h"

namespace vv::app {

namespace {

// Passed to every shared::runGuarded call in this window as its text argument.
const QString kWhere = QStringLiteral("Browse File");

// Saved filters live beside the tables, so every user of the data folder finds them.
constexpr const char* kFilterFile = "BROWSE.QBE";

QPushButton* button(const char* caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

// filterFile_ is built from dataFolder_ in the initializer list. This works because dataFolder_ is
// declared before filterFile_ in the class.
TBrowsefile::TBrowsefile(std::string dataFolder, shared::WindowServices services, QWidget* parent)
    : QWidget(parent),
      dataFolder_(std::move(dataFolder)),
      services_(std::move(services)),
      filterFile_(shared::withTrailingSeparator(dataFolder_) + kFilterFile) {
    setObjectName(QStringLiteral("Browsefile"));
    setWindowTitle(QStringLiteral("Browse Data File"));
    makeToolWindow(this, TitleButtons::CloseOnly);

    auto* heading = new QLabel(QStringLiteral("Browse Data File"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    heading->setFont(big);

    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("Edit1"));
    // textEdited fires only for the user's typing, not for setText, so this upper-casing does not
    // call itself again. The cursor is restored because setText moves it to the end.
    connect(nameEdit_, &QLineEdit::textEdited, nameEdit_, [this](const QString& text) {
        const int cursor = nameEdit_->cursorPosition();
        nameEdit_->setText(text.toUpper());
        nameEdit_->setCursorPosition(cursor);
    });
    auto* ok = button("&OK", "BitBtn1", this);
    connect(ok, &QPushButton::clicked, this, &TBrowsefile::okClicked);
    // Pressing Return in the name box does the same as clicking OK.
    connect(nameEdit_, &QLineEdit::returnPressed, this, &TBrowsefile::okClicked);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setAccessibleName(QStringLiteral("Records"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a double-click, the platform's edit key, or any typed key.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    grid_->setWordWrap(false);
    grid_->horizontalHeader()->setSectionsMovable(true);
    // Each row is the font height plus 6 pixels.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("DBMemo1"));
    memo_->setMaximumHeight(memo_->fontMetrics().height() * 6);
    // The filter lets the window catch the memo box losing focus, which is when the memo is
    // stored.
    memo_->installEventFilter(this);
    memo_->hide();

    auto* filter = button("&Filter", "FilterButton", this);
    connect(filter, &QPushButton::clicked, this, &TBrowsefile::filterClicked);
    deleteButton_ = button("&Delete", "DeleteButton", this);
    connect(deleteButton_, &QPushButton::clicked, this, &TBrowsefile::deleteClicked);
    showDeletedButton_ = button("&Show Deleted", "ShowDeletedButton", this);
    connect(showDeletedButton_, &QPushButton::clicked, this, &TBrowsefile::showDeletedClicked);
    auto* decrypt = button("De&crypt", "DecryptButton", this);
    connect(decrypt, &QPushButton::clicked, this, &TBrowsefile::decryptClicked);
    // Decrypt and Encrypt stay in the layout and keep their connections, but are hidden.
    decrypt->hide();
    auto* encrypt = button("&Encrypt", "EncryptButton", this);
    connect(encrypt, &QPushButton::clicked, this, &TBrowsefile::encryptClicked);
    encrypt->hide();

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("&Table:"), this);
    nameLabel->setBuddy(nameEdit_);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(nameEdit_, 1);
    nameRow->addWidget(ok);
    nameRow->addStretch(2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(makeNavigator());
    bottom->addStretch(1);
    for (QPushButton* b : {filter, deleteButton_, showDeletedButton_, decrypt, encrypt}) bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(nameRow);
    layout->addWidget(grid_, 1);
    layout->addWidget(memo_);
    layout->addLayout(bottom);
    shared::captionFields(this);
    nameEdit_->setFocus();  // the table's name is the first thing to type
}

// Only releases the model and the table; storing the memo and dropping a blank insert happen in
// closeEvent.
TBrowsefile::~TBrowsefile() { closeTable(); }

QWidget* TBrowsefile::makeNavigator() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("DBNavigator1"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // Each action is a string literal with static storage, so the pointer captured by the lambda
    // stays valid for the window's life.
    for (const char* action :
         {"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel", "Refresh"}) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QStringLiteral("nb") + QString::fromLatin1(action));
        b->setText(QString::fromLatin1(action));
        b->setToolTip(QString::fromLatin1(action));
        connect(b, &QToolButton::clicked, this, [this, action] { navigate(action); });
        row->addWidget(b);
    }
    return bar;
}

void TBrowsefile::closeTable() {
    // The model is detached from the grid before it is deleted, so the view never holds a deleted
    // model.
    grid_->setModel(nullptr);
    delete model_;
    model_ = nullptr;
    if (table_) {
        try {
            table_->close();
        } catch (const db::Error&) {
            // Closing discards what is pending; nothing is left to report.
        }
        table_.reset();
    }
    memoField_ = -1;
    memo_->clear();
    memo_->hide();
}

void TBrowsefile::okClicked() {
    // Before another table is opened, a still-blank record inserted into the current one is taken
    // back.
    if (table_)
        shared::runGuarded(
            this, [this] { dropBlankInsert(); }, kWhere);
    closeTable();
    const QString typed = nameEdit_->text();
    // The existence check uses the name as typed, while tableName_ keeps the upper-case form.
    const std::string file = typed.toStdString() + ".DBF";
    if (!shared::fileExists(dataFolder_ + file)) {
        services_.ask().information(this, QStringLiteral("Could Not Find File ") + typed);
        nameEdit_->clear();
        // The box gave the activation to whichever window it liked: take it back.
        activateWindow();
        nameEdit_->setFocus();
        return;
    }
    const std::string name = typed.toUpper().toStdString();
    // The names are compared in upper case, so typing "guests" after "GUESTS" keeps the saved
    // conditions.
    if (name != tableName_) qbe_ = {};  // the conditions were another table's
    tableName_ = name;
    // If opening fails partway, closeTable clears whatever openTable had already set up.
    if (!shared::runGuarded(
            this, [&] { openTable(); }, kWhere))
        closeTable();
}

void TBrowsefile::openTable() {
    table_ = data::openTable(dataFolder_, tableName_ + ".DBF");
    table_->setShowsDeleted(showingDeleted_);
    // A freshly opened table has no pending insert.
    insertedRecno_ = 0;
    // fieldIndex gives a negative index when there is no MEMO field, which hides the memo box and
    // turns off every memo step.
    memoField_ = table_->fieldIndex("MEMO");
    memo_->setVisible(memoField_ >= 0);
    if (!qbe_.empty()) {
        // The filter the user built for this table before, if it still compiles.
        try {
            const auto fields = qbeFields(table_->fields());
            // A manual expression takes precedence over the conditions built in the
            // query-by-example grid.
            table_->setFilter(qbe_.manualExpression.empty() ? buildQbeExpression(qbe_.conditions, fields, qbe_.options)
                                                            : qbe_.manualExpression);
        } catch (const db::Error&) {
            // A saved filter that no longer compiles is forgotten rather than reported.
            qbe_ = {};
        }
    }
    table_->first();
    model_ = new BrowseTableModel(*table_, this, this);
    grid_->setModel(model_);
    for (int c = 0; c < model_->columnCount(); ++c) grid_->resizeColumnToContents(c);
    // The connection is made after setModel because setModel gives the grid a new selection model
    // each time a table is opened.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { rowChanged(current.row()); });
    connect(model_, &BrowseTableModel::recordStored, this, &TBrowsefile::reloadGrid);
    showCurrent();
}

void TBrowsefile::reloadGrid() {
    if (!model_) return;
    model_->reload();
    showCurrent();
}

void TBrowsefile::showCurrent() {
    // A negative row means the table has no current record, for example when a filter matches
    // nothing, so the selection is cleared.
    const int row = model_->rowOfCurrent();
    // While syncing_ is set, the currentRowChanged signal caused by moving the selection from code
    // is ignored by rowChanged, so the table is not moved back.
    syncing_ = true;
    if (row < 0) {
        grid_->selectionModel()->clear();
    } else {
        // The grid stays in the column it was in, or column 0 when it had none.
        const QModelIndex index = model_->index(row, std::max(0, grid_->currentIndex().column()));
        grid_->selectionModel()->setCurrentIndex(index,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid_->scrollTo(index);
    }
    syncing_ = false;
    recordShown();
}

void TBrowsefile::rowChanged(int row) {
    if (syncing_ || !model_ || row < 0) return;
    shared::runGuarded(
        this,
        [&] {
            // The memo is written to the record being left, so this must happen before goToRow
            // moves the table.
            storeMemo();
            const uint32_t leaving = table_->recno();
            model_->goToRow(row);
            // Leaving a record inserted and never filled in drops it.
            if (insertedRecno_ != 0 && insertedRecno_ == leaving && table_->recno() != leaving) {
                // The target is kept because dropBlankInsert moves the table and reload renumbers
                // the rows; go then returns to the record the user clicked.
                const uint32_t target = table_->recno();
                if (dropBlankInsert()) {
                    model_->reload();
                    table_->go(target);
                    showCurrent();
                }
            }
        },
        kWhere);
    recordShown();
}

void TBrowsefile::recordShown() {
    // A recno of 0 means the table is on no record.
    const bool onRecord = table_ && table_->recno() != 0;
    deleteButton_->setText(onRecord && table_->isDeleted() ? QStringLiteral("&Un-Delete") : QStringLiteral("&Delete"));
    if (memoField_ < 0) return;
    memo_->setPlainText(onRecord ? shared::memoShown(QString::fromStdString(table_->getText(memoField_))) : QString());
    // The modified flag is cleared after loading, so only the user's typing marks the memo for
    // storing.
    memo_->document()->setModified(false);
}

void TBrowsefile::storeMemo() {
    if (memoField_ < 0 || !table_ || !memo_->document()->isModified() || table_->recno() == 0) return;
    const std::string text = shared::memoStored(memo_->toPlainText()).toStdString();
    // The flag is cleared before the write, so a write that throws is not tried again at the next
    // loss of focus.
    memo_->document()->setModified(false);
    table_->edit();
    try {
        table_->setText(memoField_, text);
        table_->post();
    } catch (...) {
        // If setText or post throws, the edit is cancelled and the error is passed on to
        // runGuarded.
        if (table_->state() != db::Table::State::Browse) table_->cancel();
        throw;
    }
    model_->reload();
    showCurrent();
}

bool TBrowsefile::eventFilter(QObject* watched, QEvent* event) {
    // Losing focus stores the memo; the event still reaches the base class.
    if (watched == memo_ && event->type() == QEvent::FocusOut)
        shared::runGuarded(
            this, [this] { storeMemo(); }, kWhere);
    return QWidget::eventFilter(watched, event);
}

void TBrowsefile::navigate(const char* action) {
    if (!model_) return;
    const std::string a = action;
    shared::runGuarded(
        this,
        [&] {
            // Cancel is handled before storeMemo, so an unsaved memo edit is thrown away and
            // recordShown reloads the stored text.
            if (a == "Cancel") {
                if (table_->state() != db::Table::State::Browse) table_->cancel();
                // Cancel after Insert takes the inserted record back.
                if (insertedRecno_ != 0) {
                    dropInsert();
                    model_->reload();
                    showCurrent();
                    return;
                }
                recordShown();  // the memo as stored
                return;
            }
            storeMemo();
            // Moving, refreshing and deleting first take back a blank inserted record; Insert,
            // Edit and Post leave it in place.
            if (a != "Insert" && a != "Edit" && a != "Post" && dropBlankInsert()) model_->reload();
            shared::TableCursor& cursor = model_->cursor();
            if (a == "First")
                cursor.first();
            else if (a == "Prior")
                cursor.prior();
            else if (a == "Next")
                cursor.next();
            else if (a == "Last")
                cursor.last();
            else if (a == "Refresh")
                table_->refresh();
            else if (a == "Insert") {
                // The new record is stored blank and then filled in place, a cell at a time.
                dropBlankInsert();
                // The record is appended and posted at once, so it has a record number to remember
                // in insertedRecno_ while its cells are filled in.
                table_->append();
                table_->post();
                insertedRecno_ = table_->recno();
            } else if (a == "Delete") {
                // There is nothing to delete when the table is on no record or the record is
                // already deleted.
                if (table_->recno() == 0 || table_->isDeleted()) return;
                if (!services_.ask().confirm(this, QStringLiteral("Delete record?"))) return;
                table_->deleteRecord();
            } else if (a == "Edit") {
                grid_->edit(grid_->currentIndex());
                return;
            }
            // These three actions change which rows exist, so the model is reloaded before the
            // grid's selection is set.
            if (a == "Insert" || a == "Delete" || a == "Refresh") model_->reload();
            showCurrent();
            if (a == "Insert") grid_->edit(model_->index(std::max(0, model_->rowOfCurrent()), 0));
        },
        kWhere);
}

void TBrowsefile::dropInsert() {
    const uint32_t recno = insertedRecno_;
    // insertedRecno_ is cleared first, so it stays cleared even if go or deleteRecord throws.
    insertedRecno_ = 0;
    if (recno == 0 || !table_) return;
    table_->go(recno);
    // The record is marked deleted only if go actually reached it and it is not already deleted.
    if (table_->recno() == recno && !table_->isDeleted()) table_->deleteRecord();
}

// If go does not land on the inserted record, for example because a filter hides it, blank is
// false and the record is kept. Example: Insert stores record 41 and the user types a NAME;
// isBlank fails for that field, so insertedRecno_ becomes 0 and record 41 stays.
bool TBrowsefile::dropBlankInsert() {
    if (insertedRecno_ == 0 || !table_) return false;
    const uint32_t current = table_->recno();
    table_->go(insertedRecno_);
    bool blank = table_->recno() == insertedRecno_;
    for (int f = 0; blank && f < static_cast<int>(table_->fields().size()); ++f) blank = table_->isBlank(f);
    if (!blank) {
        insertedRecno_ = 0;  // filled in: it stays
        if (current != 0) table_->go(current);
        return false;
    }
    dropInsert();
    // The table returns to the record that was current before, unless that was the record just
    // dropped.
    if (current != 0 && current != table_->recno() && current != insertedRecno_) table_->go(current);
    return true;
}

void TBrowsefile::filterClicked() {
    if (!table_) return;
    QbeFilterDialog dialog(
        tableName_, qbeFields(table_->fields()), qbe_, filterFile_,
        [this](const std::string& expression) {
            // compileFilter throws db::Error for text that does not compile, and its result is
            // discarded.
            db::Expression::compileFilter(expression, table_->fields(), table_->codePage());
        },
        this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The filter file is taken from the dialog even when it is cancelled, so a file chosen there
    // is kept for the next time.
    filterFile_ = dialog.filterFile();
    if (!accepted) return;
    shared::runGuarded(
        this,
        [&] {
            storeMemo();
            // qbe_ changes only after setFilter succeeds, so a rejected filter leaves the saved
            // conditions as they were.
            table_->setFilter(dialog.expression());
            qbe_ = dialog.state();
            table_->first();
            reloadGrid();
        },
        kWhere);
}

void TBrowsefile::deleteClicked() {
    if (!table_ || table_->recno() == 0) return;
    shared::runGuarded(
        this,
        [&] {
            storeMemo();
            if (table_->isDeleted())
                table_->recall();
            else
                table_->deleteRecord();
        },
        kWhere);
    // The grid is reloaded outside the guard, so it is refreshed even when the delete or recall
    // failed.
    reloadGrid();
}

void TBrowsefile::showDeletedClicked() {
    // The flag flips even with no table open, so the next openTable applies it.
    showingDeleted_ = !showingDeleted_;
    // This window's table only: exports, reports and the other windows never
    // see deleted records because of it.
    if (table_) table_->setShowsDeleted(showingDeleted_);
    showDeletedButton_->setText(showingDeleted_ ? QStringLiteral("&Hide Deleted") : QStringLiteral("&Show Deleted"));
    if (!table_) return recordShown();
    shared::runGuarded(
        this,
        [&] {
            storeMemo();
            table_->refresh();
            // A record just hidden cannot stay current.
            if (table_->recno() != 0 && table_->isDeleted() && !showingDeleted_) {
                // The table moves to the next visible record, or to the previous one when the
                // hidden record was the last.
                if (!model_->cursor().next()) model_->cursor().prior();
            }
        },
        kWhere);
    reloadGrid();
}

void TBrowsefile::convertTables(bool encrypt) {
    // The conversions need the tables to themselves: let go of ours first.
    const bool wasOpen = table_ != nullptr;
    // wasOpen is read before closeTable, because closeTable resets table_.
    closeTable();
    shared::runGuarded(
        this,
        [&] {
            if (encrypt)
                data::encryptTables(dataFolder_);
            else
                data::decryptTables(dataFolder_);
        },
        kWhere);
    // The same table is reopened by its tableName_.
    if (wasOpen && !shared::runGuarded(
                       this, [&] { openTable(); }, kWhere))
        closeTable();
}

void TBrowsefile::encryptClicked() { convertTables(true); }
void TBrowsefile::decryptClicked() { convertTables(false); }

void TBrowsefile::closeEvent(QCloseEvent* event) {
    // The memo and the blank insert are handled in separate guards, so a failure in one does not
    // skip the other.
    if (table_)
        shared::runGuarded(
            this, [this] { storeMemo(); }, kWhere);
    if (table_)
        shared::runGuarded(
            this, [this] { dropBlankInsert(); }, kWhere);
    closeTable();
    QWidget::closeEvent(event);
}

void openBrowseFileWindow(QWidget* mainWindow, const std::string& dataFolder, const shared::WindowServices& services) {
    // The window gets the main window as its parent.
    showCentred(new TBrowsefile(dataFolder, services, mainWindow), mainWindow);
}

}  // namespace vv::app
