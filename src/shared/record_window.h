// The base of the record windows (sales calls, traces, tracking): a grid
// page and a details page, the main toolbar that gives way to an OK/Cancel
// bar while a record is entered, the lock-retry loop of Add, Edit and Copy,
// the required-field check before storing, description labels cleared on
// Save and Cancel, code and date fields, the filter label, Delete with the
// window's question, and re-sorting by a column title.
//
// A window derives from it, builds its toolbar and details page in its
// constructor (addBarButton, addCodeField, ...), opens its tables in
// openTables() and fills in the hooks its rules need. The rules themselves
// live in plain classes (LockRetry, CodeCheck, RequiredFields, DateEntry,
// SortChoice, filterAction); this class only wires them to the widgets.
//
// Every public handler runs guarded: an error of the table engine ends it,
// is shown in the standard error box, and the window keeps its mode.
//
// Each window owns its entry state (the action under way, its filter and
// report headings): a second window of the same kind never sees it. What a
// window needs from outside (clock, boxes, report preview, documents, the
// quick call form) comes in its WindowServices.
#pragma once

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "db/table.h"
#include "shared/code_field.h"
#include "shared/code_lookup.h"
#include "shared/entry_kind.h"
#include "shared/filter_result.h"
#include "shared/letter_values.h"
#include "shared/required_check.h"
#include "shared/required_fields.h"
#include "shared/settings.h"
#include "shared/table_model.h"
#include "shared/window_services.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class QVBoxLayout;

namespace vv::shared {

inline constexpr const char* kDeletedByAnotherUser =
    "This record has been deleted by another user. The list now shows the records as they are.";
class Report;
}  // namespace vv::shared

namespace vv::shared {

class DateField;
class FieldBinder;
class FormRows;
class LettersMenu;
class RecordGrid;

// The contact row of the call and trace windows: salutation, first and last
// name, one of the two names carrying the button that picks a contact.
enum class ContactPick { ByFirstName, ByLastName };
struct ContactRow {
    QWidget* row = nullptr;
    QComboBox* salutation = nullptr;
    CodeField* pick = nullptr;   // the name with the pick button
    QLineEdit* other = nullptr;  // the other name
};

// What sets one window's frame apart.
struct RecordWindowLayout {
    QString browseTitle;   // page 0's tab: "Browse Calls"
    QString detailsTitle;  // page 1's tab: "Call Details"
    // OK and Cancel on a second toolbar that replaces the main one while a
    // record is entered; false when the window puts its own OK and Cancel
    // buttons on the details page (they call saveEntry and cancelEntry).
    bool entryBar = true;
};

class RecordWindow : public QWidget {
    Q_OBJECT
public:
    // Shown when the window's table cannot be opened; the window then closes.
    static constexpr const char* kTablesUnusable =
        "This window cannot open its table. If an index is missing or damaged, rebuild the indexes "
        "with Utilities > Index Files, then open the window again.";
    // A file of the window is not in the data folder (%1: "TRACES.DBF is
    // missing from the data folder /srv/hotel").
    static constexpr const char* kTableMissing =
        "%1. Restore it from a backup, or bring it back with Utilities > Import Lookup Files, then open "
        "the window again.";
    static constexpr const char* kTableMissingListShown =
        "%1. The list shows what it can, but nothing can be changed here until it is back: restore it "
        "from a backup, or bring it back with Utilities > Import Lookup Files.";
    // The data folder (%1) may be read but not written by this user.
    static constexpr const char* kFolderReadOnly =
        "The data folder %1 is read-only for you: you can look at the records but not change them. "
        "Ask whoever looks after the folder for the right to change files in it.";

    ~RecordWindow() override;

    // --- Tables: opened in the data folder (encrypted ones with the table
    // password), owned by the window and closed with it.
    db::Table& openTable(const std::string& fileName);
    db::Table* mainTable() const { return main_; }

    // The record the highlighted row shows, which every command acts on; 0
    // when the list is empty or nothing is highlighted.
    uint32_t currentRecno() const;

    // --- Mode
    bool inEntryMode() const { return entryMode_; }
    // The entry under way in this window (or the last one).
    EntryAction entryAction() const { return entryAction_; }
    EntryKind entryKind() const { return entryKindOf(entryAction_); }

    const WindowServices& services() const { return services_; }
    db::Date today() const { return services_.today(); }
    QDate qtToday() const;  // the same day, for letters and report stamps

    // --- Handlers
    void startEntry(EntryAction action);  // Add, Edit, Copy
    void saveEntry();                     // OK
    void cancelEntry();                   // Cancel
    // Delete: asks `question` (Yes/No, No the default) in browse mode only,
    // naming the record by `dateField`, its file code and contact.
    void deleteCurrent(const QString& question, const QString& caption, const char* dateField);
    // Find and Print, after the window's filter dialog.
    void applyFilter(const FilterResult& result);
    const FilterResult& lastFilter() const { return filter_; }
    void showDetails();  // a double click on the grid: page 1, without editing
    void clearDescriptionLabels();

    // Runs `work`, which walks the main table (closing traces, moving them),
    // then shows the list afresh with the record that was current
    // highlighted again. When `work` throws, a pending edit is cancelled and
    // the list shown the same way before the error goes on.
    void keepingPlace(const std::function<void()>& work);
    // The list read afresh before it goes out (saved, printed as labels): a
    // record another window or user added since shows first, so what is
    // written is what is seen; the user is told when the count changed.
    void bringListUpToDate();
    // Runs `store` (an edit or append of `table` through to its post) until
    // it goes through or the user, asked "Cannot lock record...try again?",
    // gives up (false); a refused try leaves `table` browsing.
    bool storeRetrying(db::Table& table, const std::function<void()>& store);
    // The grid read afresh with `recno` highlighted, or the row at
    // `fallbackRow` when the list no longer shows that record.
    void highlight(uint32_t recno, int fallbackRow);

    // The contact pick's second half: copies contact record `recno` into the
    // record being entered (nothing in browse mode).
    void copyContact(uint32_t recno);
    // A letter of the Letters menu: the address block goes to the clipboard,
    // the filled copy opens in the word processor.
    void openLetter(const QString& letter);
    const std::vector<QString>& letters() const;
    // Reads Letters.dbf again; throws as the engine does when it cannot.
    void loadLetters();

    // --- Parts
    QTabWidget* pages() const { return pages_; }
    QWidget* browsePage() const { return browsePage_; }
    QWidget* detailsPage() const { return detailsPage_; }
    QVBoxLayout* browseLayout() const { return browseLayout_; }  // the grid first; a window may add below it
    RecordGrid* grid() const { return grid_; }                   // null until setMainTable
    QToolBar* mainBar() const { return mainBar_; }
    QToolBar* entryBar() const { return entryBar_; }
    QAction* okAction() const { return ok_; }
    QAction* cancelAction() const { return cancel_; }
    QLabel* filterTextLabel() const { return filterText_; }  // LabelFilterText
    FieldBinder& fields() const { return *fields_; }
    const std::vector<QLabel*>& descriptionLabels() const { return descriptions_; }

    // --- Building
    // A main-bar button running `handler` guarded; its hint is the caption without '&'.
    QAction* addBarButton(const QString& caption, std::function<void()> handler);
    // "Save List As...": the list as shown into a CSV file (list_export.h).
    QAction* addSaveListButton(const QString& suggestedName);
    // "Print Labels": address labels of the list as shown (label_printing.h).
    QAction* addPrintLabelsButton(const QString& suggestedPdf);
    void addBarSeparator();
    // Prior and Next, moving the grid; disabled at the first and the last row.
    void addNavigationButtons();
    // A blue, empty label that Save and Cancel clear.
    QLabel* addDescriptionLabel(QWidget* parent);
    CodeField* addCodeField(CodeFieldSetup setup, QLabel* description, QWidget* parent);
    DateField* addDateField(const std::string& field, QWidget* parent, bool highlight = true);
    QLineEdit* addTextField(const std::string& field, QWidget* parent, bool upperCase = false);
    QPlainTextEdit* addMemoField(const std::string& field, QWidget* parent);
    // The grey notes of the highlighted record, under the grid.
    QPlainTextEdit* addBrowseNotes(const std::string& field, const QString& accessibleName);
    // The address, e-mail and telephone rows of a contact; `upperCaseCodes`
    // types state, zip and the numbers in capitals.
    void addAddressRows(FormRows& rows, QWidget* parent, bool upperCaseCodes);
    // The contact row; the pick copies `copiedFields` of the chosen contact.
    ContactRow addContactRow(QWidget* parent, ContactPick pick, std::vector<std::string> copiedFields);
    // The Letters button; `valuesOf` reads a letter's values from the current record.
    using LetterValuesOf = std::function<LetterValues(const db::Table& record, QDate today)>;
    void addLettersMenu(LetterValuesOf valuesOf);
    // Leaving `date` (by the user) puts its weekday into `label` (weekdayLabel).
    void showWeekdayOnExit(DateField* date, const std::string& field, QLabel* label);
    // A code lookup as a code field's exit check wants it: the label keeps
    // its text when the lookup says so.
    static CodeCheck::LookUp exitCheck(std::function<CodeLookup(const std::string&)> lookup, QLabel* label);

    // --- Reports: the list as filtered, in the grid's order, with this
    // window's heading lines.
    template <class ReportSetup>
    ReportSetup listReportSetup() const;
    void showReport(const Report& report);

protected:
    RecordWindow(const RecordWindowLayout& layout, WindowServices services, QWidget* parent = nullptr);

    // FormShow's table part, run once when the window is first shown: open
    // the tables (openTable) and call setMainTable. An error is shown and
    // leaves the window without data.
    virtual void openTables() = 0;
    void setMainTable(db::Table& table, std::vector<GridColumn> columns);

    // --- Hooks, in the order an entry meets them
    virtual void prepareEntry(EntryAction) {}        // the window's flags (step 2)
    virtual void rememberCopiedFields() {}           // Copy: read what is carried over
    virtual void writeInitialValues(EntryAction) {}  // after Append or Edit, inside the retry loop
    // Asked while the record stays locked by another user ("...try again?").
    virtual QString lockRetryQuestion(EntryAction) const;
    virtual QWidget* firstEntryField() const;   // focused by Add and Edit: the first code field
    virtual void enableControls(bool enabled);  // EnableControls: the bound controls
    virtual std::vector<RequiredCheck> requiredChecks() { return {}; }
    // The usual condition: `field` of the main record is empty (RequiredFields::fieldEmpty).
    RequiredCheck requiredField(const std::string& field, QWidget* focus) const;
    virtual bool okToSave();                    // OkToSave over requiredChecks()
    virtual void writeStamps(EntryKind) {}      // before Post
    virtual void storeDependents(EntryKind) {}  // after Post
    virtual void onCurrentRecordChanged() {}    // the grid moved to another record

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A table the window needs is not in the data folder.
    struct MissingTable {
        std::string detail;  // what is missing, where
    };
    // False, having said why, when the window may only show its records.
    bool changesAllowed();

    void leaveEntryMode();
    void keepFocusInWindow();
    void fitGrid();
    QString gridName() const;
    void recordChanged();
    void updateNavigation();
    void contactClicked();

    RecordWindowLayout layout_;
    WindowServices services_;
    std::vector<std::unique_ptr<db::Table>> tables_;
    db::Table* main_ = nullptr;
    FieldBinder* fields_ = nullptr;
    std::vector<QLabel*> descriptions_;
    std::vector<CodeField*> codeFields_;
    FilterResult filter_;                  // the last filter applied, with its texts and heading lines
    std::optional<QString> cannotChange_;  // why entries are refused: a read-only folder, a missing table
    CodeField* contactPick_ = nullptr;
    std::vector<std::string> contactFields_;
    std::unique_ptr<LettersMenu> letters_;
    LetterValuesOf letterValues_;
    struct WeekdayField {
        DateField* date;
        std::string field;
        QLabel* label;
    };
    std::vector<WeekdayField> weekdayFields_;

    QToolBar* mainBar_ = nullptr;
    QToolBar* entryBar_ = nullptr;
    QAction* ok_ = nullptr;
    QAction* cancel_ = nullptr;
    QAction* prior_ = nullptr;
    QAction* next_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QWidget* browsePage_ = nullptr;
    QWidget* detailsPage_ = nullptr;
    QVBoxLayout* browseLayout_ = nullptr;
    RecordGrid* grid_ = nullptr;
    QLabel* filterText_ = nullptr;

    bool shown_ = false;
    bool entryMode_ = false;
    EntryAction entryAction_ = EntryAction::Add;
    uint32_t shownBeforeEntry_ = 0;  // the record Add or Copy started from
    int rowBeforeEntry_ = 0;
};

template <class ReportSetup>
ReportSetup RecordWindow::listReportSetup() const {
    ReportSetup setup;
    setup.folder = settings().DataFolder;
    if (main_) {
        setup.indexName = main_->indexName();
        setup.filter = main_->filter();
    }
    setup.hotelName = QString::fromStdString(settings().LocName);
    setup.headings = filter_.headerLines;
    return setup;
}

}  // namespace vv::shared
