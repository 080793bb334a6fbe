/*
 * Builds the traces window on the record-window frame. The toolbar and the details page are made
 * at construction. The tables, grid columns and row colouring are set up once openTables runs, and
 * the frame calls the entry hooks around Add, Edit, Copy, OK and closing. The three code fields
 * check their codes through TraceCodeRules, which openTables creates over the accounts,
 * salesperson and trace-code tables. Complete, Find and Print act on the main table and the grid's
 * selection. Two free functions open a new window that is already filtered.
 */
#include "traces/traces_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/record_key.h"
#include "db/table.h"
#include "shared/standard_lookups.h"
#include "shared/code_field.h"
#include "shared/date_field.h"
#include "shared/error_box.h"
#include "shared/field_binder.h"
#include "shared/field_text.h"
#include "shared/form_rows.h"
#include "shared/lookup_dialog.h"
#include "shared/mdi_child.h"
#include "shared/record_grid.h"
#include "shared/settings.h"
#include "shared/type_keys.h"
#include "shared/user_interaction.h"
#include "traces/done_and_next.h"
#include "traces/next_office_day_command.h"
#include "traces/trace_calendar_export.h"
#include "traces/trace_filter_dialog.h"
#include "traces/trace_letter.h"
#include "traces/trace_report.h"

namespace vv::traces {

namespace {

using shared::CodeField;
using shared::EntryAction;
using shared::LookupRequest;

// A trace rule reads its code from the trace itself.
shared::CodeCheck::LookUp traceExitCheck(std::function<shared::CodeLookup()> rule, QLabel* label) {
    // The frame hands in the typed code, which is ignored because each rule reads the code
    // straight from the trace record.
    return shared::RecordWindow::exitCheck([rule = std::move(rule)](const std::string&) { return rule(); }, label);
}

}  // namespace

// The toolbar and the details page only capture this in lambdas, which read rules_, mainTable()
// and salespeople_ when they run, not while they are built.
TTraces::TTraces(shared::WindowServices services, QWidget* parent)
    : RecordWindow({QStringLiteral("B&rowse Traces"), QStringLiteral("Trace Deta&ils"), true}, std::move(services),
                   parent) {
    setWindowTitle(QStringLiteral("Traces/Appointments"));
    setObjectName(QStringLiteral("Traces"));
    mainBar()->setWindowTitle(QStringLiteral("Traces"));
    entryBar()->setWindowTitle(QStringLiteral("OKCancel"));
    buildToolbar();
    buildDetails();
}

TTraces::~TTraces() = default;

void TTraces::buildToolbar() {
    addBarButton(QStringLiteral("&Add   "), [this] { addTrace(); });
    addBarButton(QStringLiteral("&Edit  "), [this] { editTrace(); });
    addBarButton(QStringLiteral("&Delete  "), [this] { deleteTrace(); });
    addBarButton(QStringLiteral("C&opy"), [this] { copyTrace(); });
    addBarButton(QStringLiteral("&Complete  "), [this] { complete(); });
    // The doubled ampersand shows a single "&" in the caption, and "&N" makes Alt+N the button's
    // key.
    QAction* doneNext = addBarButton(QStringLiteral("Done && &Next"), [this] { doneAndNext(); });
    // F9 from anywhere in the window, the grid above all.
    doneNext->setShortcut(QKeySequence(Qt::Key_F9));
    doneNext->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    doneNext->setToolTip(QStringLiteral("Done & Next (F9)"));
    // Adding the action to the window as well lets F9 fire while focus sits in the grid or in a
    // details editor.
    addAction(doneNext);
    nextOfficeDay_ = new NextOfficeDayCommand(*this, *mainBar());
    // Both helpers get the window itself and are reached only through doneAndNext and the two Next
    // Office Day methods.
    doneAndNext_ = new DoneAndNext(*this);
    addBarSeparator();
    addBarButton(QStringLiteral("&Find "), [this] { find(); });
    addBarButton(QStringLiteral("&Print "), [this] { print(); });
    addSaveListButton(QStringLiteral("Traces.csv"));
    addPrintLabelsButton(QStringLiteral("Trace Labels.pdf"));
    addLettersMenu(
        [this](const db::Table& trace, QDate today) { return traceLetterValues(trace, salespeople_, today); });
    // Every letter of its caption is taken by a neighbour or a menu: a key of
    // its own instead, which works on the window even when a narrow screen
    // folds the button into the toolbar's overflow. It comes after Letters
    // so that Letters, whose Alt+L needs its button shown, stays on a
    // 1024-pixel screen.
    QAction* calendar = addBarButton(QStringLiteral("Save as Calendar..."), [this] { saveAsCalendar(); });
    calendar->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    calendar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    calendar->setToolTip(QStringLiteral("Save as Calendar (Ctrl+Shift+C)"));
    addAction(calendar);
    addBarSeparator();
    addNavigationButtons();
}

void TTraces::buildDetails() {
    QWidget* page = detailsPage();
    shared::FormRows rows(page);

    // --- File code: a new trace takes the account's name, address,
    // salesperson and user codes; an unknown code is refused in any state.
    accountName_ = addDescriptionLabel(page);
    {
        shared::CodeFieldSetup s;
        s.field = "FILE_CODE";
        s.lookup = shared::accountLookup();
        s.texts = {QStringLiteral("Account Not Found!"), QStringLiteral("Invalid File Code")};
        // Runs when focus leaves the field. The rule may rewrite the trace, and the label shows
        // the account name it returns.
        s.lookUp = traceExitCheck([this] { return rules_->fileCode(*mainTable()); }, accountName_);
        fileCode_ = addCodeField(std::move(s), accountName_, page);
    }
    rows.addLine(QStringLiteral("File Code:"), fileCode_, accountName_);

    // The event number is kept out of sight, its label shown; storing aligns it.
    QLineEdit* eventNo = addTextField("EVENT_NO", page, true);
    // Hidden, while its row shows the caption beside an empty placeholder widget.
    eventNo->hide();
    rows.addLine(QStringLiteral("Event No:"), new QWidget(page));

    weekday_ = addDescriptionLabel(page);
    trace_ = addDateField("TRACE_DATE", page, false);
    // The weekday label is refreshed as focus leaves the date field.
    showWeekdayOnExit(trace_, "TRACE_DATE", weekday_);
    rows.addLine(QStringLiteral("Trace Date:"), trace_);

    rows.addLine(QStringLiteral("Account Name:"), addTextField("ACCT_NAME", page));

    // --- Contact: salutation, the first name whose button picks a contact, last name.
    const shared::ContactRow contactRow = addContactRow(page, shared::ContactPick::ByFirstName, traceContactFields());
    contact_ = contactRow.pick;
    rows.addLine(QStringLiteral("Contact Name:"), contactRow.row);
    addAddressRows(rows, page, false);

    // --- Salesperson: closing its lookup without a choice empties it.
    salespersonName_ = addDescriptionLabel(page);
    {
        shared::CodeFieldSetup s;
        s.field = "SALES_ID";
        // This is the only code field here that turns off upper-casing.
        s.upperCase = false;
        s.lookup = shared::salespersonLookup();
        s.texts = {QStringLiteral("Unknown Salesperson!"), QStringLiteral("Invalid Sales ID")};
        s.lookUp = traceExitCheck([this] { return rules_->salesId(*mainTable()); }, salespersonName_);
        salesId_ = addCodeField(std::move(s), salespersonName_, page);
        // The frame's own click handling is cut off, so the button runs the lookup here and passes
        // the result to salespersonPicked, which writes it even when it is empty.
        disconnect(salesId_->button(), nullptr, salesId_, nullptr);
        connect(salesId_->button(), &QToolButton::clicked, this, [this] {
            shared::runGuarded(
                this,
                [this] { salespersonPicked(shared::RunLookup(services().ask(), salesId_->setup().lookup, this)); },
                windowTitle());
        });
    }
    rows.addLine(QStringLiteral("Sales Rep:"), salesId_, salespersonName_);

    // --- Trace code: its description goes into TRACE_DESC, also while editing.
    {
        shared::CodeFieldSetup s;
        s.field = "TRACE_CODE";
        // The lookup runs over the trace-code table on tr_code and shows the code and the
        // description columns.
        s.lookup = {"traccode",
                    "",
                    "tr_code",
                    "",
                    "Trace Code Lookup",
                    {"tr_code", "tr_desc"},
                    {"Trace Code", "Trace Description"}};
        // There is no not-found text: a refused code only gets the invalid text.
        s.texts = {QString(), QStringLiteral("Invalid Trace Code")};
        s.lookUp = [this](const std::string&) -> std::optional<QString> {
            const shared::CodeLookup check = rules_->traceCode(*mainTable());
            // The description editor shows what the rule wrote, found or not.
            QTimer::singleShot(0, this, [this] { fields().load(); });
            // nullopt marks the code as refused; an empty text accepts it, since there is no label
            // to fill.
            if (!check.found) return std::nullopt;
            return QString();
        };
        traceCode_ = addCodeField(std::move(s), nullptr, page);
    }
    rows.addLine(QStringLiteral("Trace Code:"), traceCode_);
    rows.addLine(QStringLiteral("Description:"), addTextField("TRACE_DESC", page));
    QLineEdit* status = addTextField("STATUS", page, true);
    // One character, enough for the O and C status codes.
    status->setMaxLength(1);
    rows.addLine(QStringLiteral("Status (O/C):"), status);
    rows.addLine(QStringLiteral("Completed:"), addDateField("COMP_DATE", page, false));
    rows.addWide(addMemoField("MEMO", page));
    rows.finish();

    // The notes of the current trace under the grid, and the account line.
    addBrowseNotes("MEMO", QStringLiteral("Notes of the highlighted trace"));
    // The account line is built outside the details page and appended to the browse layout below
    // the grid and the notes.
    auto* accountRow = new QWidget(this);
    auto* accountLayout = new QHBoxLayout(accountRow);
    accountLayout->setContentsMargins(0, 0, 0, 0);
    auto* accountCaption = new QLabel(QStringLiteral("Account:"), accountRow);
    accountCaption->setStyleSheet(QStringLiteral("color: blue;"));
    account_ = new QLabel(accountRow);
    accountLayout->addWidget(accountCaption);
    accountLayout->addWidget(account_, 1);
    browseLayout()->addWidget(accountRow);
}

QWidget* TTraces::editorOf(const std::string& field) const { return fields().editorOf(field); }

// ---------------------------------------------------------------- FormShow

void TTraces::openTables() {
    // The DATE index gives the grid its trace date order.
    db::Table& traces = openTable("TRACES.dbf");
    traces.setIndexName("DATE");
    accounts_ = &openTable("account.dbf");
    accounts_->setIndexName("FILE_CODE");
    traceCodes_ = &openTable("TRACCODE.DBF");
    traceCodes_->setIndexName("TR_CODE");
    salespeople_ = &openTable("MASTPER.DBF");
    salespeople_->setIndexName("SALES_ID");
    // The rules keep pointers to these three tables, so they can only be made after all three are
    // open.
    rules_ = std::make_unique<TraceCodeRules>(TraceCodeTables{accounts_, salespeople_, traceCodes_});

    setMainTable(traces, {{"TRACE_DATE", QStringLiteral("Trace Date")},
                          {"FILE_CODE", QStringLiteral("File Code")},
                          {"EVENT_NO", QStringLiteral("Event#")},
                          {"TRACE_CODE", QStringLiteral("Code")},
                          {"TRACE_DESC", QStringLiteral("Description")},
                          {"C_FIRST", QStringLiteral("First")},
                          {"C_LAST", QStringLiteral("Last")},
                          {"SALES_ID", QStringLiteral("Sales")},
                          {"MEMO", QStringLiteral("Notes")},
                          {"C_PHONE", QStringLiteral("Phone")},
                          {"C_EXT", QStringLiteral("Ext")},
                          {"COMP_DATE", QStringLiteral("COMP_DATE")},
                          {"COMP_BY", QStringLiteral("COMP_BY")},
                          {"STATUS", QStringLiteral("STATUS")},
                          {"EXPORTED", QStringLiteral("Exported")},
                          {"LOCCODE", QString()},
                          {"FROM_ID", QString()},
                          {"COUNT", QString()},
                          {"VLF", QString()}});
    // Hides the last four columns of the list above, LOCCODE through VLF, the ones with empty
    // titles; the numbers must change if columns are added before them.
    for (int column = 15; column < 19; ++column) grid()->setColumnHidden(column, true);
    // Overdue rows in red, whatever their status.
    grid()->tableModel().setRowStyler([this](const db::Table& t) {
        shared::RowStyle style;
        // today() is read on each styling call, so the set of red rows follows the current date.
        if (isOverdue(t.getDate("TRACE_DATE"), today())) {
            style.text = Qt::red;
            style.note = QStringLiteral("overdue");
        }
        return style;
    });
    grid()->reload();
    // A recno of 0 means there is no current record, for example in an empty list, and leaves the
    // account line empty.
    account_->setText(QString::fromStdString(traces.recno() ? traces.getText("ACCT_NAME") : std::string()));
    // From here on, the line under the grid follows every move of the current record.
    connect(grid(), &shared::RecordGrid::currentRecordChanged, this, [this] {
        db::Table* t = mainTable();
        account_->setText(t && t->recno() ? QString::fromStdString(t->getText("ACCT_NAME")) : QString());
    });

    // A missing Letters.dbf stops here: the texts below keep their old values.
    loadLetters();
    shared::TypeKeys(QStringLiteral(" "));
}

// ---------------------------------------------------------------- entries

void TTraces::rememberCopiedFields() {
    // Cleared first so a later Copy never carries values from an earlier one; writeInitialValues
    // replays these pairs on Copy.
    copied_.clear();
    for (const std::string& field : copiedTraceFields()) copied_.emplace_back(field, mainTable()->getText(field));
}

void TTraces::writeInitialValues(EntryAction action) {
    db::Table& trace = *mainTable();
    if (action == EntryAction::Add) {
        // Add starts as an open trace; Edit writes nothing and leaves the record as stored.
        trace.setText("STATUS", kOpen);
    } else if (action == EntryAction::Copy) {
        for (const auto& [field, value] : copied_) shared::setFitted(trace, field, value);
    }
}

std::vector<shared::RequiredCheck> TTraces::requiredChecks() {
    std::vector<shared::RequiredCheck> checks;
    for (const std::string& field : traceRequiredFields()) {
        // A missing last name sends the user to the contact pick.
        QWidget* focus = field == "C_LAST" ? editorOf("C_FIRST") : editorOf(field);
        checks.push_back(requiredField(field, focus));
    }
    return checks;
}

void TTraces::writeStamps(shared::EntryKind kind) {
    // The key maker is passed as a function, so a key is made only when a new trace is stamped.
    writeTraceStamps(*mainTable(), {kind, today(), [] { return data::makeRecordKey(); }});
}

void TTraces::closeEvent(QCloseEvent* event) {
    // An edited trace is kept as it stands, stamped as OK stamps it, so the
    // next export sends the change; a new one is dropped.
    if (db::Table* trace = mainTable()) {
        shared::runGuarded(
            this,
            [this, trace] {
                // In Edit the trace is stamped and posted; in Insert it is cancelled; in Browse
                // nothing is done.
                if (trace->state() == db::Table::State::Edit) {
                    writeStamps(shared::EntryKind::Existing);
                    trace->post();
                } else if (trace->state() == db::Table::State::Insert) {
                    trace->cancel();
                }
            },
            windowTitle());
    }
    // The frame's own close handling comes after the trace has been posted or cancelled.
    RecordWindow::closeEvent(event);
}

// ---------------------------------------------------------------- lookups

void TTraces::salespersonPicked(const std::string& salesId) {
    db::Table* trace = mainTable();
    // A pick made while browsing is ignored; otherwise the code is written, even an empty one, and
    // every editor reloads to show it.
    if (!trace || trace->state() == db::Table::State::Browse) return;
    trace->setText("SALES_ID", salesId);
    fields().load();
}

// ---------------------------------------------------------------- commands

void TTraces::deleteTrace() {
    deleteCurrent(QStringLiteral("Delete This Trace?"), QStringLiteral("Delete Trace"), "TRACE_DATE");
}

void TTraces::complete() {
    db::Table* traces = mainTable();
    // Nothing happens while an entry is open or when there is no current record.
    if (!traces || inEntryMode() || currentRecno() == 0) return;
    shared::UserInteraction& ask = services().ask();
    const std::vector<uint32_t> selected = grid()->selectedRecnos();
    // Only the current row's status decides; every selected row is then closed or re-opened,
    // whatever its own status is.
    switch (completeAction(traces->getText("STATUS"))) {
        case CompleteAction::Close: {
            if (!ask.askQuestion(this, QStringLiteral("Close Traces"), QStringLiteral("Close Traces?"))) return;
            shared::AddCallPrefill last;
            keepingPlace([&] {
                // COMP_BY takes SalesId from the settings; keepingPlace wraps the loop, which
                // moves the table's cursor record by record.
                last = closeTraces(*traces, {selected.begin(), selected.end()}, today(), shared::settings().SalesId);
            });
            if (ask.askQuestion(this, QStringLiteral("Add New Sales Call"), QStringLiteral("Add New Sales Call?")))
                services().openCall(last, this, [](const std::optional<shared::AddCallPrefill>&) {});
            break;
        }
        case CompleteAction::Reopen:
            if (!ask.askQuestion(this, QStringLiteral("Re-Open Traces"), QStringLiteral("Re-Open Traces?"))) return;
            keepingPlace([&] { reopenTraces(*traces, {selected.begin(), selected.end()}, today()); });
            break;
        // For any other status no question is asked and nothing changes.
        case CompleteAction::None: break;
    }
}

void TTraces::find() {
    findWith(RunTraceFilter(QString::fromLatin1(kTraceFilterCaption), lastFilter(), services(), this));
}

void TTraces::findWith(const shared::FilterResult& filter) {
    shared::FilterResult shown = filter;
    // A clearing filter shows the all-traces text instead of the dialog's own text.
    if (shared::filterAction(filter.expression) == shared::FilterAction::Clear)
        shown.filterText = QString::fromLatin1(kAllTraces);
    applyFilter(shown);
    if (db::Table* traces = mainTable()) {
        // The list restarts at the first record under the new filter.
        traces->first();
        grid()->showCurrentRecord();
    }
}

void TTraces::print() {
    printWith(RunTraceFilter(QString::fromLatin1(kTraceFilterCaption), lastFilter(), services(), this));
}

void TTraces::printWith(const shared::FilterResult& filter) {
    // A Keep answer prints nothing and leaves the list and its filter as they were.
    if (shared::filterAction(filter.expression) == shared::FilterAction::Keep) return;
    // The printed filter stays on the list afterwards.
    applyFilter(filter);
    auto setup = listReportSetup<TraceReportSetup>();
    // The print date comes from today's date when the report is made.
    setup.printed = qtToday();
    showReport(traceReport(setup));
}

void TTraces::saveAsCalendar() {
    if (!mainTable() || !grid() || inEntryMode()) return;
    // The list is brought up to date before the table is read into the .ics file, which also takes
    // the trace-code table.
    bringListUpToDate();
    saveTracesAsCalendar(services().ask(), this, *mainTable(), *traceCodes_, QStringLiteral("Traces.ics"));
}

void TTraces::doneAndNext() { doneAndNext_->run(); }

void TTraces::moveSelectedToNextOfficeDay() { nextOfficeDay_->moveSelected(); }

void TTraces::moveOverdueToNextOfficeDay() { nextOfficeDay_->moveOverdue(); }

TTraces* OpenTraces(QMdiArea& area, const std::string& value, const std::string& /*mode*/,
                    shared::WindowServices services) {
    auto* window = new TTraces(std::move(services));
    shared::showMdiChild(area, window, true);
    if (db::Table* traces = window->mainTable()) {
        shared::runGuarded(
            window,
            [&] {
                // The open-traces filter replaces any earlier one, and the grid reloads starting
                // from the first open trace.
                traces->setFilter(openTracesFilter());
                traces->first();
                window->grid()->reload();
            },
            window->windowTitle());
    }
    // The label is written whether or not the window has a main table.
    window->filterTextLabel()->setText(openTracesFilterText(QString::fromStdString(value)));
    return window;
}

TTraces* OpenTracesAt(QMdiArea& area, const std::string& filter, const QString& filterText, uint32_t recno,
                      shared::WindowServices services) {
    auto* window = new TTraces(std::move(services));
    shared::showMdiChild(area, window, true);
    if (db::Table* traces = window->mainTable()) {
        shared::runGuarded(
            window,
            [&] {
                // The caller's filter expression is applied as given, and the grid then highlights
                // the record it names.
                traces->setFilter(filter);
                window->highlight(recno, 0);
            },
            window->windowTitle());
    }
    // The label shows the caller's text, which is written whether or not the window has a main
    // table.
    window->filterTextLabel()->setText(filterText);
    return window;
}

}  // namespace vv::traces
