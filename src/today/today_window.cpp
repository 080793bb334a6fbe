/*
 * Builds the Today window: the due traces and the accounts furthest behind on the left, and the
 * call pace, room pace table and production chart on the right. refresh() reads the day's work and
 * call pace on the GUI thread and hands the room pace to a pool thread. That result comes back
 * queued and is shown only if no later refresh has started, which generation_ tracks. A file
 * watcher on the tables read starts a debounced refreshStored(), which rereads the room pace only
 * when sales or accounts changed or the day has turned. Open Trace and Done & Next open the Traces
 * window on the same filter, at the chosen trace.
 */
#include "today/today_window.h"

#include <optional>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include "data/exchange_state.h"
#include "data/login_name.h"
#include "shared/error_box.h"
#include "shared/mdi_child.h"
#include "shared/program_preferences.h"
#include "shared/settings.h"
#include "shared/user_interaction.h"
#include "traces/trace_rules.h"
#include "traces/traces_window.h"
#include "tracking/furthest_behind.h"
#include "tracking/production_chart_view.h"

namespace vv::today {
namespace {

// The tables a refresh reads; a change to any of them is worth a refresh.
constexpr const char* kTablesRead[] = {"TRACES.DBF", "SALECALL.DBF", "SALES.DBF", "ACCOUNT.DBF"};

// A fixed English locale, built once, so numbers and the date label read the same whatever the
// system's locale.
const QLocale& english() {
    static const QLocale locale(QLocale::English);
    return locale;
}

QString shown(db::Date date) { return QString::fromStdString(date.display()); }
QString number(long long v) { return english().toString(v); }
QString money(double v) { return english().toString(v, 'f', 2); }
// Percent change to one decimal: 110 against 100 gives "10.0 %", 90 gives "-10.0 %". It gives "-"
// when last year had nothing, so there is no division by zero.
QString change(long long now, long long before) {
    if (before <= 0) return QStringLiteral("-");
    return QStringLiteral("%1 %").arg(100.0 * static_cast<double>(now - before) / static_cast<double>(before), 0, 'f',
                                      1);
}

// Every list here is display-only, with single whole-row selection; callers change the few
// settings that differ.
QTableWidget* readOnlyList(const QString& name, const QString& accessible, const QStringList& captions,
                           QWidget* parent) {
    auto* list = new QTableWidget(0, int(captions.size()), parent);
    list->setObjectName(name);
    list->setAccessibleName(accessible);
    list->setHorizontalHeaderLabels(captions);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setTabKeyNavigation(false);  // Tab goes on to the next control
    list->verticalHeader()->hide();
    // Rows as high as the text needs: more of the day on screen.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    list->horizontalHeader()->setStretchLastSection(true);
    list->horizontalHeader()->setSectionsMovable(true);  // as in every list of the program
    return list;
}

QTableWidgetItem* cell(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

// The buddy lets the caption's & mnemonic move focus to its control.
QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

TodayWindow::TodayWindow(QMdiArea& area, std::string dataFolder, shared::WindowServices services, QWidget* parent)
    : QWidget(parent), area_(area), folder_(std::move(dataFolder)), services_(std::move(services)) {
    setObjectName(QStringLiteral("Today"));
    setWindowTitle(QStringLiteral("Today"));
    // Closing destroys the window; the pool thread's result is guarded against that in
    // readPaceAway.
    setAttribute(Qt::WA_DeleteOnClose);

    salesperson_ = new QComboBox(this);
    salesperson_->setObjectName(QStringLiteral("SalespersonChoice"));
    auto* refreshButton = new QPushButton(QStringLiteral("&Refresh"), this);
    refreshButton->setObjectName(QStringLiteral("RefreshButton"));
    dateLabel_ = new QLabel(this);
    dateLabel_->setObjectName(QStringLiteral("DateLabel"));
    auto* top = new QHBoxLayout;
    top->addWidget(caption(QStringLiteral("Sa&lesperson:"), salesperson_, this));
    top->addWidget(salesperson_);
    top->addWidget(refreshButton);
    top->addStretch(1);
    top->addWidget(dateLabel_);

    // The day's work.
    dueList_ = readOnlyList(QStringLiteral("DueTraces"), QStringLiteral("Traces due today and overdue"),
                            {QStringLiteral("Date"), QStringLiteral("Code"), QStringLiteral("Description"),
                             QStringLiteral("Account"), QStringLiteral("Contact"), QStringLiteral("Phone")},
                            this);
    // Lets eventFilter turn Return and Enter on the list into Open Trace.
    dueList_->installEventFilter(this);
    dueCaption_ = caption(QStringLiteral("Traces &due today and overdue"), dueList_, this);
    dueCaption_->setWordWrap(true);  // the window tiles small among others
    openButton_ = new QPushButton(QStringLiteral("&Open Trace"), this);
    openButton_->setObjectName(QStringLiteral("OpenTraceButton"));
    doneButton_ = new QPushButton(QStringLiteral("Done && &Next (F9)"), this);
    doneButton_->setObjectName(QStringLiteral("DoneNextButton"));
    auto* dueButtons = new QHBoxLayout;
    dueButtons->addWidget(openButton_);
    dueButtons->addWidget(doneButton_);
    dueButtons->addStretch(1);
    auto* dayWork = new QVBoxLayout;
    dayWork->addWidget(dueCaption_);
    dayWork->addWidget(dueList_, 1);
    dayWork->addLayout(dueButtons);

    // The pace.
    callPace_ = new QLabel(this);
    callPace_->setObjectName(QStringLiteral("CallPace"));
    callPace_->setWordWrap(true);
    roomPace_ = readOnlyList(QStringLiteral("RoomPace"), QStringLiteral("Room nights and revenue against last year"),
                             {QString(), QStringLiteral("Room Nights"), QStringLiteral("Last Year"),
                              QStringLiteral("Change"), QStringLiteral("Revenue"), QStringLiteral("Last Year")},
                             this);
    roomPace_->setSelectionMode(QAbstractItemView::NoSelection);
    roomPace_->setFocusPolicy(Qt::NoFocus);
    roomPace_->horizontalHeader()->setStretchLastSection(false);
    auto* pace = new QVBoxLayout;
    pace->addWidget(callPace_);
    auto* paceCaption =
        new QLabel(QStringLiteral("Room nights and revenue to date, against the same days last year:"), this);
    paceCaption->setWordWrap(true);  // the window tiles small among others
    pace->addWidget(paceCaption);
    pace->addWidget(roomPace_);

    behind_ = readOnlyList(QStringLiteral("FurthestBehind"), QStringLiteral("Accounts furthest behind last year"),
                           {QStringLiteral("Account"), QStringLiteral("Sales"), QStringLiteral("Rooms YTD"),
                            QStringLiteral("Rooms LY"), QStringLiteral("Behind"), QStringLiteral("Change")},
                           this);
    auto* behindBox = new QVBoxLayout;
    QLabel* behindCaption = caption(QStringLiteral("Accounts furthest &behind last year's pace"), behind_, this);
    behindCaption->setWordWrap(true);
    behindBox->addWidget(behindCaption);
    behindBox->addWidget(behind_, 1);

    // services_.ask() dereferences the interaction pointer, so the services must carry one before
    // the window is built.
    chart_ = new tracking::ProductionChartView(services_.ask(), this);

    // The work on the left, the pace on the right; the lists and the chart
    // take what room there is.
    const int paceRows = 4;
    // The height is the header plus four rows plus the frame. Four is the most showPace fills: two
    // salesperson lines and two hotel lines.
    roomPace_->setFixedHeight(roomPace_->horizontalHeader()->sizeHint().height() +
                              paceRows * roomPace_->verticalHeader()->defaultSectionSize() +
                              2 * roomPace_->frameWidth() + 2);
    auto* left = new QVBoxLayout;
    left->addLayout(dayWork, 3);
    left->addLayout(behindBox, 2);
    auto* right = new QVBoxLayout;
    right->addLayout(pace);
    right->addWidget(chart_, 1);
    auto* grid = new QHBoxLayout;
    grid->addLayout(left, 1);
    grid->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid, 1);

    // F9 anywhere in the window, as in Traces.
    auto* doneNext = new QAction(this);
    doneNext->setShortcut(QKeySequence(Qt::Key_F9));
    // F9 fires while focus is anywhere inside this window, but not from other MDI windows.
    doneNext->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(doneNext);
    // Wraps each action so that anything it throws goes to shared::runGuarded under that action's
    // name instead of leaving the slot.
    auto guarded = [this](auto work, const QString& what) {
        return [this, work, what] { shared::runGuarded(this, work, what); };
    };
    connect(doneNext, &QAction::triggered, this,
            guarded([this] { openCurrentTrace(true); }, QStringLiteral("Done & Next")));
    connect(doneButton_, &QPushButton::clicked, this,
            guarded([this] { openCurrentTrace(true); }, QStringLiteral("Done & Next")));
    connect(openButton_, &QPushButton::clicked, this,
            guarded([this] { openCurrentTrace(false); }, QStringLiteral("Open Trace")));
    connect(dueList_, &QTableWidget::cellDoubleClicked, this,
            guarded([this] { openCurrentTrace(false); }, QStringLiteral("Open Trace")));
    connect(refreshButton, &QPushButton::clicked, this, guarded([this] { refresh(); }, QStringLiteral("Refresh")));

    // A store writes a table more than once; one refresh after it settles.
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    // Each change restarts the single-shot timer. Example: three writes 100 ms apart give one
    // refresh about 400 ms after the third.
    settle_->setInterval(400);
    connect(settle_, &QTimer::timeout, this, guarded([this] { refreshStored(); }, QStringLiteral("Refresh")));
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // The room pace reads a million tracking records: only a change to
        // them or to the accounts is worth reading them again.
        const QString name = QFileInfo(path).fileName().toUpper();
        // Only these two tables mark the pace stale; a change to traces or calls rereads just the
        // day's work.
        if (name == QLatin1String("SALES.DBF") || name == QLatin1String("ACCOUNT.DBF")) paceStale_ = true;
        settle_->start();
    });

    // Empty data is what salesId() returns for all salespeople.
    salesperson_->addItem(QStringLiteral("All salespeople"), QString());
    const std::string remembered = shared::storedTodaySalesperson(shared::settings().ProgramFolder, data::loginName());
    // A failure reading the salespeople still leaves the window open, offering only the "All"
    // choice.
    shared::runGuarded(
        this,
        [&] {
            for (const std::string& id : salespeople(folder_))
                salesperson_->addItem(QString::fromStdString(id), QString::fromStdString(id));
        },
        windowTitle());
    if (!remembered.empty()) {
        // A remembered id that no account names any more is still offered, so the stored choice
        // survives.
        if (salesperson_->findData(QString::fromStdString(remembered)) < 0)
            salesperson_->addItem(QString::fromStdString(remembered), QString::fromStdString(remembered));
        salesperson_->setCurrentIndex(salesperson_->findData(QString::fromStdString(remembered)));
    }
    // Connected only after filling and selecting, so setting up neither stores the choice nor
    // refreshes.
    connect(salesperson_, &QComboBox::currentIndexChanged, this, [this] { salespersonChosen(); });

    shared::runGuarded(
        this, [&] { refresh(); }, windowTitle());
    // Every column of the lists and the pace, where the screen has room.
    resize(1240, 800);
}

TodayWindow::~TodayWindow() = default;

// Reads the item's data rather than its text, so the "All" entry yields an empty id.
std::string TodayWindow::salesId() const { return salesperson_->currentData().toString().toStdString(); }

void TodayWindow::salespersonChosen() {
    // The choice is stored per login name before the refresh, so it is kept even when the refresh
    // fails.
    shared::storeTodaySalesperson(shared::settings().ProgramFolder, data::loginName(), salesId());
    shared::runGuarded(
        this, [&] { refresh(); }, QStringLiteral("Refresh"));
}

bool TodayWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dueList_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            shared::runGuarded(
                this, [&] { openCurrentTrace(false); }, QStringLiteral("Open Trace"));
            // Consuming the key stops the list from handling Enter itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Falls back to the system date when the services carry no clock.
db::Date TodayWindow::currentDay() const { return services_.today ? services_.today() : db::Date::today(); }

void TodayWindow::refresh() {
    // today_ is set first; every reader below takes its date from it.
    today_ = currentDay();
    dateLabel_->setText(
        english().toString(QDate(today_.year(), today_.month(), today_.day()), QStringLiteral("dddd, MM/dd/yy")));
    watchTables();
    showDayWork();
    readPaceAway();
}

void TodayWindow::refreshStored() {
    // Past midnight every figure moves on a day.
    if (paceStale_ || currentDay() != today_) return refresh();
    watchTables();
    showDayWork();
}

void TodayWindow::watchTables() {
    // A table replaced by an import is a new file: watch afresh each time.
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    for (const char* name : kTablesRead)
        if (const auto path = data::findFileIgnoringCase(folder_, name))
            watcher_->addPath(QString::fromStdString(*path));
}

void TodayWindow::showDayWork() {
    // Remembers the current trace's record number before the list is rebuilt. Afterwards that
    // record's new row is made current, or row 0 when it has gone. Example: record 57 moving from
    // row 3 to row 2 stays selected.
    const uint32_t kept = dueList_->currentRow() >= 0 && dueList_->currentRow() < int(due_.size())
                              ? due_[std::size_t(dueList_->currentRow())].recno
                              : 0;
    due_ = dueTraces(folder_, today_, salesId());
    dueList_->setRowCount(int(due_.size()));
    int keptRow = 0;
    for (int r = 0; r < int(due_.size()); ++r) {
        const DueTrace& t = due_[std::size_t(r)];
        const QString texts[] = {shown(t.date),
                                 QString::fromStdString(t.traceCode),
                                 QString::fromStdString(t.description),
                                 QString::fromStdString(t.account),
                                 QString::fromStdString(t.contact),
                                 QString::fromStdString(t.phone)};
        // Overdue rows are red in every column, and the tooltip gives the same signal in words.
        const bool overdue = traces::isOverdue(t.date, today_);
        for (int c = 0; c < 6; ++c) {
            QTableWidgetItem* item = cell(texts[c]);
            if (overdue) {
                item->setForeground(Qt::red);
                item->setToolTip(QStringLiteral("overdue"));
            }
            dueList_->setItem(r, c, item);
        }
        if (t.recno == kept) keptRow = r;
    }
    dueList_->resizeColumnsToContents();
    // Only sets a current cell when there is a row, since row 0 would not exist.
    if (!due_.empty()) dueList_->setCurrentCell(keptRow, 0);
    dueCaption_->setText(QStringLiteral("Traces &due today and overdue: %1").arg(due_.size()));
    openButton_->setEnabled(!due_.empty());
    doneButton_->setEnabled(!due_.empty());

    // The call pace is reread together with the day's work on each refresh, on the GUI thread.
    const CallPace calls = callPace(folder_, today_, salesId());
    callPace_->setText(QStringLiteral("Calls logged this week (from %1): %2.  Last week's same days (%3 to %4): %5.")
                           .arg(shown(calls.thisWeekFrom))
                           .arg(calls.thisWeek)
                           .arg(shown(calls.lastWeekFrom), shown(calls.lastWeekTo))
                           .arg(calls.lastWeek));
}

void TodayWindow::readPaceAway() {
    paceShown_ = false;
    paceStale_ = false;
    // Each read gets a new generation; only the latest one may show its result.
    const int generation = ++generation_;
    // The figures shown stay until the new ones arrive: no blank flash.
    roomPace_->setToolTip(QStringLiteral("Reading the room production..."));
    QPointer<TodayWindow> self(this);
    // Captures copies of the folder, the date and the id, so the thread never reads the window's
    // members. self travels only to be checked back on the GUI thread.
    QThreadPool::globalInstance()->start([self, generation, folder = folder_, today = today_, who = salesId()] {
        std::optional<RoomPace> pace;
        QString error;
        try {
            pace = roomPace(folder, today, who);
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
        // Queued to qApp, so the lambda runs on the GUI thread, where generation_ and the widgets
        // can be touched.
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, pace = std::move(pace), error] {
                // A later refresh (or a closed window) no longer wants these.
                if (!self || self->generation_ != generation) return;
                if (pace)
                    self->showPace(*pace);
                else
                    self->showPaceError(error);
            },
            Qt::QueuedConnection);
    });
}

void TodayWindow::showPace(const RoomPace& pace) {
    const std::string who = salesId();
    // The references point into pace, which lives for the whole call.
    struct Line {
        QString what;
        const tracking::Production& now;
        const tracking::Production& before;
    };
    const tracking::ScorecardRow& mine = pace.accounts.totals;
    std::vector<Line> lines;
    // The salesperson's lines appear only when one is chosen: two rows or four.
    if (!who.empty()) {
        const QString accounts = QString::fromStdString(who);
        lines.push_back({QStringLiteral("Month, ") + accounts, mine.thisMonth, mine.thisMonthLastYear});
        lines.push_back({QStringLiteral("Year, ") + accounts, mine.thisYear, mine.lastYear});
    }
    lines.push_back({QStringLiteral("Month, hotel"), pace.hotel.thisMonth, pace.hotel.thisMonthLastYear});
    lines.push_back({QStringLiteral("Year, hotel"), pace.hotel.thisYear, pace.hotel.lastYear});
    roomPace_->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const Line& l = lines[std::size_t(r)];
        roomPace_->setItem(r, 0, cell(l.what));
        roomPace_->setItem(r, 1, cell(number(l.now.roomNights), true));
        roomPace_->setItem(r, 2, cell(number(l.before.roomNights), true));
        roomPace_->setItem(r, 3, cell(change(l.now.roomNights, l.before.roomNights), true));
        roomPace_->setItem(r, 4, cell(money(l.now.revenue), true));
        roomPace_->setItem(r, 5, cell(money(l.before.revenue), true));
    }
    roomPace_->resizeColumnsToContents();
    // Replaces the "Reading..." tooltip that readPaceAway set.
    roomPace_->setToolTip(QStringLiteral("Month and year to date against the same days last year (to %1)")
                              .arg(shown(pace.accounts.lastYearTo)));

    behind_->setRowCount(int(pace.furthestBehind.size()));
    for (int r = 0; r < int(pace.furthestBehind.size()); ++r) {
        const tracking::ScorecardRow& row = pace.furthestBehind[std::size_t(r)];
        behind_->setItem(r, 0, cell(QString::fromStdString(row.accountName)));
        behind_->setItem(r, 1, cell(QString::fromStdString(row.salesId)));
        behind_->setItem(r, 2, cell(number(row.thisYear.roomNights), true));
        behind_->setItem(r, 3, cell(number(row.lastYear.roomNights), true));
        behind_->setItem(r, 4, cell(number(tracking::roomNightsBehind(row)), true));
        behind_->setItem(r, 5, cell(change(row.thisYear.roomNights, row.lastYear.roomNights), true));
    }
    behind_->resizeColumnsToContents();

    // The chart shows the selected accounts against their totals; with no salesperson they are all
    // accounts.
    chart_->setChart(tracking::productionChart(
        pace.accounts, mine,
        who.empty() ? QStringLiteral("Whole hotel") : QString::fromStdString(who) + QStringLiteral("'s accounts")));
    paceShown_ = true;
}

void TodayWindow::showPaceError(const QString& message) {
    // One row hides any older figures in this table; the behind list and the chart keep what they
    // showed.
    roomPace_->setRowCount(1);
    roomPace_->setItem(0, 0, cell(QStringLiteral("The room production could not be read: ") + message));
    roomPace_->resizeColumnsToContents();
    paceShown_ = true;
}

void TodayWindow::openCurrentTrace(bool doneAndNext) {
    const int row = dueList_->currentRow();
    // With nothing due there is no current row, so the user is told instead.
    if (row < 0 || row >= int(due_.size())) {
        services_.ask().information(this, QStringLiteral("No trace is due: there is none to open."));
        return;
    }
    const std::string who = salesId();
    // The caption describes the same filter the Traces window is opened on.
    const QString text = QStringLiteral("Due by ") + shown(today_) +
                         (who.empty() ? QString() : QStringLiteral(" for ") + QString::fromStdString(who));
    traces::TTraces* window =
        traces::OpenTracesAt(area_, dueTracesFilter(today_, who), text, due_[std::size_t(row)].recno, services_);
    // Done & Next runs only when the Traces window stands on the chosen trace, so it never acts on
    // a different record.
    if (doneAndNext && window && window->currentRecno() == due_[std::size_t(row)].recno) window->doneAndNext();
}

TodayWindow* OpenToday(QMdiArea& area, const std::string& dataFolder, shared::WindowServices services) {
    // One Today window per area: an open one is activated and returned, and the services passed
    // here are then unused.
    for (QMdiSubWindow* sub : area.subWindowList()) {
        if (auto* open = qobject_cast<TodayWindow*>(sub->widget())) {
            area.setActiveSubWindow(sub);
            return open;
        }
    }
    auto* window = new TodayWindow(area, dataFolder, std::move(services));
    shared::showMdiChildAtItsSize(area, window);
    return window;
}

}  // namespace vv::today
