/*
 * Builds the modal lookup dialog over a LookupSession: a heading, a search box shown only when the
 * session has one, a read-only single-selection grid on a TableModel, and OK and Cancel buttons.
 * The grid's current row and the table's current record are kept in step both ways, and syncing_
 * stops the echo when code moves the grid. Ctrl+Delete in the grid deletes a row where the session
 * allows it. RunLookup runs the dialog under runGuarded and returns the picked row's value.
 */
#include "shared/lookup_dialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

#include "db/error.h"
#include "shared/dialog_buttons.h"
#include "shared/error_box.h"
#include "shared/field_captions.h"
#include "shared/focus_highlight.h"
#include "shared/grid_columns.h"
#include "shared/settings.h"
#include "shared/table_model.h"
#include "shared/user_interaction.h"

namespace vv::shared {

namespace {

// Fixed client size and grid band; the grid's left edge and width come from
// LookupSession::gridGeometry.
constexpr int kClientWidth = 542;
constexpr int kClientHeight = 318;
constexpr int kGridTop = 64;
constexpr int kGridHeight = 206;

// One column per requested field, titled by the caption at the same position; a missing caption
// gives an empty title instead of an out-of-range read.
std::vector<GridColumn> gridColumns(const LookupRequest& request) {
    std::vector<GridColumn> columns;
    for (std::size_t i = 0; i < request.fields.size(); ++i) {
        const std::string title = i < request.captions.size() ? request.captions[i] : std::string();
        columns.push_back({request.fields[i], QString::fromStdString(title)});
    }
    return columns;
}

}  // namespace

TLookup::TLookup(const std::string& folder, const LookupRequest& request, UserInteraction& ask, QWidget* parent)
    : QDialog(parent), session_(std::make_unique<LookupSession>(folder, request)), ask_(ask) {
    setObjectName(QStringLiteral("Lookup"));
    setWindowTitle(QStringLiteral("Lookup"));
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);

    heading_ = new QLabel(QString::fromStdString(request.caption), this);
    heading_->setObjectName(QStringLiteral("Label1"));
    heading_->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    heading_->setGeometry(16, 8, kClientWidth - 32, 22);

    auto* lookFor = new QLabel(QStringLiteral("Look For:"), this);
    lookFor->setObjectName(QStringLiteral("Label2"));
    lookFor->setGeometry(25, 36, 64, 22);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("GLSearchEdit1"));
    lookFor->setBuddy(search_);
    search_->setAccessibleName(QStringLiteral("Look For"));
    search_->setGeometry(92, 34, 240, 24);
    FocusHighlight::attach(search_);
    connect(search_, &QLineEdit::textChanged, this, &TLookup::searchChanged);
    lookFor->setVisible(session_->hasSearchBox());
    search_->setVisible(session_->hasSearchBox());

    model_ = new TableModel(session_->table(), gridColumns(request), this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setAccessibleName(QString::fromStdString(request.caption));
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Arrows move within the grid; Tab leaves it for OK and Cancel.
    grid_->setTabKeyNavigation(false);
    grid_->setShowGrid(true);
    grid_->setWordWrap(false);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->verticalHeader()->setFixedWidth(12);  // the row indicator
    grid_->installEventFilter(this);

    // Each column gets the default width for its field and title, and a blank column passes no
    // field. The same widths size the grid: columns of 100 and 200 give a width of 340 at left
    // 105.
    std::vector<int> widths;
    const QFontMetrics metrics = grid_->fontMetrics();
    const auto& columns = model_->columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const db::FieldDef* field = columns[i].field.empty() ? nullptr : &session_->table().field(columns[i].field);
        widths.push_back(defaultColumnWidth(metrics, field, columns[i].title));
        grid_->setColumnWidth(static_cast<int>(i), widths.back());
    }
    const LookupGridGeometry geometry = LookupSession::gridGeometry(widths);
    grid_->setGeometry(geometry.left, kGridTop, geometry.width, kGridHeight);
    // A row the user moves to moves the table's record, unless syncing_ shows the move came from
    // showCurrentRecord.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentRowChanged(current.row()); });
    // A double click accepts, so value reads the row just clicked.
    connect(grid_, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

    auto* ok = okButton(this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    ok->setGeometry(kClientWidth / 2 - 96, kClientHeight - 38, 88, 28);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = cancelButton(this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    cancel->setAutoDefault(false);
    cancel->setGeometry(kClientWidth / 2 + 8, kClientHeight - 38, 88, 28);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(search_, grid_);
    setTabOrder(grid_, ok);
    setTabOrder(ok, cancel);
    (session_->hasSearchBox() ? static_cast<QWidget*>(search_) : grid_)->setFocus();
    // Selects the row of the record the session left current after first().
    showCurrentRecord();
    captionFields(this);
}

TLookup::~TLookup() = default;

void TLookup::currentRowChanged(int row) {
    // A negative row means there is no current row, and then the table is not moved.
    if (!syncing_ && row >= 0) model_->goToRow(row);
}

// A record with no row in the model leaves the grid as it is. syncing_ is raised so that the
// currentRowChanged this causes does not move the table again.
void TLookup::showCurrentRecord() {
    const int row = model_->rowOfCurrent();
    if (row < 0) return;
    syncing_ = true;
    grid_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid_->scrollTo(model_->index(row, 0));
    syncing_ = false;
}

// The session may shorten the text to its longest matching prefix. The box is then reset to that
// text with its signals blocked, so this slot is not re-entered. For example, typing "SMX" where
// only entries beginning "SM" exist leaves "SM".
void TLookup::searchChanged(const QString& text) {
    runGuarded(this, [&] {
        const std::string kept = session_->search(text.toStdString());
        if (kept != text.toStdString()) {
            const QSignalBlocker block(search_);
            search_->setText(QString::fromStdString(kept));
        }
        showCurrentRecord();
    });
}

// The notice comes before the row check, so in accounts and contacts Ctrl+Delete always explains
// instead of acting. Before the question, the table is put on the grid's row, so the record
// deleted is the one shown. Afterwards the model reloads and the grid follows the table's new
// current record.
void TLookup::deleteCurrentRow() {
    const int row = grid_->currentIndex().row();
    if (!session_->deletesRows()) {
        ask_.information(this, QString::fromLatin1(LookupSession::kNotDeletedHere));
        return;
    }
    if (row < 0 || !model_->goToRow(row)) return;
    if (!ask_.confirm(this, QStringLiteral("Delete record?"))) return;
    runGuarded(this, [&] {
        session_->table().deleteRecord();
        model_->reload();
        showCurrentRecord();
    });
}

// Only Ctrl+Delete on the grid is consumed; every other event goes on to QDialog.
bool TLookup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            deleteCurrentRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The table is first put on the grid's current row, so the value comes from the row shown as
// current.
std::string TLookup::value() {
    const int row = grid_->currentIndex().row();
    if (row < 0 || !model_->goToRow(row)) return {};
    return session_->currentValue();
}

// Without a parent, the active window parents both the dialog and any error box. An error while
// opening the table or running the dialog is shown by runGuarded and leaves result empty, as does
// Cancel.
std::string RunLookup(UserInteraction& ask, const LookupRequest& request, QWidget* parent) {
    std::string result;
    if (!parent) parent = QApplication::activeWindow();
    runGuarded(
        parent,
        [&] {
            TLookup dialog(settings().DataFolder, request, ask, parent);
            if (dialog.exec() == QDialog::Accepted) result = dialog.value();
        },
        QStringLiteral("Lookup"));
    return result;
}

}  // namespace vv::shared
