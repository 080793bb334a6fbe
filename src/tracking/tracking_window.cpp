/*
 * Implements the daily tracking window on top of RecordWindow. It builds the toolbar and a details
 * form, opens SALES.DBF together with the account, segment and optional rate-code tables, and
 * leaves the record rules to a TrackingEntry made in openTables. The overridden hooks let
 * RecordWindow run the entry cycle. When the focus leaves the corporate number or segment field, a
 * check runs that updates the blue account label and the red segment warning and sends the focus
 * back on an unknown code. Rooms, rate, rate tier and extended stay are loaded by the window
 * itself through loadOwnControls after every change of record or mode.
 */
#include "tracking/tracking_window.h"

#include <QAction>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "db/error.h"
#include "db/table.h"
#include "shared/code_field.h"
#include "shared/date_field.h"
#include "shared/dialog_buttons.h"
#include "shared/error_box.h"
#include "shared/field_binder.h"
#include "shared/field_exit.h"
#include "shared/focus_highlight.h"
#include "shared/lock_retry.h"
#include "shared/mdi_child.h"
#include "shared/record_grid.h"
#include "shared/record_summary.h"
#include "shared/report_preview.h"
#include "shared/settings.h"
#include "shared/user_interaction.h"
#include "tracking/bound_controls.h"
#include "tracking/grid_cells.h"
#include "tracking/tracking_filter_dialog.h"
#include "tracking/tracking_report.h"

namespace vv::tracking {

using shared::EntryAction;

namespace {

// The wording lockRetryQuestion gives for Edit; every other action keeps RecordWindow's wording.
const char* const kEditRetryQuestion = "Cannot Edit Record...try again?";

// The list's columns; the hidden ones are there but not shown.
struct ListColumn {
    const char* field;
    const char* title;
    bool hidden = false;
};
// The position of an entry in this array is its grid column. openTables builds the grid's columns
// in this order and hides them by the same index, so columnOf and the delegates rely on the order
// staying the same.
const ListColumn kColumns[] = {
    {"LOCCODE", "Hotel"},         {"DATE", "Date"},           {"DEP_DATE", "", true},  {"SEGMENT", "Segment"},
    {"CORP_NO", "Corp No"},       {"ROOMS", "Rooms"},         {"RATE", "Rate"},        {"RMREV", "Rm Rev"},
    {"BOOKER_NO", "Booker NO"},   {"BONUS_PTS", "", true},    {"BON_CODE", "", true},  {"TOTAL_PTS", "", true},
    {"SALES_ID", "Sales Id"},     {"USER", "", true},         {"EVENT_NO", "Event #"}, {"CONTROL_NO", "", true},
    {"POST_METH", "Post Method"}, {"RATE_CODE", "Rate Code"},
};

// Linear search by field name; the result is the grid column, or -1 when the name is not in
// kColumns.
int columnOf(const char* field) {
    for (std::size_t i = 0; i < std::size(kColumns); ++i)
        if (std::string_view(kColumns[i].field) == field) return static_cast<int>(i);
    return -1;
}

// Form caption for column 0 of the details grid: bold and right-aligned, so it sits against its
// control.
QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

TTracking::TTracking(shared::WindowServices services, QWidget* parent)
    : RecordWindow({QStringLiteral("B&rowse Tracking"), QStringLiteral("Tracking Deta&ils"), false},
                   std::move(services), parent) {
    setWindowTitle(QStringLiteral("Tracking"));
    setObjectName(QStringLiteral("Tracking"));
    buildToolbar();
    buildDetails();
}

TTracking::~TTracking() = default;

// The toolbar order is Add, Edit, Delete, then Find, Print and save list, then the two arrows,
// with separators between the groups; the save-list button offers "Daily Tracking.csv" as its file
// name.
void TTracking::buildToolbar() {
    add_ = addBarButton(QStringLiteral("&Add"), [this] { addClicked(); });
    edit_ = addBarButton(QStringLiteral("&Edit"), [this] { editClicked(); });
    delete_ = addBarButton(QStringLiteral("&Delete"), [this] { deleteClicked(); });
    addBarSeparator();
    find_ = addBarButton(QStringLiteral("&Find"), [this] { findClicked(); });
    print_ = addBarButton(QStringLiteral("&Print"), [this] { printClicked(); });
    addSaveListButton(QStringLiteral("Daily Tracking.csv"));
    addBarSeparator();
    previous_ = addBarButton(QStringLiteral("Previous"), [this] { previousClicked(); });
    next_ = addBarButton(QStringLiteral("Next"), [this] { nextClicked(); });
    // Arrow buttons; their hints say where they go.
    previous_->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    next_->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    // widgetForAction may give no widget, or one that is not a QToolButton; only a real tool
    // button is switched to icon-only.
    for (QAction* arrow : {previous_, next_})
        if (auto* button = mainBar()->widgetForAction(arrow))
            if (auto* tool = qobject_cast<QToolButton*>(button)) tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TTracking::buildDetails() {
    QWidget* page = detailsPage();
    auto* form = new QGridLayout(page);
    int row = 0;
    // row is captured by reference, so each call fills the next grid row: the caption in column 0,
    // the control in column 1, and any companion label in column 2.
    auto addRow = [&](const char* label, QWidget* control, QWidget* beside = nullptr) {
        form->addWidget(fieldLabel(QString::fromLatin1(label), page), row, 0);
        form->addWidget(control, row, 1);
        if (beside) form->addWidget(beside, row, 2);
        ++row;
    };

    date_ = addDateField("DATE", page, true);

    // The account's name stays after a save or Cancel: not one of the
    // labels the record window clears.
    accountLabel_ = new QLabel(page);
    accountLabel_->setStyleSheet(QStringLiteral("color: blue;"));
    shared::CodeFieldSetup corp;
    corp.field = "CORP_NO";
    // The last two lists give the picker's columns and their titles: corporate number, account
    // name and segment.
    corp.lookup = {"account",
                   "acct_name",
                   "corp_no",
                   "",
                   "Account Lookup",
                   {"corp_no", "acct_name", "segment"},
                   {"Corporate #", "Account Name", "Segment"}};
    // accountLabel_ is handed to the field as its companion label; corpNoLeft also writes the
    // account name or "Account Not Found!" into it.
    corpNo_ = addCodeField(corp, accountLabel_, page);

    // The warning is one of the description labels the record window clears. The tooltip and
    // accessible description give the red colour a meaning in words.
    segmentWarning_ = addDescriptionLabel(page);
    segmentWarning_->setStyleSheet(QStringLiteral("color: red;"));
    segmentWarning_->setToolTip(QStringLiteral("Warning: the account's segment differs"));
    segmentWarning_->setAccessibleDescription(segmentWarning_->toolTip());
    shared::CodeFieldSetup segment;
    segment.field = "SEGMENT";
    segment.lookup = {"mastseg",
                      "segment",
                      "segment",
                      "",
                      "Segment Lookup",
                      {"segment", "segname", ""},
                      {"Segment", "Segment Description", ""}};
    // No companion label here: segmentWarning_ takes column 2 of this row instead.
    segment_ = addCodeField(segment, nullptr, page);

    rooms_ = new NumberEdit("ROOMS", kRoomsPicture, false, services().ask(), page);
    rate_ = new NumberEdit("RATE", kRatePicture, true, services().ask(), page);

    shared::CodeFieldSetup sales;
    sales.field = "SALES_ID";
    sales.lookup = {"mastper",
                    "sales_id",
                    "sales_id",
                    "",
                    "Salesperson Lookup",
                    {"sales_id", "sfirst", "slast"},
                    {"Sales Id", "First Name", "Last Name"}};
    salesId_ = addCodeField(sales, nullptr, page);

    rateTier_ = new TierSpin("RATE_TIER", page);

    shared::CodeFieldSetup rateCode;
    rateCode.field = "RATE_CODE";
    rateCode.lookup = {
        "ratecode", "code", "code", "", "Rate Code Lookup", {"code", "desc", ""}, {"Code", "Code Description", ""}};
    // The lookUp below returns nullopt for a code TrackingEntry does not know. Until openTables
    // has made entry_, every code passes.
    rateCode.texts = {QString(), QStringLiteral("Invalid Rate Code")};
    rateCode.lookUp = [this](const std::string& code) -> std::optional<QString> {
        if (entry_ && !entry_->rateCodeKnown(code)) return std::nullopt;
        return QString();
    };
    rateCode_ = addCodeField(rateCode, nullptr, page);

    ok_ = shared::okButton(page);
    cancel_ = shared::cancelButton(page);  // the focus on it runs no exit check
    // Enter on a focused button presses it.
    ok_->setAutoDefault(true);
    cancel_->setAutoDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelClicked(); });
    // OK and Cancel share one widget so that both sit in column 1 of one grid row. The stretch
    // keeps them at the left.
    auto* buttons = new QWidget(page);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(ok_);
    buttonRow->addWidget(cancel_);
    buttonRow->addStretch(1);

    // No caption on the check box itself; its "Extended Stay:" caption goes in column 0 like the
    // others.
    extStay_ = new FlagCheck(QString(), "EXTSTAY", page);

    addRow("Date:", date_);
    addRow("Corp No:", corpNo_, accountLabel_);
    addRow("Segment:", segment_, segmentWarning_);
    addRow("Rooms:", rooms_);
    addRow("Rate:", rate_);
    addRow("Sales Person:", salesId_);
    addRow("Rate Tier:", rateTier_);
    addRow("Rate Code:", rateCode_);
    // The button row has no caption and goes between Rate Code and Extended Stay.
    form->addWidget(buttons, row++, 1);
    addRow("Extended Stay:", extStay_);
    // Column 2 takes the spare width, and the empty row after the last one takes the spare height,
    // so the form stays packed at the top left.
    form->setColumnStretch(2, 1);
    form->setRowStretch(row, 1);

    // The window watches these three edits for focus-out; see eventFilter for which check each one
    // runs.
    for (shared::CodeField* field : {corpNo_, segment_, salesId_}) field->edit()->installEventFilter(this);
}

// ---------------------------------------------------------------- opening

void TTracking::openTables() {
    db::Table& sales = openTable("SALES.DBF");
    // At opening the list is ordered by date.
    sales.setIndexName("DATE");
    db::Table& accounts = openTable("ACCOUNT.DBF");
    accounts.setIndexName("CORP_NO");
    db::Table& segments = openTable("MASTSEG.DBF");
    segments.setIndexName("SEGMENT");
    db::Table* rateCodes = nullptr;
    // Only a missing file is tolerated; any other db::Error still propagates. rateCodes then stays
    // null and is passed to TrackingEntry as null.
    try {
        rateCodes = &openTable("RATECODE.DBF");
    } catch (const db::Error& e) {
        // Not every data folder has rate codes; without them codes go unchecked.
        if (e.kind() != db::ErrorKind::FileNotFound) throw;
    }
    if (rateCodes) rateCodes->setIndexName("CODE");

    std::vector<shared::GridColumn> columns;
    // The columns are built in kColumns order, which is what makes columnOf's index valid as a
    // grid column below.
    for (const ListColumn& c : kColumns) columns.push_back({c.field, QString::fromLatin1(c.title)});
    setMainTable(sales, std::move(columns));

    // entry_ exists only from here on, which is why the hooks and handlers test it before use.
    entry_ = std::make_unique<TrackingEntry>(TrackingTables{&sales, &accounts, &segments, rateCodes},
                                             TrackingClock{services().today, data::systemRecordKeySources()});
    // At opening, no corporate number or segment is remembered from earlier saves.
    entry_->forgetLastCorpNoAndSegment();

    shared::RecordGrid* list = grid();
    for (std::size_t i = 0; i < std::size(kColumns); ++i)
        if (kColumns[i].hidden) list->setColumnHidden(static_cast<int>(i), true);
    list->setItemDelegateForColumn(columnOf("RATE"), new CurrencyCell(list));
    list->setItemDelegateForColumn(columnOf("SALES_ID"), new CentredCell(list));
    list->setItemDelegateForColumn(columnOf("POST_METH"), new CentredCell(list));
    // A double click on the list does nothing here.
    disconnect(list, &QAbstractItemView::doubleClicked, this, nullptr);

    // These four controls are bound here rather than through the code-field setup, so they must be
    // reloaded by hand; that is loadOwnControls' job after every record change and entry step.
    rooms_->setTable(&sales);
    rate_->setTable(&sales);
    rateTier_->setTable(&sales);
    extStay_->setTable(&sales);
    loadOwnControls();
    // The list page is shown first.
    pages()->setCurrentIndex(0);
}

// ---------------------------------------------------------------- hooks

void TTracking::writeInitialValues(EntryAction action) {
    // Before openTables there are no rules to write with.
    if (!entry_) return;
    const shared::Settings& s = shared::settings();
    // Edit fills only the blanks of the existing record. A record started right after a save goes
    // through writeNextRecord, carrying fields over when KeepFields is "Y". A fresh Add starts
    // from the current location code.
    if (action == EntryAction::Edit)
        entry_->fillBlanks();
    else if (continuing_)
        entry_->writeNextRecord(s.KeepFields == "Y");
    else
        entry_->writeNewRecord(s.CurrentLocCode);
}

QWidget* TTracking::firstEntryField() const { return date_->edit(); }

void TTracking::enableControls(bool enabled) {
    RecordWindow::enableControls(enabled);  // date and the code fields
    // RecordWindow enables only the date and code fields, so the number edits and the tier spin
    // are switched here.
    for (QWidget* control : std::initializer_list<QWidget*>{rooms_, rate_, rateTier_}) control->setEnabled(enabled);
    // OK and Cancel are visible only while a record is being entered.
    ok_->setVisible(enabled);
    cancel_->setVisible(enabled);
}

std::vector<shared::RequiredCheck> TTracking::requiredChecks() {
    std::vector<shared::RequiredCheck> checks;
    for (const std::string& field : TrackingEntry::requiredFields()) {
        // Maps each required field to the edit that takes the focus when it is blank; any field
        // not named here falls back to the corporate number edit.
        QWidget* focus = field == "DATE"       ? date_->edit()
                         : field == "SEGMENT"  ? segment_->edit()
                         : field == "SALES_ID" ? salesId_->edit()
                                               : corpNo_->edit();
        checks.push_back(requiredField(field, focus));
    }
    return checks;
}

QString TTracking::lockRetryQuestion(EntryAction action) const {
    // Edit in this window words the lock question its own way.
    return action == EntryAction::Edit ? QString::fromLatin1(kEditRetryQuestion)
                                       : RecordWindow::lockRetryQuestion(action);
}

// The save stamps take the location code and sales id from the current settings.
void TTracking::writeStamps(shared::EntryKind kind) {
    const shared::Settings& s = shared::settings();
    entry_->writeSaveValues(kind, s.CurrentLocCode, s.SalesId);
}

// After a store, the entry remembers what was saved, so a following new record can start from it.
void TTracking::storeDependents(shared::EntryKind) { entry_->rememberSaved(); }

void TTracking::onCurrentRecordChanged() {
    // During entry the controls hold what the user typed, so they are reloaded only while
    // browsing.
    if (!inEntryMode()) loadOwnControls();
}

void TTracking::loadOwnControls() {
    rooms_->load();
    rate_->load();
    rateTier_->load();
    extStay_->load();
}

// ---------------------------------------------------------------- exit checks

bool TTracking::eventFilter(QObject* watched, QEvent* event) {
    // Only a focus-out counts, and only when userLeftField judges that the user left the field,
    // while the sales table is out of Browse state. The corporate number edit runs the account
    // check; any other watched edit, the sales id included, runs the segment check. Every event
    // still goes on to RecordWindow.
    if (event->type() == QEvent::FocusOut) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const bool left = edit && shared::userLeftField(edit, *static_cast<QFocusEvent*>(event));
        db::Table* sales = mainTable();
        if (left && entry_ && sales && sales->state() != db::Table::State::Browse) {
            if (edit == corpNo_->edit())
                corpNoLeft();
            else
                segmentLeft(edit);
        }
    }
    return RecordWindow::eventFilter(watched, event);
}

void TTracking::corpNoLeft() {
    shared::FocusHighlight::paint(corpNo_->edit(), false);
    CorpNoCheck check;
    // If the guarded check throws, runGuarded reports it and returns false, and the labels and
    // fields are left as they were.
    if (!shared::runGuarded(
            this, [&] { check = entry_->checkCorpNo(entryKind()); }, windowTitle()))
        return;
    switch (check.outcome) {
        case CorpNoCheck::Outcome::Empty: break;
        case CorpNoCheck::Outcome::Found:
            accountLabel_->setText(QString::fromStdString(check.accountName));
            // Reloads the bound fields from the record, so that whatever the check wrote to the
            // record shows in the form.
            fields().load();
            break;
        case CorpNoCheck::Outcome::NotFound:
            services().ask().beep();
            fields().load();
            accountLabel_->setText(QStringLiteral("Account Not Found!"));
            // Sends the focus back to the corporate number while the message waits for tellLater.
            corpNo_->edit()->setFocus(Qt::OtherFocusReason);
            tellLater(QStringLiteral("Please Use A Valid Corp Number!"));
            break;
    }
}

void TTracking::segmentLeft(QWidget* from) {
    shared::FocusHighlight::paint(from, false);
    SegmentCheck check;
    if (!shared::runGuarded(
            this, [&] { check = entry_->checkSegment(); }, windowTitle()))
        return;
    switch (check.outcome) {
        // Empty and Found leave the warning as it was; only a comparison with the account clears
        // it or sets it.
        case SegmentCheck::Outcome::Empty:
        case SegmentCheck::Outcome::Found: break;
        case SegmentCheck::Outcome::MatchesAccount: segmentWarning_->clear(); break;
        case SegmentCheck::Outcome::DiffersFromAccount:
            services().ask().beep();
            segmentWarning_->setText(QString::fromStdString(check.accountSegment));
            break;
        case SegmentCheck::Outcome::NotFound:
            services().ask().beep();
            // Only the segment edit is reloaded from the record before the focus goes back to it.
            fields().load(segment_->edit());
            segment_->edit()->setFocus(Qt::OtherFocusReason);
            tellLater(QStringLiteral("Please Use A Valid Segment!"));
            break;
    }
}

// Shown once the focus change the check interrupted is over.
void TTracking::tellLater(const QString& text) {
    // A zero-time single shot runs from the event loop after the current focus handling, and
    // because this is the context object, the message is dropped if the window is gone. text is
    // captured by value.
    QTimer::singleShot(0, this, [this, text] { services().ask().information(this, text); });
}

// ---------------------------------------------------------------- commands

void TTracking::addClicked() {
    startEntry(EntryAction::Add);
    loadOwnControls();
}

void TTracking::editClicked() {
    // A record number of 0 means there is no current record.
    if (currentRecno() == 0) return;  // no record to edit
    startEntry(EntryAction::Edit);
    loadOwnControls();
}

void TTracking::okClicked() {
    if (!entry_ || !inEntryMode()) return;
    // The kind is read before saving, because saveEntry leaves entry mode when it succeeds.
    const shared::EntryKind kind = entryKind();
    saveEntry();
    if (inEntryMode()) return;  // not stored: the window stays as it was
    if (kind == shared::EntryKind::New) {
        // continuing_ is true only for the length of startEntry, so writeInitialValues chooses
        // writeNextRecord for this record alone. An edited record is not followed by another.
        continuing_ = true;
        startEntry(EntryAction::Add);
        continuing_ = false;
        // The list tab is made usable again once the next record has been started.
        pages()->setTabEnabled(0, true);
    }
    loadOwnControls();
}

void TTracking::cancelClicked() {
    cancelEntry();
    loadOwnControls();
}

void TTracking::deleteClicked() {
    db::Table* sales = mainTable();
    // Delete works only while browsing with a current record and with the rules in place.
    if (!sales || !entry_ || inEntryMode() || currentRecno() == 0) return;
    if (!services().ask().askYesNo(this, QStringLiteral("Delete Tracking Transaction"),
                                   shared::questionNaming(QStringLiteral("Delete This Tranasaction?"), *sales, "DATE")))
        return;
    shared::runGuarded(
        this,
        [&] {
            // The account's year-to-date figures are corrected first; if the account is missing an
            // error is shown, but the record is still deleted.
            if (entry_->correctAccountForDelete() == AccountCorrection::NotFound)
                shared::showError(this, std::runtime_error("Account Not Found"));
            sales->deleteRecord();
            grid()->reload();
        },
        windowTitle());
    // The fields and own controls are reloaded whether or not the guarded delete succeeded.
    fields().load();
    loadOwnControls();
}

// The dialog starts from the current filter line, which it returns unchanged on Cancel.
shared::FilterResult TTracking::runFilter() { return RunTrackingFilter(filterTextLabel()->text(), services(), this); }

void TTracking::findClicked() {
    if (!mainTable() || inEntryMode()) return;
    applyFilter(runFilter());
}

void TTracking::printClicked() {
    db::Table* sales = mainTable();
    if (!sales || inEntryMode()) return;
    const shared::FilterResult result = runFilter();
    // Keep, for example after Cancel, prints nothing and leaves the filter alone. Apply checks
    // afterwards that the table's filter really changed to the new expression; any other action,
    // such as clearing the filter, prints what the list now holds.
    const shared::FilterAction action = shared::filterAction(result.expression);
    if (action == shared::FilterAction::Keep) return;
    applyFilter(result);
    if (action == shared::FilterAction::Apply && sales->filter() != result.expression) return;  // refused
    shared::runGuarded(
        this,
        [&] {
            // The report is built from the table's own folder, index and filter, so it lists the
            // same records in the same order as the list.
            const shared::Report report = trackingReport(sales->folder(), sales->indexName(), sales->filter());
            showReport(report);
        },
        windowTitle());
}

void TTracking::previousClicked() {
    // Moves one row up or down in the list, which RecordWindow follows as a change of record.
    if (grid()) grid()->moveBy(-1);
}

void TTracking::nextClicked() {
    if (grid()) grid()->moveBy(1);
}

void OpenTracking(QMdiArea& area, shared::WindowServices services) {
    // The window is created without a parent; showMdiChild places it in the MDI area.
    shared::showMdiChild(area, new TTracking(std::move(services)));
}

}  // namespace vv::tracking
