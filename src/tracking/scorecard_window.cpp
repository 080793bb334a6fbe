/*
 * The Account Production window: a sortable grid of scorecard rows, filter choices, a totals line
 * and the production chart, with toolbar actions to refresh, print, save the list and save the
 * chart. Data flows from refresh into all_ through buildScorecard. applySelection then filters it
 * into shown_, which feeds the model, the totals label and showChart. The grid sorts through a
 * proxy on each cell's UserRole value, so every grid index is mapped back through sorted_ before
 * the model is read. Toolbar actions and date changes run under runGuarded, which reports errors
 * instead of letting them escape.
 */
#include "tracking/scorecard_window.h"

#include <algorithm>
#include <set>

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/list_csv.h"
#include "shared/error_box.h"
#include "shared/mdi_child.h"
#include "shared/settings.h"
#include "shared/user_interaction.h"
#include "tracking/production_chart_view.h"
#include "tracking/scorecard_columns.h"
#include "tracking/scorecard_report.h"

namespace vv::tracking {

// Maps the scorecard's rows and columns; sorts numbers by value.
class ScorecardModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // A reset makes attached views drop their old indexes. The rows are copied, so the model owns
    // its own list.
    void setRows(const std::vector<ScorecardRow>& rows) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
    // at() throws on a bad row rather than reading past the end.
    const ScorecardRow& row(int r) const { return rows_.at(static_cast<std::size_t>(r)); }
    // A flat table: no index has children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(scorecardColumns().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const ScorecardColumn& c = scorecardColumns().at(std::size_t(index.column()));
        const ScorecardRow& r = row(index.row());
        switch (role) {
            case Qt::DisplayRole: return QString::fromStdString(scorecardText(c, r, DateStyle::Screen));
            // Alignment follows the column's number flag, the same rule the header uses.
            case Qt::TextAlignmentRole:
                return QVariant(c.number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            // The sort key: a number column's value; a date's day number; or the upper-cased text,
            // for case-blind order. An empty next trace sorts as INT32_MAX, after every real date
            // when ascending.
            case Qt::UserRole:
                if (c.value) return c.value(r);
                if (c.caption == "Last Call") return r.lastCall.julian();
                if (c.caption == "Next Trace") return r.nextOpenTrace.isEmpty() ? INT32_MAX : r.nextOpenTrace.julian();
                return QString::fromStdString(scorecardText(c, r, DateStyle::Screen)).toUpper();
            case Qt::ToolTipRole:
            case Qt::AccessibleDescriptionRole:
                // Only cells with something to say get a tooltip and description; all others
                // return nothing.
                if (c.caption.starts_with("Stored") && r.storedDiffers)
                    return QStringLiteral("ACCOUNT's own year-to-date totals differ from the tracking records");
                if (c.caption == "Flags" && !flagText(r).empty()) return QString::fromStdString(flagText(r));
                // The red of a falling figure, in words too.
                if (c.caption == "Change %" && r.belowPace) return QStringLiteral("below pace");
                return {};
            case Qt::ForegroundRole:
                // These colours match the tooltip texts above, so the colour also has a spoken
                // form.
                if (c.caption.starts_with("Stored") && r.storedDiffers) return QColor(Qt::darkRed);
                if (c.caption == "Change %" && r.belowPace) return QColor(Qt::red);
                return {};
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // The row header is hidden, so only column captions are supplied.
        if (orientation != Qt::Horizontal) return {};
        const ScorecardColumn& c = scorecardColumns().at(std::size_t(section));
        if (role == Qt::DisplayRole) return QString::fromStdString(c.caption);
        if (role == Qt::TextAlignmentRole)
            return QVariant(c.number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }

private:
    std::vector<ScorecardRow> rows_;
};

namespace {

QString number(long long v) { return QLocale(QLocale::English).toString(v); }
QString money(double v) { return QLocale(QLocale::English).toString(v, 'f', 2); }

// Blocking signals keeps the rebuild from firing currentIndexChanged, and so applySelection, for
// every item. The earlier choice is found again by its data. If it has gone, findData gives -1 and
// the first entry, the "all" entry with empty data, is chosen.
void fillChoices(QComboBox* box, const QString& all, const std::set<std::string>& values) {
    const QSignalBlocker quiet(box);
    const QString kept = box->currentData().toString();
    box->clear();
    box->addItem(all, QString());
    for (const std::string& v : values)
        if (!v.empty()) box->addItem(QString::fromStdString(v), QString::fromStdString(v));
    box->setCurrentIndex(std::max(0, box->findData(kept)));
}

QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // The buddy lets the label's Alt letter move the focus to its field.
    label->setBuddy(buddy);
    return label;
}

}  // namespace

TAccountProduction::TAccountProduction(std::string dataFolder, shared::WindowServices services,
                                       std::function<void(const std::string&)> openCalls, QWidget* parent)
    : QWidget(parent),
      folder_(std::move(dataFolder)),
      services_(std::move(services)),
      openCalls_(std::move(openCalls)) {
    setObjectName(QStringLiteral("TAccountProduction"));
    setWindowTitle(QStringLiteral("Account Production"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each button's action runs under runGuarded, titled with the text minus its '&'; "Save List
    // &As..." becomes "Save List As...".
    auto addTool = [&](const char* name, const QString& text, void (TAccountProduction::*slot)()) {
        QAction* a = tools->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        // The button's text keeps its Alt letter (a toolbar drops it from
        // the text it shows), and the button takes the focus in turn.
        a->setIconText(text);
        // Tab focus only, so clicking a button doesn't take the focus from the grid.
        tools->widgetForAction(a)->setFocusPolicy(Qt::TabFocus);
        connect(a, &QAction::triggered, this, [this, slot, text] {
            shared::runGuarded(
                this, [&] { (this->*slot)(); }, QString(text).remove(QLatin1Char('&')));
        });
    };
    addTool("RefreshButton", QStringLiteral("&Refresh"), &TAccountProduction::refresh);
    addTool("PrintButton", QStringLiteral("&Print"), &TAccountProduction::printClicked);
    addTool("SaveListButton", QStringLiteral("Save List &As..."), &TAccountProduction::saveListClicked);
    // Alt+V: the main window's Help menu has Alt+H.
    addTool("SaveChartButton", QStringLiteral("Sa&ve Chart As..."), &TAccountProduction::saveChartClicked);

    // A today function in services takes the place of the system date when one is supplied.
    const db::Date today = services_.today ? services_.today() : db::Date::today();
    asOf_ = new QDateEdit(QDate(today.year(), today.month(), today.day()), this);
    asOf_->setObjectName(QStringLiteral("AsOfDate"));
    asOf_->setCalendarPopup(true);
    asOf_->setDisplayFormat(QStringLiteral("MM/dd/yy"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("AccountName"));
    name_->setClearButtonEnabled(true);
    flag_ = new QComboBox(this);
    flag_->setObjectName(QStringLiteral("FlagChoice"));
    // Each entry carries its ScorecardFlag as an int; applySelection casts it back.
    flag_->addItem(QStringLiteral("All accounts"), int(ScorecardFlag::Any));
    flag_->addItem(QStringLiteral("Below pace"), int(ScorecardFlag::BelowPace));
    flag_->addItem(QStringLiteral("No contact"), int(ScorecardFlag::NoContact));
    flag_->addItem(QStringLiteral("No trace"), int(ScorecardFlag::NoTrace));

    model_ = new ScorecardModel(this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    // Sorting reads the model's UserRole values, not the displayed text.
    sorted_->setSortRole(Qt::UserRole);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("ScorecardGrid"));
    grid_->setAccessibleName(QStringLiteral("Account production"));
    grid_->setModel(sorted_);
    grid_->setSortingEnabled(true);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setTabKeyNavigation(false);  // Tab goes on to the choices under the list
    grid_->horizontalHeader()->setSectionsMovable(true);
    grid_->verticalHeader()->hide();
    grid_->sortByColumn(0, Qt::AscendingOrder);
    // Double-click, like Return or Enter through eventFilter, opens the current account's calls.
    connect(grid_, &QTableView::doubleClicked, this, [this] { openCurrentCalls(); });
    grid_->installEventFilter(this);
    totals_ = new QLabel(this);
    totals_->setObjectName(QStringLiteral("TotalsLabel"));

    auto* filters = new QHBoxLayout;
    salesId_ = new QComboBox(this);
    salesId_->setObjectName(QStringLiteral("SalespersonChoice"));
    segment_ = new QComboBox(this);
    segment_->setObjectName(QStringLiteral("SegmentChoice"));
    filters->addWidget(caption(QStringLiteral("As o&f:"), asOf_, this));
    filters->addWidget(asOf_);
    filters->addWidget(caption(QStringLiteral("Sa&lesperson:"), salesId_, this));
    filters->addWidget(salesId_);
    filters->addWidget(caption(QStringLiteral("Se&gment:"), segment_, this));
    filters->addWidget(segment_);
    filters->addWidget(caption(QStringLiteral("Sh&ow:"), flag_, this));
    filters->addWidget(flag_);
    filters->addWidget(caption(QStringLiteral("Account &name:"), name_, this));
    filters->addWidget(name_, 1);

    chartSubject_ = new QComboBox(this);
    chartSubject_->setObjectName(QStringLiteral("ChartSubject"));
    chartSubject_->addItem(QStringLiteral("Accounts shown"), int(ChartSubject::AccountsShown));
    chartSubject_->addItem(QStringLiteral("Highlighted account"), int(ChartSubject::SelectedAccount));
    chartSubject_->addItem(QStringLiteral("Whole hotel"), int(ChartSubject::WholeHotel));
    chart_ = new ProductionChartView(services_.ask(), this);
    auto* chartRow = new QHBoxLayout;
    chartRow->addWidget(caption(QStringLiteral("&Chart of:"), chartSubject_, this));
    chartRow->addWidget(chartSubject_);
    chartRow->addStretch(1);

    // The list above the chart; the user moves the line between them.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("ListAndChart"));
    // Neither the list nor the chart can be dragged down to nothing.
    split->setChildrenCollapsible(false);
    split->addWidget(grid_);
    split->addWidget(chart_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addWidget(totals_);
    layout->addLayout(chartRow);

    // Every filter change re-filters the rows already loaded, without reading the folder again.
    for (QComboBox* box : {flag_, salesId_, segment_})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { applySelection(); });
    connect(name_, &QLineEdit::textChanged, this, [this] { applySelection(); });
    connect(chartSubject_, &QComboBox::currentIndexChanged, this, [this] { showChart(); });
    // The chart follows the highlighted row only when it charts the highlighted account.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (chartSubject_->currentData().toInt() == int(ChartSubject::SelectedAccount)) showChart();
    });
    // A new date reloads from the folder, since this year's and last year's totals depend on it.
    connect(asOf_, &QDateEdit::dateChanged, this, [this] {
        shared::runGuarded(
            this, [&] { refresh(); }, QStringLiteral("Refresh"));
    });
    // A folder without its tracking table still opens the window, empty,
    // with the error said.
    shared::runGuarded(
        this, [&] { refresh(); }, windowTitle());
    resize(1180, 720);
}

TAccountProduction::~TAccountProduction() = default;

bool TAccountProduction::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter are consumed here, so the grid doesn't act on them too.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openCurrentCalls();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TAccountProduction::refresh() {
    ScorecardSettings settings;
    const QDate d = asOf_->date();
    settings.asOf = db::Date::fromYmd(d.year(), d.month(), d.day());
    all_ = buildScorecard(folder_, settings);
    // The drop-downs offer what the accounts hold, keeping the choice made.
    std::set<std::string> sales, segments;
    for (const ScorecardRow& r : all_.rows) {
        sales.insert(r.salesId);
        segments.insert(r.segment);
    }
    // The choices are refilled before applySelection, so a salesperson or segment no longer
    // present falls back to the "all" entry.
    fillChoices(salesId_, QStringLiteral("All salespeople"), sales);
    fillChoices(segment_, QStringLiteral("All segments"), segments);
    applySelection();
}

void TAccountProduction::applySelection() {
    ScorecardSelection s;
    // The "all" entries carry empty data, which goes to selectRows as an empty value.
    s.salesId = salesId_->currentData().toString().toStdString();
    s.segment = segment_->currentData().toString().toStdString();
    s.nameContains = name_->text().toStdString();
    s.flag = static_cast<ScorecardFlag>(flag_->currentData().toInt());
    // shown_ holds the filtered rows with their own totals; the model takes a copy.
    shown_ = selectRows(all_, s);
    model_->setRows(shown_.rows);
    grid_->resizeColumnsToContents();
    const ScorecardRow& t = shown_.totals;
    // The change part appears only when a percentage exists. Example: "12 accounts.  Room nights
    // 1,234 (last year 1,300, -5.1 %)." The multi-argument arg fills %2 to %6 in one pass.
    totals_->setText(
        QStringLiteral(
            "%1 accounts.  Room nights %2 (last year %3%4).  Revenue %5 (last year %6).  Calls this year %7.")
            .arg(shown_.rows.size())
            .arg(number(t.thisYear.roomNights), number(t.lastYear.roomNights),
                 t.changePercent ? QStringLiteral(", %1 %").arg(*t.changePercent, 0, 'f', 1) : QString(),
                 money(t.thisYear.revenue), money(t.lastYear.revenue))
            .arg(t.callsThisYear));
    // The chart is redrawn after every selection, since it may chart the accounts shown.
    showChart();
}

const ScorecardRow* TAccountProduction::currentRow() const {
    const QModelIndex at = grid_->currentIndex();
    if (!at.isValid()) return nullptr;
    // Proxy index to model row. The pointer is into the model's list, so it goes stale after the
    // next setRows.
    return &model_->row(sorted_->mapToSource(at).row());
}

ProductionChart TAccountProduction::currentChart() const {
    switch (static_cast<ChartSubject>(chartSubject_->currentData().toInt())) {
        case ChartSubject::SelectedAccount:
            if (const ScorecardRow* row = currentRow())
                return productionChart(shown_, *row, QString::fromStdString(row->accountName));
            // With no row highlighted, an empty row draws the chart's "no room nights" message.
            return productionChart(shown_, ScorecardRow{}, QStringLiteral("no account highlighted"));
        // Whole hotel always charts all_, whatever the filters.
        case ChartSubject::WholeHotel: return productionChart(all_, all_.totals, QStringLiteral("Whole hotel"));
        case ChartSubject::AccountsShown: break;
    }
    // Shown and loaded row counts are equal when no filter dropped a row; the chart is then
    // labelled "All accounts".
    return productionChart(shown_, shown_.totals,
                           shown_.rows.size() == all_.rows.size()
                               ? QStringLiteral("All accounts")
                               : QStringLiteral("%1 accounts shown").arg(shown_.rows.size()));
}

void TAccountProduction::showChart() { chart_->setChart(currentChart()); }

// Saves what the chart currently shows, the same subject and rows as on screen.
void TAccountProduction::saveChartClicked() { saveChartAsPng(currentChart(), services_.ask(), this); }

void TAccountProduction::openCurrentCalls() {
    const QModelIndex at = grid_->currentIndex();
    if (!at.isValid() || !openCalls_) return;
    // Does nothing without a current row or an openCalls callback.
    openCalls_(model_->row(sorted_->mapToSource(at).row()).fileCode);
}

void TAccountProduction::printClicked() {
    // The current chart goes to the report so the printout charts the same subject as the window.
    services_.showReport(
        scorecardReport(shown_, QString::fromStdString(shared::settings().LocName), {}, currentChart()), this,
        services_.ask());
}

void TAccountProduction::saveListClicked() {
    const QString file =
        services_.ask().pickSaveFile(this, QStringLiteral("Save List As"), QStringLiteral("Account Production.csv"),
                                     QStringLiteral("CSV files (*.csv)"));
    // Cancelling the file picker leaves nothing written.
    if (!file.isEmpty()) saveList(file.toStdString());
}

void TAccountProduction::saveList(const std::string& path) {
    // The columns in the order and with the captions the list shows them.
    const QHeaderView* header = grid_->horizontalHeader();
    std::vector<int> columns;
    // Columns follow their on-screen order, since sections can be moved; hidden sections are left
    // out.
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual))) columns.push_back(header->logicalIndex(visual));
    data::saveCsvFile(path, [&](std::ostream& out) {
        std::vector<std::string> cells;
        for (int c : columns) cells.push_back(scorecardColumns().at(std::size_t(c)).caption);
        data::writeCsvRow(out, cells);
        // Rows follow the grid's current sort through the proxy, with ISO dates. No totals line is
        // written.
        for (int r = 0; r < sorted_->rowCount(); ++r) {
            cells.clear();
            const ScorecardRow& row = model_->row(sorted_->mapToSource(sorted_->index(r, 0)).row());
            for (int c : columns)
                cells.push_back(scorecardText(scorecardColumns().at(std::size_t(c)), row, DateStyle::Iso));
            data::writeCsvRow(out, cells);
        }
        return true;
    });
}

void OpenAccountProduction(QMdiArea& area, const std::string& dataFolder, shared::WindowServices services,
                           std::function<void(const std::string& fileCode)> openCalls) {
    // Laid out for a screenful of accounts and every column.
    shared::showMdiChildAtItsSize(area, new TAccountProduction(dataFolder, std::move(services), std::move(openCalls)));
}

}  // namespace vv::tracking
