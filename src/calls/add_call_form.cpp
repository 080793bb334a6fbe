/*
 * TAddCall is a window for entering one new sales call, shown as an MDI child or as a free window.
 * start opens every table the form needs, appends a blank call dated today with lock retries, and
 * enables the editors; prefill then copies the caller's values into that pending record. ok checks
 * the code fields, dates and required fields, stores the call and its trace through CallStore,
 * updates the account's statistics, emits callStored and closes; cancel discards the pending
 * record. All table work runs inside runGuarded, which reports errors under the window title.
 * quickCallOpener wraps OpenAddCall for other windows and reports the stored call, or none, when
 * the form is destroyed.
 */
#include "calls/add_call_form.h"

#include <memory>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "shared/standard_lookups.h"
#include "shared/account_statistics.h"
#include "shared/contact_pick.h"
#include "calls/call_store.h"
#include "data/open_table.h"
#include "shared/field_text.h"
#include "data/catalogue.h"
#include "db/error.h"
#include "data/record_key.h"
#include "db/table.h"
#include "shared/code_field.h"
#include "shared/description_label.h"
#include "shared/date_field.h"
#include "shared/dialog_buttons.h"
#include "shared/enter_as_tab.h"
#include "shared/error_box.h"
#include "shared/field_binder.h"
#include "shared/field_captions.h"
#include "shared/field_exit.h"
#include "shared/lock_retry.h"
#include "shared/lookup_dialog.h"
#include "shared/mdi_child.h"
#include "shared/required_check.h"
#include "shared/settings.h"
#include "shared/user_interaction.h"

namespace vv::calls {

namespace {

using shared::CodeField;

// Adapts a CodeLookup rule to CodeCheck. A code that is not found gives nullopt; a code that is
// found but has no label gives an empty string, which still counts as found.
shared::CodeCheck::LookUp exitCheck(std::function<CodeLookup(const std::string&)> rule) {
    return [rule = std::move(rule)](const std::string& code) -> std::optional<QString> {
        const CodeLookup found = rule(code);
        if (!found.found) return std::nullopt;
        return found.label.value_or(QString());
    };
}

}  // namespace

TAddCall::TAddCall(shared::WindowServices services, QWidget* parent)
    : QWidget(parent), fields_(new shared::FieldBinder(std::move(services), this)) {
    // Closing deletes the form, so the destructor below runs on every close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Add Sales Call"));
    setObjectName(QStringLiteral("AddCall"));
    build();
    shared::EnterAsTab::install(this);
    shared::captionFields(this);
}

TAddCall::~TAddCall() {
    // The editors let go of the call before the tables close; a call still
    // pending is discarded with its table.
    fields_->setTable(nullptr);
    tables_.clear();
}

// Opens `file` from the data folder. An empty `tag` keeps the table's default order. tables_ keeps
// the table until the form is destroyed.
db::Table& TAddCall::openTable(const std::string& file, const std::string& tag) {
    auto table = data::openTable(shared::settings().DataFolder, file);
    if (!tag.empty()) table->setIndexName(tag);
    tables_.push_back(std::move(table));
    return *tables_.back();
}

void TAddCall::build() {
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    int row = 0;
    // Puts a right-aligned label in column 0, the editor in column 1 and an optional widget in
    // column 2, then moves to the next row.
    auto line = [&](const QString& text, QWidget* editor, QWidget* beside = nullptr) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 0);
        grid->addWidget(editor, row, 1);
        if (beside) grid->addWidget(beside, row, 2);
        ++row;
    };
    // The vvFixedDisabled property marks editors that start() disables again after enabling the
    // whole form.
    auto text = [&](const std::string& field, bool upper, bool enabled = true) {
        auto* edit = new QLineEdit(this);
        fields_->bindText(edit, field, upper);
        edit->setProperty("vvFixedDisabled", !enabled);
        return edit;
    };
    // The optional rule becomes the exit check of the code field. Labels are collected in
    // descriptions_.
    auto code = [&](const std::string& field, QLabel* label, shared::LookupRequest lookup, QString notFound,
                    QString rejection, std::function<CodeLookup(const std::string&)> rule) {
        shared::CodeFieldSetup s;
        s.field = field;
        s.lookup = std::move(lookup);
        s.texts = {std::move(notFound), std::move(rejection)};
        if (rule) s.lookUp = exitCheck(std::move(rule));
        auto* f = new CodeField(*fields_, std::move(s), label, this);
        if (label) descriptions_.push_back(label);
        return f;
    };
    const shared::LookupRequest salespeople = shared::salespersonLookup();

    accountName_ = shared::descriptionLabel(this);
    fileCode_ = code("FILE_CODE", accountName_, shared::accountLookup(), QStringLiteral("Account Not Found!"),
                     QStringLiteral("Invalid File Code"),
                     [this](const std::string& c) { return rules_->fileCode(*calls_, c); });
    line(QStringLiteral("File Code:"), fileCode_, accountName_);
    // EVENT_NO is bound but hidden, so its value stays with the record without being shown.
    text("EVENT_NO", true)->hide();

    auto* date = new shared::DateField(*fields_, "DATE", this, false);
    auto* posted = text("POSTED_ON", false);
    // Read-only; start() fills it with today's date.
    posted->setReadOnly(true);
    auto* dateRow = new QWidget(this);
    auto* dateLayout = new QHBoxLayout(dateRow);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->addWidget(date);
    dateLayout->addWidget(new QLabel(QStringLiteral("Posted On:"), dateRow));
    dateLayout->addWidget(posted);
    line(QStringLiteral("Date Of Call:"), dateRow);
    line(QStringLiteral("Account Name:"), text("ACCT_NAME", false, false));

    auto* sal = new QComboBox(this);
    sal->setEditable(true);
    sal->addItems({QStringLiteral("Mr."), QStringLiteral("Ms."), QStringLiteral("Mrs."), QStringLiteral("Dr.")});
    // Binding the combo's line edit sends both listed and typed salutations to C_SAL.
    fields_->bindText(sal->lineEdit(), "C_SAL", false, sal);
    QLineEdit* first = text("C_FIRST", false, false);
    {
        shared::CodeFieldSetup s;
        s.field = "C_LAST";
        s.upperCase = false;
        s.lookup = {"contacts",
                    "file_code",
                    "recno",
                    "",
                    "Contact Lookup",
                    {"file_code", "c_first", "c_last"},
                    {"File Code", "First Name", "Last Name"}};
        // C_LAST is a code field with no description label and no exit check; only its lookup
        // button is used.
        contact_ = new CodeField(*fields_, std::move(s), nullptr, this);
        // The code field's own handler for the button is removed, so the replacement below alone
        // answers the click.
        disconnect(contact_->button(), nullptr, contact_, nullptr);
        connect(contact_->button(), &QToolButton::clicked, this, [this] {
            shared::runGuarded(
                this,
                [this] {
                    shared::LookupRequest request = contact_->setup().lookup;
                    // The lookup is limited to contacts of the account in the record's FILE_CODE.
                    request.filter = shared::contactLookupFilter(calls_->getText("FILE_CODE"));
                    const std::string picked = shared::RunLookup(fields_->ask(), request, this);
                    // An empty result means the lookup was cancelled, and the record stays
                    // unchanged.
                    if (picked.empty()) return;
                    shared::copyContactInto(*calls_, shared::settings().DataFolder,
                                            static_cast<uint32_t>(std::stoul(picked)), callContactFields());
                    // Reloads the editors so they show the copied contact fields.
                    fields_->load();
                },
                windowTitle());
        });
    }
    auto* contactRow = new QWidget(this);
    auto* contactLayout = new QHBoxLayout(contactRow);
    contactLayout->setContentsMargins(0, 0, 0, 0);
    contactLayout->addWidget(sal);
    contactLayout->addWidget(first);
    contactLayout->addWidget(contact_);
    // Three fields under one caption: each is said by its own part.
    sal->setAccessibleName(QStringLiteral("Salutation"));
    first->setAccessibleName(QStringLiteral("First Name"));
    contact_->edit()->setAccessibleName(QStringLiteral("Last Name"));
    line(QStringLiteral("Contact Name:"), contactRow);

    shared::CodeFieldSetup title;
    title.field = "C_TITLE";
    title.upperCase = false;
    title.lookup = {"titles", "", "title_name", "", "Title Lookup", {"title_name"}, {"Title Description"}};
    line(QStringLiteral("Title:"), new CodeField(*fields_, std::move(title), nullptr, this));
    line(QStringLiteral("Address:"), text("ADDR1", false, false));
    QLineEdit* addr2 = text("ADDR2", false, false);
    addr2->setAccessibleName(QStringLiteral("Address line 2"));
    line(QString(), addr2);
    line(QStringLiteral("City:"), text("CITY", false, false));
    line(QStringLiteral("State:"), text("STATE", true));
    line(QStringLiteral("Zip:"), text("ZIP", true));
    line(QStringLiteral("Email:"), text("EMAIL", false, false));
    line(QStringLiteral("Phone:"), text("C_PHONE", true));
    line(QStringLiteral("Ext:"), text("C_EXT", true));
    line(QStringLiteral("Fax:"), text("C_FAX", true));

    QLabel* salespersonName = shared::descriptionLabel(this);
    salesId_ =
        code("SALES_ID", salespersonName, salespeople, QStringLiteral("Unknown Salesperson!"),
             QStringLiteral("Invalid Sales ID"), [this](const std::string& c) { return rules_->salesId(*calls_, c); });
    line(QStringLiteral("Sales Rep:"), salesId_, salespersonName);
    QLabel* callTypeName = shared::descriptionLabel(this);
    callType_ = code("CALL_TYPE", callTypeName,
                     {"salecode",
                      "sale_code",
                      "sale_code",
                      "",
                      "Sales Call Code Lookup",
                      {"sale_code", "sale_desc"},
                      {"Call Code", "Call Description"}},
                     QStringLiteral("Unknown Call Type!"), QStringLiteral("Invalid Call Type"),
                     [this](const std::string& c) { return rules_->callType(*calls_, c); });
    line(QStringLiteral("Call Type:"), callType_, callTypeName);
    traceDay_ = shared::descriptionLabel(this);
    descriptions_.push_back(traceDay_);
    trace_ = new shared::DateField(*fields_, "TRACE", this, false);
    // The filter lets eventFilter show the weekday when focus leaves the trace date.
    trace_->edit()->installEventFilter(this);
    trace_->showBeside(traceDay_);  // the weekday next to its date
    line(QStringLiteral("Trace Date:"), trace_);
    QLabel* traceCodeName = shared::descriptionLabel(this);
    traceCode_ = code("TRACE_CODE", traceCodeName,
                      {"traccode",
                       "tr_code",
                       "tr_code",
                       "",
                       "Trace Code Lookup",
                       {"tr_code", "tr_desc"},
                       {"Trace Code", "Trace Description"}},
                      QStringLiteral("Unknown Trace Code!"), QStringLiteral("Invalid Trace Code"),
                      [this](const std::string& c) { return rules_->traceCode(*calls_, c); });
    line(QStringLiteral("Trace Code:"), traceCode_, traceCodeName);
    QLabel* ccSalespersonName = shared::descriptionLabel(this);
    salesId2_ =
        code("SALES_ID2", ccSalespersonName, salespeople, QStringLiteral("Unknown Salesperson!"),
             QStringLiteral("Invalid Sales ID"), [this](const std::string& c) { return rules_->salesId2(*calls_, c); });
    line(QStringLiteral("CC:"), salesId2_, ccSalespersonName);
    auto* notes = new QPlainTextEdit(this);
    notes->setAccessibleName(QStringLiteral("Notes"));
    fields_->bindMemo(notes, "MEMO");
    // The notes span all three grid columns.
    grid->addWidget(notes, row++, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    ok_ = shared::okButton(this);
    cancel_ = shared::cancelButton(this);
    // Enter on a focused button presses it, as in a dialog.
    ok_->setAutoDefault(true);
    // With auto-default set, Enter on a focused button presses it, because EnterAsTab turns Enter
    // into Tab elsewhere.
    cancel_->setAutoDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    column->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // Errors thrown by ok() are reported under the window title, and the form stays open.
        shared::runGuarded(
            this, [this] { ok(); }, windowTitle());
    });
    connect(cancel_, &QPushButton::clicked, this, &TAddCall::cancel);
}

QWidget* TAddCall::editorOf(const std::string& field) const { return fields_->editorOf(field); }

bool TAddCall::start() {
    bool started = false;
    shared::runGuarded(
        this,
        [&] {
            // DATEDESC is the index order for the call table; the other tables are opened with
            // their lookup keys.
            calls_ = &openTable("SALECALL.DBF", "DATEDESC");
            traces_ = &openTable("TRACES.dbf", "");
            accounts_ = &openTable("account.dbf", "FILE_CODE");
            openTable("CONTACTS.dbf", "LAST");
            callTypes_ = &openTable("SALECODE.DBF", "SALE_CODE");
            traceCodes_ = &openTable("TRACCODE.DBF", "TR_CODE");
            salespeople_ = &openTable("MASTPER.DBF", "SALES_ID");
            // The rules check codes against the account, salesperson, call-type and trace-code
            // tables, as the QuickCall form requires.
            rules_ = std::make_unique<CallCodeRules>(CallCodeTables{accounts_, salespeople_, callTypes_, traceCodes_},
                                                     CallForm::QuickCall);
            // Letters.dbf is opened and closed again: a folder without it starts no call.
            db::Table::open(shared::settings().DataFolder, "Letters.dbf");
            // The binder is bound before the append so that load() below shows the new record.
            fields_->setTable(calls_);

            // Appends the call and fills both dates with today. The second function cancels a
            // partial append, and the third asks whether to try again after a lock error. started
            // holds the outcome.
            started = shared::LockRetry::run(
                [&] {
                    calls_->append();
                    const db::Date today = fields_->services().today();
                    calls_->setDate("POSTED_ON", today);
                    calls_->setDate("DATE", today);
                },
                [&] { calls_->cancel(); },
                [&](const db::Error&) {
                    return fields_->ask().askRetry(this, QString::fromLatin1(shared::kLockRetryQuestion));
                });
        },
        windowTitle());
    // Runs whether or not the guarded block succeeded; the fixed-disabled editors are then turned
    // off again.
    fields_->setEnabled(true);
    for (QWidget* editor : fields_->editors())
        if (editor->property("vvFixedDisabled").toBool()) editor->setEnabled(false);
    fields_->load();
    // Focus starts on the contact's last name.
    if (QWidget* last = editorOf("C_LAST")) last->setFocus(Qt::OtherFocusReason);
    return started;
}

void TAddCall::prefill(const shared::AddCallPrefill& v) {
    shared::runGuarded(
        this,
        [&] {
            // prefill needs start() to have opened the call table.
            if (!calls_) throw db::Error(db::ErrorKind::InvalidState, "SALECALL.DBF is not open");
            // FILE_CODE is set and shown first, and focus moves to the call type. The remaining
            // prefill fields follow, except the file code and the event number.
            shared::setFitted(*calls_, "FILE_CODE", v.fileCode);
            fields_->load();
            callType_->edit()->setFocus(Qt::OtherFocusReason);
            for (const auto& [field, member] : shared::prefillFields())
                if (member != &shared::AddCallPrefill::fileCode && member != &shared::AddCallPrefill::eventNo)
                    shared::setFitted(*calls_, field, v.*member);
            fields_->load();
        },
        windowTitle());
}

void TAddCall::ok() {
    // When no record is pending there is nothing to store.
    if (!calls_ || calls_->state() == db::Table::State::Browse) return;
    // The focused code field is checked first; a refused code stops the save.
    if (!CodeField::checkFocused(this)) return;
    // An invalid date is refused, and the form stays open at that editor.
    if (QWidget* date = fields_->invalidDateEditor()) return fields_->refuseDate(date);
    // The editors are committed to the record before the required checks read it.
    fields_->commit();
    std::vector<shared::RequiredCheck> checks;
    for (const RequiredCondition& condition : callRequiredConditions())
        checks.push_back(
            {editorOf(condition.focusField), [this, missing = condition.missing] { return missing(*calls_); }});
    if (!shared::checkRequiredFields(fields_->ask(), this, checks)) return;

    const db::Date today = fields_->services().today();
    // These values are read from the record before store() runs. The statistics update and the
    // callStored signal use them afterwards.
    const std::string fileCode = calls_->getText("FILE_CODE");
    const db::Date callDate = calls_->getDate("DATE");
    const db::Date trace = calls_->getDate("TRACE");
    const shared::AddCallPrefill stored = shared::readPrefill(*calls_);
    CallStore store(
        *calls_, *traces_, *traceCodes_,
        CallStoreSetup{CallForm::QuickCall, shared::EntryKind::New, true, today, [] { return data::makeRecordKey(); }});
    store.store();

    // The account's statistics, through a table of their own.
    auto accounts = data::openTable(shared::settings().DataFolder, "account.dbf");
    accounts->setIndexName("FILE_CODE");
    if (!shared::updateAccountStatistics(*accounts, fileCode, callDate, trace, today))
        fields_->ask().information(this, QString::fromLatin1(shared::kStatisticNotUpdated));
    accounts->close();
    emit callStored(stored);
    closeForm();
}

void TAddCall::cancel() {
    if (calls_)
        shared::runGuarded(
            this, [&] { calls_->cancel(); }, windowTitle());
    // The form closes even if cancelling the record threw.
    closeForm();
}

void TAddCall::closeForm() {
    // The binder drops the table before the window is closed.
    fields_->setTable(nullptr);
    shared::closeWindowOf(this);
}

bool TAddCall::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == trace_->edit() && calls_) {
        // Only when userLeftField confirms that the user left the editor is the weekday of the
        // record's TRACE date shown; weekdayLabel may give no text.
        if (shared::userLeftField(trace_->edit(), *static_cast<QFocusEvent*>(event)))
            if (const std::optional<QString> day = shared::weekdayLabel(calls_->getDate("TRACE"), calls_->state()))
                traceDay_->setText(*day);
    }
    // The event is passed on, so the editor still gets its focus-out.
    return QWidget::eventFilter(watched, event);
}

TAddCall* OpenAddCall(QMdiArea* area, const shared::AddCallPrefill& values, const shared::WindowServices& services) {
    // Created without a parent; showMdiChild places it in the area, otherwise it is shown as a
    // free window.
    auto* form = new TAddCall(services);
    if (area)
        shared::showMdiChild(*area, form, true);
    else
        form->show();
    // The form is returned whether or not start() succeeded.
    form->start();
    form->prefill(values);
    return form;
}

shared::WindowServices::CallOpener quickCallOpener(shared::WindowServices services) {
    return [services = std::move(services)](const shared::AddCallPrefill& values, QWidget* from,
                                            shared::WindowServices::CallClosed closed) {
        QMdiArea* area = nullptr;
        // Walks up from `from` to the first MDI area among its ancestors; with none, the form
        // opens as a free window.
        for (QWidget* w = from; w && !area; w = w->parentWidget()) area = qobject_cast<QMdiArea*>(w);
        TAddCall* form = OpenAddCall(area, values, services);
        if (!form) return false;
        // Shared by both connections; it stays empty when no call is stored.
        auto stored = std::make_shared<std::optional<shared::AddCallPrefill>>();
        QObject::connect(form, &TAddCall::callStored, form,
                         [stored](const shared::AddCallPrefill& call) { *stored = call; });
        // The form deletes itself on close, so `destroyed` calls `closed` once, with the stored
        // call or nullopt.
        QObject::connect(form, &QObject::destroyed, [stored, closed = std::move(closed)] { closed(*stored); });
        return true;
    };
}

}  // namespace vv::calls
