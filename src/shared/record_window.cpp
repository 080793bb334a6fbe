/*
 * Implements the shared frame of a record window: a toolbar, a browse page holding the RecordGrid
 * over the main table, a details page of fields bound through one FieldBinder, and a filter line.
 * Tables are opened on first show by openTables, each through openTable, which falls back to
 * read-only when the folder refuses writes; setMainTable then builds the grid and binds the fields
 * to that table. An entry runs startEntry, then saveEntry or cancelEntry: the browse page is
 * disabled, the table is put in edit or append under lock retry, and on leaving, the grid is
 * reloaded and a record highlighted again. cannotChange_ holds the reason every change is refused,
 * when there is one.
 */
#include "shared/record_window.h"

#include <algorithm>
#include <cctype>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QToolButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "data/open_table.h"
#include "data/catalogue.h"
#include "db/error.h"
#include "db/table.h"
#include "shared/contact_pick.h"
#include "shared/date_field.h"
#include "shared/description_label.h"
#include "shared/email_link.h"
#include "shared/form_rows.h"
#include "shared/enter_as_tab.h"
#include "shared/error_box.h"
#include "shared/field_binder.h"
#include "shared/field_captions.h"
#include "shared/field_exit.h"
#include "shared/letter_filler.h"
#include "shared/letters_menu.h"
#include "shared/lookup_dialog.h"
#include "shared/lock_retry.h"
#include "shared/mdi_child.h"
#include "shared/label_printing.h"
#include "shared/list_export.h"
#include "shared/paths.h"
#include "shared/program_preferences.h"
#include "shared/record_grid.h"
#include "shared/record_summary.h"
#include "shared/settings.h"
#include "shared/user_interaction.h"

namespace vv::shared {

namespace {

QLabel* blueLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    return label;
}

// Removes every '&', so "Sa&ve List As..." reads "Save List As..."; a literal "&&" loses both.
QString withoutAccelerator(QString caption) { return caption.remove(QLatin1Char('&')); }

// What a window says when a file it opens is not there: the table itself,
// or (the table there) the engine's words for the file that is not.
std::string whatIsMissing(const std::string& folder, const std::string& fileName, const std::string& engineWords) {
    std::string table = fileName;
    // The name is shown in upper case, e.g. "contacts.dbf" as CONTACTS.DBF; the existence check
    // below uses the name as given, since fileExists matches the last component without regard to
    // case.
    for (char& c : table) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!fileExists(folder + fileName)) return table + " is missing from the data folder " + toNativePath(folder);
    return table + " cannot be opened: " + engineWords;
}

// Restores the cursor however the work ends.
class HourglassCursor {
public:
    // Qt stacks override cursors, so each instance pops exactly the one it pushed, also when an
    // exception leaves the scope.
    HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassCursor() { QApplication::restoreOverrideCursor(); }
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

}  // namespace

RecordWindow::RecordWindow(const RecordWindowLayout& layout, WindowServices services, QWidget* parent)
    : QWidget(parent), layout_(layout), services_(std::move(services)), fields_(new FieldBinder(services_, this)) {
    // The window deletes itself when closed, so the destructor, which stores the grid's columns,
    // runs at that point.
    setAttribute(Qt::WA_DeleteOnClose);

    mainBar_ = new QToolBar(this);
    mainBar_->setObjectName(QStringLiteral("MainBar"));
    mainBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    entryBar_ = new QToolBar(this);
    entryBar_->setObjectName(QStringLiteral("EntryBar"));
    entryBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ok_ = entryBar_->addAction(QStringLiteral("&OK"));
    ok_->setIconText(QStringLiteral("&OK"));
    ok_->setToolTip(QStringLiteral("OK"));
    cancel_ = entryBar_->addAction(QStringLiteral("&Cancel"));
    cancel_->setIconText(QStringLiteral("&Cancel"));
    cancel_->setToolTip(QStringLiteral("Cancel"));
    connect(ok_, &QAction::triggered, this, &RecordWindow::saveEntry);
    connect(cancel_, &QAction::triggered, this, &RecordWindow::cancelEntry);
    // The entry bar shows only while a record is being entered, and only for layouts with entryBar
    // set.
    entryBar_->hide();

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    browsePage_ = new QWidget;
    browseLayout_ = new QVBoxLayout(browsePage_);
    detailsPage_ = new QWidget;
    // The fields grow with the window; on a small screen the page scrolls
    // instead of making the window taller than the screen.
    auto* detailsScroll = new QScrollArea;
    detailsScroll->setWidgetResizable(true);
    detailsScroll->setFrameShape(QFrame::NoFrame);
    detailsScroll->setWidget(detailsPage_);
    pages_->addTab(browsePage_, layout_.browseTitle);
    pages_->addTab(detailsScroll, layout_.detailsTitle);
    // Ctrl+PgUp / Ctrl+PgDn turn the pages from anywhere in the window, the
    // grid included (which would otherwise take them as page moves).
    auto turnPage = [this](int step) {
        const int to = pages_->currentIndex() + step;
        // A disabled page, such as the list during an entry, cannot be turned to.
        if (to < 0 || to >= pages_->count() || !pages_->isTabEnabled(to)) return;
        pages_->setCurrentIndex(to);
        // Back on the browse page the grid takes the focus, so the arrows move through the list at
        // once.
        if (to == 0 && grid_) grid_->setFocus(Qt::ShortcutFocusReason);
    };
    auto* pageUp = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    // WidgetWithChildrenShortcut makes the keys act only while the focus is within this window, so
    // each window in the same MDI area turns its own pages.
    pageUp->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pageUp, &QShortcut::activated, this, [turnPage] { turnPage(-1); });
    auto* pageDown = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    pageDown->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pageDown, &QShortcut::activated, this, [turnPage] { turnPage(1); });

    auto* filterBox = new QGroupBox(this);
    auto* filterRow = new QHBoxLayout(filterBox);
    filterRow->addWidget(blueLabel(QStringLiteral("Filter:"), filterBox));
    filterText_ = new QLabel(filterBox);
    filterText_->setObjectName(QStringLiteral("LabelFilterText"));
    filterRow->addWidget(filterText_, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->addWidget(mainBar_);
    column->addWidget(entryBar_);
    column->addWidget(pages_, 1);
    column->addWidget(filterBox);

    EnterAsTab::install(this);
}

RecordWindow::~RecordWindow() {
    // Columns are stored only once the window has been shown, since fitGrid and any restore happen
    // then; a window closed before showing leaves the remembered state as it was.
    if (grid_ && shown_) storeGridColumns(settings().ProgramFolder, gridName(), grid_->horizontalHeader()->saveState());
    // The grid and the bound editors must let go of the tables before they close.
    fields_->setTable(nullptr);
    delete grid_;
    grid_ = nullptr;
    main_ = nullptr;
    tables_.clear();
}

// Opens fileName from the data folder through the window's file system and keeps the table for the
// window's lifetime.
db::Table& RecordWindow::openTable(const std::string& fileName) {
    const std::string& folder = settings().DataFolder;
    db::OpenOptions options;
    options.fileSystem = services_.dataFiles;
    std::unique_ptr<db::Table> table;
    try {
        table = data::openTable(folder, fileName, options);
    } catch (const db::Error& e) {
        // A missing file becomes MissingTable, which showEvent turns into a message; errors other
        // than I/O propagate unchanged.
        if (e.kind() == db::ErrorKind::FileNotFound) throw MissingTable(whatIsMissing(folder, fileName, e.what()));
        if (e.kind() != db::ErrorKind::Io) throw;
        // A folder this user may only read: the window shows its records
        // and refuses every change, instead of not opening at all.
        options.readOnly = true;
        // A second failure here is not caught and propagates to the caller.
        table = data::openTable(folder, fileName, options);
        // Set although the open succeeded: changesAllowed then refuses every change with this
        // message, which names the folder.
        cannotChange_ = QString::fromLatin1(kFolderReadOnly).arg(QString::fromStdString(toNativePath(folder)));
    }
    tables_.push_back(std::move(table));
    // The reference stays valid: tables_ holds unique_ptrs, so growing the vector does not move
    // the tables themselves.
    return *tables_.back();
}

bool RecordWindow::changesAllowed() {
    if (!cannotChange_) return true;
    // Tells the user why, then returns false, so the callers only need to return.
    services_.ask().information(this, *cannotChange_);
    return false;
}

void RecordWindow::setMainTable(db::Table& table, std::vector<GridColumn> columns) {
    main_ = &table;
    // Deleting an earlier grid lets setMainTable be called again; the new grid goes at the top of
    // the browse page, above any browse notes.
    delete grid_;
    grid_ = new RecordGrid(table, std::move(columns), browsePage_);
    grid_->setAccessibleName(withoutAccelerator(layout_.browseTitle));
    browseLayout_->insertWidget(0, grid_, 1);
    connect(grid_, &RecordGrid::currentRecordChanged, this, &RecordWindow::recordChanged);
    // A double click, or Enter on the highlighted row.
    connect(grid_, &QAbstractItemView::activated, this, &RecordWindow::showDetails);
    fields_->setTable(&table);
    // Loads the fields and the navigation state for the record the table stands on now, without
    // waiting for a signal from the grid.
    recordChanged();
}

void RecordWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show opens the tables; later shows, such as restoring a minimised window, do
    // nothing more.
    if (shown_) return;
    shown_ = true;
    captionFields(this);  // the details page is built by now
    std::optional<QString> missing;
    const bool opened = runGuarded(
        this,
        [&] {
            try {
                // MissingTable is caught inside the guarded work, so it is told below with this
                // window's own words rather than as a general failure.
                openTables();
            } catch (const MissingTable& e) {
                missing = QString::fromLatin1(main_ ? kTableMissingListShown : kTableMissing)
                              .arg(QString::fromStdString(e.detail));
            }
        },
        windowTitle());
    // The fields stay disabled until an entry starts.
    enableControls(false);
    if (grid_) fitGrid();
    if (missing) {
        // The list shows what its own table holds; what needs the missing
        // table is refused with the same words.
        services_.ask().information(this, *missing);
        // If the main table opened, the list stays usable and every change is refused with the
        // missing-table words; otherwise the window closes.
        if (main_)
            cannotChange_ = missing;
        else
            QTimer::singleShot(0, this, [this] { closeWindowOf(this); });
    } else if (!opened && !main_) {
        // Without its table (a missing or damaged index, say) the window could
        // only show an empty list and add nothing: say what to do, and close.
        services_.ask().information(this, QString::fromLatin1(kTablesUnusable));
        QTimer::singleShot(0, this, [this] { closeWindowOf(this); });
    }
}

// The grid exists only once the tables are open, after the window got its
// first size: it is widened now to show every column (within its MDI area
// or the screen), and moved back in where it would stick out.
void RecordWindow::fitGrid() {
    // Fitting to the rows gives widths for a window never stored before; remembered widths then
    // override them.
    grid_->fitColumnsToRows();
    // The widths and order the user left this kind of window's grid in.
    if (const QByteArray remembered = storedGridColumns(settings().ProgramFolder, gridName()); !remembered.isEmpty())
        grid_->horizontalHeader()->restoreState(remembered);
    // The width the grid needs: row header, both frame sides, a vertical scroll bar and every
    // visible column.
    int columns =
        grid_->verticalHeader()->width() + 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid_->model()->columnCount(); ++c)
        if (!grid_->isColumnHidden(c)) columns += grid_->columnWidth(c);
    // chrome is the window's width beyond the grid's viewport and those same parts, i.e. the
    // margins and anything beside the grid.
    const int chrome = width() - grid_->viewport()->width() - grid_->verticalHeader()->width() -
                       2 * grid_->frameWidth() - grid_->verticalScrollBar()->sizeHint().width();
    // Inside an MDI area the sub-window frame is what gets resized and kept within the area; a
    // top-level window is kept within its screen.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    QRect room;
    if (frame != this && frame->parentWidget())
        room = frame->parentWidget()->rect();
    else if (const QScreen* s = screen())
        room = s->availableGeometry();
    if (room.isEmpty()) return;
    // frameExtra is what the MDI frame adds around the window, 0 for a top-level window.
    const int frameExtra = frame->width() - width();
    // E.g. chrome 10, columns 700 and frame extra 8 give 718, capped at the room's width, say 640
    // in a small MDI area.
    const int wanted = std::min(std::max(0, chrome) + columns + frameExtra, room.width());
    // Tall enough for the details page's fields (the pages share one size).
    const int tallerBy = std::max(0, detailsPage_->sizeHint().height() - browsePage_->height());
    const int wantedHeight = std::min(frame->height() + tallerBy, room.height());
    // The window only grows: one already big enough both ways is left as it is.
    if (wanted <= frame->width() && wantedHeight <= frame->height()) return;
    frame->resize(std::max(wanted, frame->width()), std::max(wantedHeight, frame->height()));
    QPoint at = frame->pos();
    // Pulls the frame back left or up so its right or bottom edge lies within room, but never past
    // room's left or top edge.
    if (at.x() + frame->width() > room.right()) at.setX(std::max(room.left(), room.right() - frame->width()));
    if (at.y() + frame->height() > room.bottom()) at.setY(std::max(room.top(), room.bottom() - frame->height()));
    frame->move(at);
}

// The name a window's grid columns are remembered under: its kind.
QString RecordWindow::gridName() const {
    // E.g. a class ns::Window is remembered under "ns.Window".
    return QString::fromLatin1(metaObject()->className()).replace(QStringLiteral("::"), QStringLiteral("."));
}

// ---------------------------------------------------------------- building

QAction* RecordWindow::addBarButton(const QString& caption, std::function<void()> handler) {
    QAction* action = mainBar_->addAction(caption);
    // The button shows the caption with its accelerator (Alt+A for "&Add").
    action->setIconText(caption);
    action->setToolTip(withoutAccelerator(caption));
    connect(action, &QAction::triggered, this,
            [this, handler = std::move(handler)] { runGuarded(this, handler, windowTitle()); });
    return action;
}

QAction* RecordWindow::addSaveListButton(const QString& suggestedName) {
    return addBarButton(QStringLiteral("Sa&ve List As..."), [this, suggestedName] {
        // Does nothing during an entry or before the list exists.
        if (!grid_ || !main_ || entryMode_) return;
        bringListUpToDate();
        saveListAs(services_.ask(), this, *grid_, suggestedName);
    });
}

QAction* RecordWindow::addPrintLabelsButton(const QString& suggestedPdf) {
    return addBarButton(QStringLiteral("Print La&bels"), [this, suggestedPdf] {
        if (!main_ || entryMode_) return;
        bringListUpToDate();
        printListLabels(services_.ask(), this, *main_, suggestedPdf);
    });
}

void RecordWindow::bringListUpToDate() {
    const int shown = grid_->tableModel().rowCount();
    // An empty work re-reads the list and puts the highlight back on the same record (or its row),
    // so the export uses the table as it is now.
    keepingPlace([] {});
    const int now = grid_->tableModel().rowCount();
    // Only a changed count is told; records changed in place are used without a word.
    if (now != shown)
        services_.ask().information(
            this,
            QStringLiteral("The list has changed since it was shown; it now holds %1 records, and those are used.")
                .arg(now));
}

void RecordWindow::addBarSeparator() { mainBar_->addSeparator(); }

void RecordWindow::addNavigationButtons() {
    prior_ = addBarButton(QStringLiteral("Prior"), [this] {
        if (grid_) grid_->moveBy(-1);
    });
    next_ = addBarButton(QStringLiteral("Next"), [this] {
        if (grid_) grid_->moveBy(1);
    });
    mainBar_->widgetForAction(prior_)->setAccessibleName(QStringLiteral("Previous record"));
    mainBar_->widgetForAction(next_)->setAccessibleName(QStringLiteral("Next record"));
    // Sets the buttons for the grid's current position at once, not only on the next record
    // change.
    updateNavigation();
}

QLabel* RecordWindow::addDescriptionLabel(QWidget* parent) {
    QLabel* label = descriptionLabel(parent);
    // Kept so every description is cleared when an entry ends.
    descriptions_.push_back(label);
    return label;
}

CodeField* RecordWindow::addCodeField(CodeFieldSetup setup, QLabel* description, QWidget* parent) {
    // Kept in creation order; firstEntryField takes the first of them.
    auto* field = new CodeField(*fields_, std::move(setup), description, parent);
    codeFields_.push_back(field);
    return field;
}

DateField* RecordWindow::addDateField(const std::string& field, QWidget* parent, bool highlight) {
    return new DateField(*fields_, field, parent, highlight);
}

QLineEdit* RecordWindow::addTextField(const std::string& field, QWidget* parent, bool upperCase) {
    auto* edit = new QLineEdit(parent);
    fields_->bindText(edit, field, upperCase);
    return edit;
}

QPlainTextEdit* RecordWindow::addBrowseNotes(const std::string& field, const QString& accessibleName) {
    QPlainTextEdit* notes = addMemoField(field, browsePage_);
    // Capped at 90 pixels so the grid keeps most of the browse page.
    notes->setMaximumHeight(90);
    notes->setAccessibleName(accessibleName);
    browseLayout_->addWidget(notes);
    return notes;
}

QPlainTextEdit* RecordWindow::addMemoField(const std::string& field, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    // The memo has no caption of its own: it holds the record's notes.
    memo->setAccessibleName(QStringLiteral("Notes"));
    fields_->bindMemo(memo, field);
    return memo;
}

void RecordWindow::addAddressRows(FormRows& rows, QWidget* parent, bool upperCaseCodes) {
    rows.addLine(QStringLiteral("Address:"), addTextField("ADDR1", parent));
    QLineEdit* addr2 = addTextField("ADDR2", parent);
    addr2->setAccessibleName(QStringLiteral("Address line 2"));
    // The second address line has no caption, so it gets an accessible name of its own.
    rows.addLine(QString(), addr2);
    rows.addLine(QStringLiteral("City:"), addTextField("CITY", parent));
    rows.addLine(QStringLiteral("State:"), addTextField("STATE", parent, upperCaseCodes));
    rows.addLine(QStringLiteral("Zip:"), addTextField("ZIP", parent, upperCaseCodes));
    QLineEdit* email = addTextField("EMAIL", parent);
    rows.addLine(QStringLiteral("Email:"), email,
                 new EmailLink([email] { return email->text(); }, services_.ask(), parent));
    // Phone, extension and fax follow the same upper-casing as state and zip.
    rows.addLine(QStringLiteral("Phone:"), addTextField("C_PHONE", parent, upperCaseCodes));
    rows.addLine(QStringLiteral("Ext:"), addTextField("C_EXT", parent, upperCaseCodes));
    rows.addLine(QStringLiteral("Fax:"), addTextField("C_FAX", parent, upperCaseCodes));
}

ContactRow RecordWindow::addContactRow(QWidget* parent, ContactPick pick, std::vector<std::string> copiedFields) {
    ContactRow contact;
    contact.salutation = new QComboBox(parent);
    contact.salutation->setEditable(true);
    contact.salutation->addItems(
        {QStringLiteral("Mr."), QStringLiteral("Ms."), QStringLiteral("Mrs."), QStringLiteral("Dr.")});
    // No salutation is preselected: the combo starts empty and the bound field fills it.
    contact.salutation->setCurrentIndex(-1);
    fields_->bindText(contact.salutation->lineEdit(), "C_SAL", false, contact.salutation);

    const bool byFirst = pick == ContactPick::ByFirstName;
    CodeFieldSetup setup;
    setup.field = byFirst ? "C_FIRST" : "C_LAST";
    setup.upperCase = false;
    // The lookup lists contacts by file code and answers with the recno column.
    setup.lookup = {"contacts",
                    "file_code",
                    "recno",
                    "",
                    "Contact Lookup",
                    {"file_code", "c_first", "c_last"},
                    {"File Code", "First Name", "Last Name"}};
    contact.pick = addCodeField(std::move(setup), nullptr, parent);
    // The pick returns a contact's record number, not a name.
    disconnect(contact.pick->button(), nullptr, contact.pick, nullptr);
    connect(contact.pick->button(), &QToolButton::clicked, this, [this] {
        runGuarded(
            this, [this] { contactClicked(); }, windowTitle());
    });
    contactPick_ = contact.pick;
    contactFields_ = std::move(copiedFields);
    contact.other = addTextField(byFirst ? "C_LAST" : "C_FIRST", parent);

    contact.row = new QWidget(parent);
    auto* layout = new QHBoxLayout(contact.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(contact.salutation);
    // The order follows pick, so the row reads salutation, first name, last name either way, with
    // the pick box in the place of its own field.
    layout->addWidget(byFirst ? static_cast<QWidget*>(contact.pick) : contact.other);
    layout->addWidget(byFirst ? static_cast<QWidget*>(contact.other) : contact.pick);
    // Three fields under one caption: each is said by its own part.
    contact.salutation->setAccessibleName(QStringLiteral("Salutation"));
    QWidget* first = byFirst ? contact.pick->edit() : static_cast<QWidget*>(contact.other);
    QWidget* last = byFirst ? static_cast<QWidget*>(contact.other) : contact.pick->edit();
    first->setAccessibleName(QStringLiteral("First Name"));
    last->setAccessibleName(QStringLiteral("Last Name"));
    return contact;
}

void RecordWindow::contactClicked() {
    if (!main_ || !contactPick_) return;
    LookupRequest request = contactPick_->setup().lookup;
    // The lookup is narrowed by a filter built from the current record's FILE_CODE.
    request.filter = contactLookupFilter(main_->getText("FILE_CODE"));
    const std::string picked = RunLookup(services_.ask(), request, this);
    if (picked.empty()) return;
    copyContact(static_cast<uint32_t>(std::stoul(picked)));
}

void RecordWindow::copyContact(uint32_t recno) {
    // Copies only into a record being entered; in browse state the table is not written.
    if (!main_ || main_->state() == db::Table::State::Browse) return;
    copyContactInto(*main_, settings().DataFolder, recno, contactFields_);
    // Reloads the editors so the copied values show.
    fields_->load();
}

void RecordWindow::addLettersMenu(LetterValuesOf valuesOf) {
    // The menu is built on the main toolbar and opens a chosen letter through openLetter.
    letterValues_ = std::move(valuesOf);
    letters_ = std::make_unique<LettersMenu>(this, mainBar_, [this](const QString& letter) { openLetter(letter); });
}

void RecordWindow::loadLetters() {
    if (letters_) letters_->load();
}

QDate RecordWindow::qtToday() const {
    const db::Date day = today();
    return QDate(day.year(), day.month(), day.day());
}

const std::vector<QString>& RecordWindow::letters() const {
    // A static empty list lets the returned reference outlive the call when there is no letters
    // menu.
    static const std::vector<QString> none;
    return letters_ ? letters_->letters() : none;
}

void RecordWindow::openLetter(const QString& letter) {
    // No letter without a visible record in browse state; currentRecno is 0 otherwise, also during
    // an entry.
    if (!main_ || !letterValues_ || currentRecno() == 0) return;
    const QString path = QString::fromStdString(settings().LettersFolder) + letter;
    const LetterValues values = letterValues_(*main_, qtToday());
    // The clipboard gets the heading and the address block, ready to paste.
    QGuiApplication::clipboard()->setText(letterHeading(values.date) + addressBlock(values));
    const QString copy = fillLetter(path, letterMarkers(values), letterWorkFolder());
    openDocument(services_, copy);
}

void RecordWindow::showWeekdayOnExit(DateField* date, const std::string& field, QLabel* label) {
    date->showBeside(label);  // the weekday next to its date
    // The window filters the date editor's focus-out, handled in eventFilter, to refresh the
    // weekday label.
    date->edit()->installEventFilter(this);
    weekdayFields_.push_back({date, field, label});
}

CodeCheck::LookUp RecordWindow::exitCheck(std::function<CodeLookup(const std::string&)> lookup, QLabel* label) {
    // The returned check gives the lookup's own label for a found code, else the current text of
    // label, else empty; nullopt means not found.
    return [lookup = std::move(lookup), label](const std::string& code) -> std::optional<QString> {
        const CodeLookup found = lookup(code);
        if (!found.found) return std::nullopt;
        return found.label ? *found.label : (label ? label->text() : QString());
    };
}

void RecordWindow::showReport(const Report& report) { services_.showReport(report, this, services_.ask()); }

// ---------------------------------------------------------------- hooks

QWidget* RecordWindow::firstEntryField() const {
    // The first code field comes before the binder's first editor.
    if (!codeFields_.empty()) return codeFields_.front()->edit();
    const std::vector<QWidget*> editors = fields_->editors();
    return editors.empty() ? nullptr : editors.front();
}

void RecordWindow::enableControls(bool enabled) { fields_->setEnabled(enabled); }

QString RecordWindow::lockRetryQuestion(EntryAction) const { return QString::fromLatin1(kLockRetryQuestion); }

RequiredCheck RecordWindow::requiredField(const std::string& field, QWidget* focus) const {
    // Without a main table the predicate returns true, as for an empty field.
    return {focus, [this, field] { return !main_ || RequiredFields::fieldEmpty(*main_, field); }};
}

bool RecordWindow::okToSave() { return checkRequiredFields(services_.ask(), this, requiredChecks()); }

// ---------------------------------------------------------------- handlers

uint32_t RecordWindow::currentRecno() const {
    // 0 means no usable record: no table or grid, an entry in progress, or no highlighted row on
    // the table's record.
    if (!main_ || !grid_ || main_->state() != db::Table::State::Browse || !grid_->hasCurrentRow()) return 0;
    return main_->recno();
}

void RecordWindow::startEntry(EntryAction action) {
    if (!main_ || entryMode_ || !changesAllowed()) return;
    // Edit and Copy need a record the user sees; an empty list has none.
    if (action != EntryAction::Add && currentRecno() == 0) return;
    runGuarded(
        this,
        [&] {
            // The list page stays disabled for the whole entry, so the grid cannot move the table
            // off the record being entered.
            pages_->setTabEnabled(0, false);
            pages_->setCurrentIndex(1);
            entryAction_ = action;
            // The record and row shown before are kept, so a cancelled add or copy can highlight
            // them again.
            shownBeforeEntry_ = main_->recno();
            rowBeforeEntry_ = std::max(0, grid_->tableModel().rowOfCurrent());
            prepareEntry(action);
            // Copy reads the fields of the record that is still current, before append moves to a
            // new one.
            if (action == EntryAction::Copy) rememberCopiedFields();
            // Set before the table changes state, so a record change signalled meanwhile does not
            // reload the fields.
            entryMode_ = true;

            db::Table& table = *main_;
            // Each try edits or appends, then writes the initial values; on a lock failure the
            // table is cancelled and the user is asked whether to retry.
            const bool started = LockRetry::run(
                [&] {
                    if (action == EntryAction::Edit)
                        table.edit();
                    else
                        table.append();
                    writeInitialValues(action);
                },
                [&] { table.cancel(); },
                [&](const db::Error&) { return services_.ask().askRetry(this, lockRetryQuestion(action)); });
            // The list may be older than the table: an edit of a record
            // another user has deleted would store into a record nobody sees.
            if (started && action == EntryAction::Edit && table.isDeleted() && !table.showsDeleted()) {
                // Cancels the edit just begun and returns to the list on the same record or, if it
                // has left the list, on the row it held.
                table.cancel();
                services_.ask().information(this, QString::fromLatin1(kDeletedByAnotherUser));
                leaveEntryMode();
                pages_->setCurrentIndex(0);
                highlight(table.recno(), rowBeforeEntry_);
                grid_->setFocus(Qt::OtherFocusReason);
                return;
            }

            mainBar_->hide();
            if (layout_.entryBar) entryBar_->show();
            enableControls(true);
            // The editors are loaded after writeInitialValues, so they show those values.
            fields_->load();
            if (action != EntryAction::Copy) {
                if (QWidget* first = firstEntryField()) first->setFocus(Qt::OtherFocusReason);
            } else {
                // The grid's page is disabled now: the focus stays in the
                // window, so OK and Cancel answer their Alt letters.
                keepFocusInWindow();
            }
        },
        windowTitle());
}

void RecordWindow::saveEntry() {
    if (!main_ || !entryMode_) return;
    runGuarded(
        this,
        [&] {
            // Checks in order: the focused code field, then dates typed but unreadable, then, once
            // the editors are written into the record, the required fields; any refusal leaves the
            // entry open.
            if (!CodeField::checkFocused(this)) return;
            if (QWidget* date = fields_->invalidDateEditor()) return fields_->refuseDate(date);
            fields_->commit();
            if (!okToSave()) return;
            // Stamps go in just before post; dependents are stored only after the record itself is
            // posted.
            writeStamps(entryKind());
            main_->post();
            storeDependents(entryKind());
            // Reached only when every step succeeded; a throw leaves the entry mode as it was.
            leaveEntryMode();
        },
        windowTitle());
}

void RecordWindow::cancelEntry() {
    if (!main_ || !entryMode_) return;
    // The toolbars switch back before the cancel, so they are restored even if the cancel fails.
    clearDescriptionLabels();
    mainBar_->show();
    entryBar_->hide();
    const bool cancelled = runGuarded(
        this, [&] { main_->cancel(); }, windowTitle());
    enableControls(false);
    keepFocusInWindow();
    pages_->setTabEnabled(0, true);
    // The entry mode ends whatever the cancel did.
    entryMode_ = false;
    if (cancelled)
        runGuarded(
            this,
            [&] {
                // A cancelled new record leaves the list on the record shown
                // before, highlighted, so the next command acts on what is seen.
                if (entryAction_ != EntryAction::Edit)
                    highlight(shownBeforeEntry_, rowBeforeEntry_);
                else
                    grid_->reload();
            },
            windowTitle());
    // Reloads the editors from whatever record the table stands on now.
    fields_->load();
}

// The field that had the focus is disabled now: the focus stays in the
// window (on its pages), so the toolbar's accelerators keep working.
void RecordWindow::keepFocusInWindow() {
    QWidget* focus = QApplication::focusWidget();
    // Moves the focus only when it is lost, disabled or outside this window.
    if (!focus || !focus->isEnabled() || !isAncestorOf(focus)) pages_->setFocus(Qt::OtherFocusReason);
}

void RecordWindow::leaveEntryMode() {
    clearDescriptionLabels();
    enableControls(false);
    keepFocusInWindow();
    mainBar_->show();
    entryBar_->hide();
    pages_->setTabEnabled(0, true);
    entryMode_ = false;
    // The reload reads the table afresh and shows its current record, so a posted record appears
    // where the order puts it.
    grid_->reload();
}

void RecordWindow::deleteCurrent(const QString& question, const QString& caption, const char* dateField) {
    if (!main_ || entryMode_ || currentRecno() == 0 || !changesAllowed()) return;
    // The question names the record, e.g. "Delete This Trace?" followed by its date, code and
    // contact.
    if (!services_.ask().askYesNo(this, caption, questionNaming(question, *main_, dateField))) return;
    runGuarded(
        this,
        [&] {
            main_->deleteRecord();
            // After the delete the list is read again; if the table's record is no longer listed,
            // the grid makes a listed row current.
            grid_->reload();
        },
        windowTitle());
}

void RecordWindow::applyFilter(const FilterResult& result) {
    if (!main_) return;
    const FilterAction action = filterAction(result.expression);
    // Keep leaves both the filter and its text untouched.
    if (action == FilterAction::Keep) return;
    // The result and its text are taken before the table changes, so they stay even if setting the
    // filter fails.
    filter_ = result;
    filterText_->setText(result.filterText);
    runGuarded(
        this,
        [&] {
            if (action == FilterAction::Clear) {
                // Clearing an empty filter is skipped.
                if (!main_->filter().empty()) main_->clearFilter();
            } else {
                // The wait cursor shows only while the filter is set, and goes even if setFilter
                // throws.
                const HourglassCursor hourglass;
                main_->setFilter(result.expression);
            }
            grid_->reload();
        },
        windowTitle());
}

void RecordWindow::showDetails() {
    pages_->setCurrentIndex(1);
    // The grid is out of sight: its page tab keeps the keyboard in the window.
    if (!main_ || main_->state() == db::Table::State::Browse) pages_->tabBar()->setFocus(Qt::OtherFocusReason);
}

bool RecordWindow::storeRetrying(db::Table& table, const std::function<void()>& store) {
    return LockRetry::run(
        store,
        [&table] {
            // On a retry or on giving up, a table left in edit or append is cancelled, so each try
            // starts from browse.
            if (table.state() != db::Table::State::Browse) table.cancel();
        },
        [this](const db::Error&) { return services_.ask().askRetry(this, QString::fromLatin1(kLockRetryQuestion)); });
}

// Runs work and afterwards highlights the record that was current, or its row if that record left
// the list.
void RecordWindow::keepingPlace(const std::function<void()>& work) {
    db::Table& table = *main_;
    const uint32_t current = table.recno();
    // The row, floored at 0, stands in if the record drops out of the list.
    const int row = std::max(0, grid_->tableModel().rowOfCurrent());
    try {
        work();
    } catch (...) {
        // What was done before the failing record stays done.
        if (table.state() != db::Table::State::Browse) table.cancel();
        // Restores the highlight on failure too, then rethrows for the caller's guard.
        highlight(current, row);
        throw;
    }
    highlight(current, row);
}

// Reloads the list and makes recno the highlighted row; fallbackRow, clamped into the list, is
// used when recno is 0 or not listed.
void RecordWindow::highlight(uint32_t recno, int fallbackRow) {
    TableModel& rows = grid_->tableModel();
    // recno 0 skips the positioning and goes straight to the fallback row.
    if (recno) main_->go(recno);
    grid_->reload();
    const int shown = grid_->currentIndex().row();
    if (!recno || shown < 0 || rows.recnoAt(shown) != recno) {
        // The record left the list (its filter no longer takes it).
        if (rows.rowCount() > 0) {
            // E.g. fallback row 12 with 5 rows left goes to row 4, the last.
            rows.goToRow(std::clamp(fallbackRow, 0, rows.rowCount() - 1));
            grid_->showCurrentRecord();
        }
    }
    // One row stays selected: clearing first drops any multi-row selection left from before.
    grid_->clearSelection();
    const int current = rows.rowOfCurrent();
    if (current >= 0) grid_->selectRow(current);
}

bool RecordWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && main_) {
        for (const WeekdayField& weekday : weekdayFields_) {
            if (watched != weekday.date->edit()) continue;
            // Only a focus loss the user caused refreshes the label; any other focus loss ends the
            // loop.
            if (!userLeftField(weekday.date->edit(), *static_cast<QFocusEvent*>(event))) break;
            // The weekday comes from the date already in the record, and the label is set only
            // when weekdayLabel gives a day for that date and state.
            if (const std::optional<QString> day = weekdayLabel(main_->getDate(weekday.field), main_->state()))
                weekday.label->setText(*day);
        }
    }
    // Events are never consumed here; the base handling follows.
    return QWidget::eventFilter(watched, event);
}

void RecordWindow::clearDescriptionLabels() {
    for (QLabel* label : descriptions_) label->clear();
}

void RecordWindow::recordChanged() {
    // During an entry the editors keep what the user typed.
    if (!entryMode_) fields_->load();
    updateNavigation();
    onCurrentRecordChanged();
}

void RecordWindow::updateNavigation() {
    if (!prior_ || !next_) return;
    // Prior and Next are disabled at either end of the list, and both are disabled when there is
    // no grid.
    prior_->setEnabled(grid_ && !grid_->atFirstRow());
    next_->setEnabled(grid_ && !grid_->atLastRow());
}

}  // namespace vv::shared
