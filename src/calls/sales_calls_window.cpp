/*
 * TSalesCalls is an MDI record window over SALECALL.DBF, built on RecordWindow. The constructor
 * lays out a toolbar and a details page of fields bound by name, and each code field looks its
 * code up through rules_. openTables opens the call list first, then the lookup tables, then
 * builds rules_ on them. The entry hooks work in turn: prepareEntry fixes whether a trace is
 * wanted, writeInitialValues fills a new or copied call, requiredChecks lists what must be
 * entered, and writeStamps and storeDependents split one CallStore's work, with store_ holding it
 * between them. Find and Print both run the call filter dialog, and the two free functions open
 * the window already filtered.
 */
#include "calls/sales_calls_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "calls/call_filter.h"
#include "calls/call_filter_dialog.h"
#include "calls/call_letter.h"
#include "calls/call_report.h"
#include "data/record_key.h"
#include "db/table.h"
#include "shared/standard_lookups.h"
#include "shared/code_field.h"
#include "shared/date_field.h"
#include "shared/form_rows.h"
#include "shared/error_box.h"
#include "shared/field_binder.h"
#include "shared/field_exit.h"
#include "shared/mdi_child.h"
#include "shared/record_grid.h"
#include "shared/settings.h"
#include "shared/field_text.h"
#include "shared/user_interaction.h"

namespace vv::calls {

namespace {

using shared::CodeField;
using shared::EntryAction;
using shared::LookupRequest;

}  // namespace

// The page titles and flag go to the base, which owns the browse and details pages. The toolbar
// and fields are built at once, while the tables are opened later in openTables.
TSalesCalls::TSalesCalls(shared::WindowServices services, QWidget* parent)
    : RecordWindow({QStringLiteral("B&rowse Calls"), QStringLiteral("Call Deta&ils"), true}, std::move(services),
                   parent) {
    setWindowTitle(QStringLiteral("Sales Calls"));
    setObjectName(QStringLiteral("SalesCalls"));
    mainBar()->setWindowTitle(QStringLiteral("SalesCalls"));
    entryBar()->setWindowTitle(QStringLiteral("OKCancel"));
    buildToolbar();
    buildDetails();
}

TSalesCalls::~TSalesCalls() = default;

void TSalesCalls::buildToolbar() {
    // "&" marks each button's keyboard accelerator; the labels' trailing spaces are kept as they
    // stand.
    addBarButton(QStringLiteral("&Add "), [this] { addCall(); });
    addBarButton(QStringLiteral("&Edit "), [this] { editCall(); });
    addBarButton(QStringLiteral("&Delete "), [this] { deleteCall(); });
    addBarButton(QStringLiteral("C&opy"), [this] { copyCall(); });
    addBarSeparator();
    addBarButton(QStringLiteral("&Find "), [this] { find(); });
    addBarButton(QStringLiteral("&Print "), [this] { print(); });
    addSaveListButton(QStringLiteral("Sales Calls.csv"));
    addPrintLabelsButton(QStringLiteral("Call Labels.pdf"));
    addBarButton(QStringLiteral("&Clipboard  "), [this] { copyAddress(); });
    // The lambda reads salespeople_ when a letter is made, not now. So it sees the table
    // openTables assigns after construction.
    addLettersMenu([this](const db::Table& call, QDate today) { return letterValuesOf(call, salespeople_, today); });
    addBarSeparator();
    addNavigationButtons();
}

// A helper for code fields that only offer a lookup and have no exit check; a null description
// label shows no name.
CodeField* TSalesCalls::codeField(const std::string& field, QLabel* description, bool upperCase, LookupRequest lookup) {
    shared::CodeFieldSetup setup;
    setup.field = field;
    setup.upperCase = upperCase;
    setup.lookup = std::move(lookup);
    return addCodeField(std::move(setup), description, detailsPage());
}

void TSalesCalls::buildDetails() {
    QWidget* page = detailsPage();
    shared::FormRows rows(page);

    // --- File code: a new call takes the account's name and address; an
    // unknown code stands while adding and is refused while editing.
    QLabel* accountName = addDescriptionLabel(page);
    {
        // The file code's exit check asks rules_ about the code against the current record and
        // shows the account name in accountName.
        shared::CodeFieldSetup s;
        s.field = "FILE_CODE";
        s.lookup = shared::accountLookup();
        s.texts = {QStringLiteral("Account Not Found!"), QStringLiteral("Invalid File Code")};
        s.lookUp =
            exitCheck([this](const std::string& code) { return rules_->fileCode(*mainTable(), code); }, accountName);
        // Returns false until rules_ exists. Once it does, whether a bad code is refused depends
        // on the table's state, and the comment above gives the two cases.
        s.rejectApplies = [this] { return rules_ && rules_->fileCodeRejected(mainTable()->state()); };
        fileCode_ = addCodeField(std::move(s), accountName, page);
    }
    rows.addLine(QStringLiteral("File Code:"), fileCode_, accountName);

    // The event number is kept out of sight; storing still normalises it.
    QLineEdit* eventNo = addTextField("EVENT_NO", page, true);
    // Hidden but still bound, so the value is loaded and stored with the call.
    eventNo->hide();

    date_ = addDateField("DATE", page, false);
    auto* postedOn = addTextField("POSTED_ON", page);
    postedOn->setReadOnly(true);
    // Shown, and selectable with the mouse, but no stop for Tab.
    postedOn->setFocusPolicy(Qt::ClickFocus);
    // Puts the call date, a "Posted On:" label and the read-only posting date on a single form
    // line.
    auto* dateRow = new QWidget(page);
    auto* dateLayout = new QHBoxLayout(dateRow);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->addWidget(date_);
    dateLayout->addWidget(new QLabel(QStringLiteral("Posted On:"), dateRow));
    dateLayout->addWidget(postedOn);
    rows.addLine(QStringLiteral("Date Of Call:"), dateRow);

    acctName_ = addTextField("ACCT_NAME", page);
    rows.addLine(QStringLiteral("Account Name:"), acctName_);

    // --- Contact: salutation, first name, and the last name whose button picks a contact.
    const shared::ContactRow contactRow = addContactRow(page, shared::ContactPick::ByLastName, callContactFields());
    // contact_ keeps the last name's pick button, with which a contact is chosen by last name.
    contact_ = contactRow.pick;
    rows.addLine(QStringLiteral("Contact Name:"), contactRow.row);

    // The title keeps the case it is typed in (upperCase false), and a null description label
    // shows no name.
    title_ = codeField("C_TITLE", nullptr, false,
                       {"titles", "", "title_name", "", "Title Lookup", {"title_name"}, {"Title Description"}});
    rows.addLine(QStringLiteral("Title:"), title_);
    addAddressRows(rows, page, true);

    // --- Salespeople, call type, trace.
    QLabel* salespersonName = addDescriptionLabel(page);
    {
        shared::CodeFieldSetup s;
        s.field = "SALES_ID";
        s.lookup = shared::salespersonLookup();
        s.texts = {QStringLiteral("Unknown Salesperson!"), QStringLiteral("Invalid Sales ID")};
        s.lookUp =
            exitCheck([this](const std::string& code) { return rules_->salesId(*mainTable(), code); }, salespersonName);
        salesId_ = addCodeField(std::move(s), salespersonName, page);
    }
    rows.addLine(QStringLiteral("Sales Rep:"), salesId_, salespersonName);

    QLabel* callTypeName = addDescriptionLabel(page);
    {
        shared::CodeFieldSetup s;
        s.field = "CALL_TYPE";
        // Call types are looked up in salecode on its sale_code key, and the list shows code and
        // description.
        s.lookup = {"salecode",
                    "sale_code",
                    "sale_code",
                    "",
                    "Sales Call Code Lookup",
                    {"sale_code", "sale_desc"},
                    {"Call Code", "Call Description"}};
        s.texts = {QStringLiteral("Unknown Call Type!"), QStringLiteral("Invalid Call Type")};
        s.lookUp =
            exitCheck([this](const std::string& code) { return rules_->callType(*mainTable(), code); }, callTypeName);
        callType_ = addCodeField(std::move(s), callTypeName, page);
    }
    rows.addLine(QStringLiteral("Call Type:"), callType_, callTypeName);

    // After the trace date is left, traceDay_ shows its weekday.
    traceDay_ = addDescriptionLabel(page);
    trace_ = addDateField("TRACE", page, false);
    showWeekdayOnExit(trace_, "TRACE", traceDay_);
    rows.addLine(QStringLiteral("Trace Date:"), trace_);

    QLabel* traceCodeName = addDescriptionLabel(page);
    {
        shared::CodeFieldSetup s;
        s.field = "TRACE_CODE";
        // Trace codes are looked up in traccode on tr_code, the same table and key CallStore uses
        // for the trace's description.
        s.lookup = {"traccode",
                    "tr_code",
                    "tr_code",
                    "",
                    "Trace Code Lookup",
                    {"tr_code", "tr_desc"},
                    {"Trace Code", "Trace Description"}};
        s.texts = {QStringLiteral("Unknown Trace Code!"), QStringLiteral("Invalid Trace Code")};
        s.lookUp =
            exitCheck([this](const std::string& code) { return rules_->traceCode(*mainTable(), code); }, traceCodeName);
        traceCode_ = addCodeField(std::move(s), traceCodeName, page);
    }
    rows.addLine(QStringLiteral("Trace Code:"), traceCode_, traceCodeName);

    QLabel* ccName = addDescriptionLabel(page);
    {
        shared::CodeFieldSetup s;
        s.field = "SALES_ID2";
        s.lookup = shared::salespersonLookup();
        s.texts = {QStringLiteral("Unknown Salesperson!"), QStringLiteral("Invalid Sales ID")};
        // The CC field has its own salesId2 rule, not SALES_ID's. The segment and user codes rerun
        // this check when they are left.
        s.lookUp = exitCheck([this](const std::string& code) { return rules_->salesId2(*mainTable(), code); }, ccName);
        salesId2_ = addCodeField(std::move(s), ccName, page);
    }
    rows.addLine(QStringLiteral("CC:"), salesId2_, ccName);

    // The notes take a full-width row of their own.
    rows.addWide(addMemoField("MEMO", page));

    // --- Segment and user codes, in a column of their own. Leaving any of
    // them checks the CC salesperson again; their own codes are not looked up.
    segment_ = codeField("SEGMENT", nullptr, true,
                         {"mastseg",
                          "segment",
                          "segment",
                          "",
                          "Market Segment Lookup",
                          {"segment", "segname"},
                          {"Code", "Segment Description"}});
    rows.addSideLine(QStringLiteral("Market Segment:"), segment_);
    // Filtered so that leaving the segment runs the CC check in eventFilter.
    segment_->edit()->installEventFilter(this);
    for (int n = 1; n <= 5; ++n) {
        const std::string number = std::to_string(n);
        CodeField* code = codeField("U_CODE" + number, nullptr, true,
                                    {"ufile" + number,
                                     "u_code" + number,
                                     "u_code" + number,
                                     "",
                                     "User Field Lookup",
                                     {"u_code" + number, "u_name" + number},
                                     {"Code", "Description"}});
        // n − 1 maps U_CODE1 to U_CODE5 onto slots 0 to 4.
        userCodes_[static_cast<std::size_t>(n - 1)] = code;
        // The labels are kept so openTables can set their text from the settings.
        userLabels_[static_cast<std::size_t>(n - 1)] = rows.addSideLine(QStringLiteral("User Field %1:").arg(n), code);
        code->edit()->installEventFilter(this);
    }
    rows.finish();

    // The notes of the current call under the grid.
    addBrowseNotes("MEMO", QStringLiteral("Notes of the highlighted call"));
}

// Maps a field name to its bound editor so a failed required check can move focus there.
QWidget* TSalesCalls::editorOf(const std::string& field) const { return fields().editorOf(field); }

// ---------------------------------------------------------------- FormShow

void TSalesCalls::openTables() {
    // The list first: without a table it only looks things up in (TRACES.DBF
    // missing, say), the window still shows the calls.
    db::Table& calls = openTable("SALECALL.DBF");
    // Opens newest first, the same DATEDESC order CallReportSetup defaults to.
    calls.setIndexName("DATEDESC");
    setMainTable(calls, {{"LOCCODE", QString()},
                         {"FILE_CODE", QStringLiteral("FILE CODE")},
                         {"ACCT_NAME", QStringLiteral("ACCT NAME")},
                         {"C_LAST", QStringLiteral("LAST")},
                         {"C_FIRST", QStringLiteral("First")},
                         {"DATE", QStringLiteral("DATE")},
                         {"CALL_TYPE", QStringLiteral("TYPE")},
                         {"SALES_ID", QStringLiteral("SALES ID")},
                         {"C_PHONE", QStringLiteral("Phone")},
                         {"C_EXT", QStringLiteral("Ext")},
                         {"MEMO", QStringLiteral("Memo")},
                         {"EVENT_NO", QStringLiteral("EVENT NO")}});
    // Column 0 is LOCCODE, which has an empty title and stays hidden.
    grid()->setColumnHidden(0, true);

    // Only opened after the list is set up, so a failure here still leaves the calls showing.
    traces_ = &openTable("TRACES.dbf");
    accounts_ = &openTable("account.dbf");
    accounts_->setIndexName("FILE_CODE");
    openTable("CONTACTS.dbf").setIndexName("FILE_CODE");
    callTypes_ = &openTable("SALECODE.DBF");
    callTypes_->setIndexName("SALE_CODE");
    traceCodes_ = &openTable("TRACCODE.DBF");
    traceCodes_->setIndexName("TR_CODE");
    salespeople_ = &openTable("MASTPER.DBF");
    salespeople_->setIndexName("SALES_ID");
    // rules_ is built only once all four lookup tables it reads are open.
    rules_ = std::make_unique<CallCodeRules>(CallCodeTables{accounts_, salespeople_, callTypes_, traceCodes_},
                                             CallForm::Window);

    // A missing Letters.dbf stops here: the captions and texts below keep
    // their old values, as they always have.
    loadLetters();
    // Slots 1 to 5 of UserFieldLabels retitle the five user code rows.
    for (int n = 1; n <= 5; ++n)
        userLabels_[static_cast<std::size_t>(n - 1)]->setText(
            QString::fromStdString(shared::settings().UserFieldLabels[n]));
}

// ---------------------------------------------------------------- entries

void TSalesCalls::prepareEntry(EntryAction action) {
    // An edited call gets a trace only when it had none; a new one always may.
    traceWanted_ = action != EntryAction::Edit || traceWantedOnEdit(*mainTable());
}

// The source call's fields are snapshot here, then written into the new record by
// writeInitialValues.
void TSalesCalls::rememberCopiedFields() {
    copied_.clear();
    for (const std::string& field : copiedCallFields()) copied_.emplace_back(field, mainTable()->getText(field));
}

void TSalesCalls::writeInitialValues(EntryAction action) {
    db::Table& call = *mainTable();
    const db::Date today = this->today();
    // Add and Copy both date the call today. Add also sets POSTED_ON, and Copy first writes the
    // snapshot fields.
    if (action == EntryAction::Add) {
        call.setDate("POSTED_ON", today);
        call.setDate("DATE", today);
    } else if (action == EntryAction::Copy) {
        for (const auto& [field, value] : copied_) shared::setFitted(call, field, value);
        call.setDate("DATE", today);
    }
}

std::vector<shared::RequiredCheck> TSalesCalls::requiredChecks() {
    std::vector<shared::RequiredCheck> checks;
    // Each condition becomes a check that focuses its field's editor.
    for (const RequiredCondition& condition : callRequiredConditions()) {
        QWidget* focus = editorOf(condition.focusField);
        // The condition's test is captured by value, so the check outlives the conditions list.
        checks.push_back({focus, [this, missing = condition.missing] { return missing(*mainTable()); }});
    }
    return checks;
}

void TSalesCalls::writeStamps(shared::EntryKind kind) {
    // emplace replaces any store left from an earlier entry. The store's kind and traceWanted_ fix
    // whether it stamps the call as new and writes a trace.
    store_.emplace(*mainTable(), *traces_, *traceCodes_,
                   CallStoreSetup{CallForm::Window, kind, traceWanted_, today(), [] { return data::makeRecordKey(); }});
    store_->beforePost();
}

void TSalesCalls::storeDependents(shared::EntryKind) {
    // If writeStamps never ran, there is nothing to do. The reset means the next entry starts
    // without this one's state.
    if (store_) store_->afterPost();
    store_.reset();
}

bool TSalesCalls::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // The cast holds because the event's type is FocusOut, whose events are QFocusEvent.
        const bool userLeft = edit && shared::userLeftField(edit, *static_cast<QFocusEvent*>(event));
        // The segment and the user codes share the CC salesperson's exit check.
        if (userLeft && inEntryMode() && watched != trace_->edit()) salesId2_->runExitCheck();
    }
    // Every event still goes on to the base class's filter.
    return RecordWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- commands

void TSalesCalls::deleteCall() {
    // The call's DATE is passed along with the question and caption.
    deleteCurrent(QStringLiteral("Delete This Sales Call?"), QStringLiteral("Delete Sales Call"), "DATE");
}

// The dialog starts from the last filter, so Find refines what is showing.
void TSalesCalls::find() { applyFilter(RunCallFilter(lastFilter(), services(), this)); }

void TSalesCalls::print() { printReport(RunCallFilter(lastFilter(), services(), this)); }

void TSalesCalls::printReport(const shared::FilterResult& filter) {
    // Keep leaves everything as it is and prints nothing.
    const shared::FilterAction action = shared::filterAction(filter.expression);
    if (action == shared::FilterAction::Keep) return;
    applyFilter(filter);
    // The address is asked for only on Apply. Any other action that goes on reuses printAddress_
    // from the last answer.
    if (action == shared::FilterAction::Apply)
        printAddress_ = services().ask().askYesNo(this, QString::fromLatin1(kPrintAddressCaption),
                                                  QString::fromLatin1(kPrintAddressQuestion));
    // The setup starts from the list's current state and adds the address choice and today's date.
    auto setup = listReportSetup<CallReportSetup>();
    setup.address = printAddress_;
    setup.printed = qtToday();
    showReport(callReport(setup));
}

void TSalesCalls::copyAddress() {
    db::Table* call = mainTable();
    // Does nothing with no table or no current record (record number 0).
    if (!call || currentRecno() == 0) return;
    const shared::LetterValues values = letterValuesOf(*call, salespeople_, qtToday());
    QGuiApplication::clipboard()->setText(shared::addressBlock(values));
    // A beep, then a message that the contact was copied.
    services().ask().beep();
    services().ask().information(this, QString::fromLatin1(kContactCopied));
}

TSalesCalls* OpenSalesCalls(QMdiArea& area, const std::string& filter, shared::WindowServices services) {
    auto* window = new TSalesCalls(std::move(services));
    shared::showMdiChild(area, window, true);
    // mainTable may be null when opening failed. The filter and reload run guarded, with errors
    // reported under the window's title.
    if (db::Table* calls = window->mainTable()) {
        shared::runGuarded(
            window,
            [&] {
                calls->setFilter(filter);
                window->grid()->reload();
            },
            window->windowTitle());
    }
    // The label is set even when no table opened.
    window->filterTextLabel()->setText(openCallsFilterText(filter));
    return window;
}

TSalesCalls* OpenSalesCallsOfAccount(QMdiArea& area, const std::string& fileCode, shared::WindowServices services) {
    auto* window = new TSalesCalls(std::move(services));
    shared::showMdiChild(area, window, true);
    // Narrowed as the filter dialog narrows to a file code, so the label and
    // the report's heading read as they would after Find.
    CallFilterEntries entries;
    entries.fileCode = QString::fromStdString(fileCode);
    // Only the file code is set in the entries, so buildCallFilter narrows to that one account.
    window->applyFilter(buildCallFilter(entries, shared::settings().UserFieldLabels));
    return window;
}

}  // namespace vv::calls
