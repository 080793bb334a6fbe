/*
 * Builds CallsWindow, a small sales calls window on RecordWindow over SALECALL and ACCOUNT tables
 * in a temporary data folder, and drives it with actions, keys and mouse clicks: browse and entry
 * modes, code fields, required fields, record locks, typed and picked dates, Enter, filters,
 * deletes, navigation, sorting by column and the remembered column layout. CallsWindow's
 * constructor builds the toolbar and the details page; RecordWindow calls its overrides to open
 * the tables, write the first values of a new record, list the required fields and stamp saved
 * records. The fixture points settings().DataFolder at the folder before a window opens and
 * restores it after. Beeps, messages, questions, retries and calendar picks go through the
 * recorded interaction, whose answers each test sets beforehand.
 */
#include "shared/record_window.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "db/table.h"
#include "shared/date_field.h"
#include "shared/field_binder.h"
#include "shared/focus_highlight.h"
#include "shared/record_grid.h"
#include "shared/settings.h"
#include "support/temp_dir.h"
#include "shared_fixture.h"

namespace vv::shared {
namespace {

// A fixed date that Add writes into every new record, so its text "05/01/24" can be checked.
const db::Date kFirstOfMay = db::Date::fromYmd(2024, 5, 1);

// A small sales calls window: file code and call type as code fields, a
// date, the account name and notes; file code, date and call type required.
class CallsWindow : public RecordWindow {
public:
    explicit CallsWindow(WindowServices services)
        : RecordWindow({QStringLiteral("Browse Calls"), QStringLiteral("Call Details"), true}, std::move(services)) {
        // The bar's order matters: Add, Edit and Delete are actions 0 to 2, the separator 3, then
        // the navigation buttons, and tests reach Delete, Prior and Next by these indices.
        add = addBarButton(QStringLiteral("&Add "), [this] { startEntry(EntryAction::Add); });
        edit = addBarButton(QStringLiteral("&Edit "), [this] { startEntry(EntryAction::Edit); });
        addBarButton(QStringLiteral("&Delete "), [this] {
            deleteCurrent(QStringLiteral("Delete This Sales Call?"), QStringLiteral("Delete Sales Call"), "DATE");
        });
        addBarSeparator();
        addNavigationButtons();

        auto* form = new QFormLayout(detailsPage());
        // The label is made before its code field because addCodeField is given it to write the
        // code's description into.
        fileLabel = addDescriptionLabel(detailsPage());
        CodeFieldSetup file;
        file.field = "FILE_CODE";
        file.lookup = {"account",
                       "acct_name",
                       "file_code",
                       "",
                       "Account Lookup",
                       {"file_code", "acct_name"},
                       {"File Code", "Account Name"}};
        // The first text goes into the label when a code is not found, the second is the error
        // shown.
        file.texts = {QStringLiteral("Account Not Found!"), QStringLiteral("Invalid File Code")};
        // Returns the account name as the description or nothing for an unknown code; only while a
        // record is being inserted is the name also copied into the call, which is how the Account
        // field fills in after ACME on Add.
        file.lookUp = [this](const std::string& code) -> std::optional<QString> {
            if (!findAccount(code)) return std::nullopt;
            if (mainTable()->state() == db::Table::State::Insert)
                mainTable()->setText("ACCT_NAME", accounts_->getText("ACCT_NAME"));
            return QString::fromStdString(accounts_->getText("ACCT_NAME"));
        };
        fileCode = addCodeField(file, fileLabel, detailsPage());
        date = addDateField("DATE", detailsPage());
        typeLabel = addDescriptionLabel(detailsPage());
        CodeFieldSetup type;
        type.field = "CALL_TYPE";
        type.texts = {QStringLiteral("Unknown Call Type!"), QStringLiteral("Invalid Call Type")};
        // TEL is the only call type known.
        type.lookUp = [](const std::string& code) -> std::optional<QString> {
            if (code == "TEL") return QStringLiteral("Telephone call");
            return std::nullopt;
        };
        callType = addCodeField(type, typeLabel, detailsPage());
        name = addTextField("ACCT_NAME", detailsPage());
        notes = addMemoField("MEMO", detailsPage());
        form->addRow(QStringLiteral("File Code"), fileCode);
        form->addRow(QString(), fileLabel);
        form->addRow(QStringLiteral("Date"), date);
        form->addRow(QStringLiteral("Call Type"), callType);
        form->addRow(QString(), typeLabel);
        form->addRow(QStringLiteral("Account"), name);
        form->addRow(QStringLiteral("Notes"), notes);
    }

    using RecordWindow::okToSave;

    QAction* add = nullptr;
    QAction* edit = nullptr;
    CodeField* fileCode = nullptr;
    CodeField* callType = nullptr;
    DateField* date = nullptr;
    QLineEdit* name = nullptr;
    QPlainTextEdit* notes = nullptr;
    QLabel* fileLabel = nullptr;
    QLabel* typeLabel = nullptr;
    // Counts the calls to writeStamps, one for each record saved.
    int stampsWritten = 0;

protected:
    void openTables() override {
        db::Table& calls = openTable("salecall");
        accounts_ = &openTable("account");
        // The grid columns in this order: DATE 0, FILE_CODE 1, ACCT_NAME 2, MEMO 3, the indices
        // the sort and layout tests use.
        setMainTable(calls, {{"DATE", QStringLiteral("Date")},
                             {"FILE_CODE", QStringLiteral("File Code")},
                             {"ACCT_NAME", QStringLiteral("Account")},
                             {"MEMO", QStringLiteral("Notes")}});
    }
    void writeInitialValues(EntryAction action) override {
        // Only Add gets the date; Edit keeps the stored one.
        if (action == EntryAction::Add) mainTable()->setDate("DATE", kFirstOfMay);
    }
    std::vector<RequiredCheck> requiredChecks() override {
        // The order of this list decides which field gets the focus when several are missing: the
        // last failing one.
        return {requiredField("FILE_CODE", fileCode->edit()), requiredField("DATE", date->edit()),
                requiredField("CALL_TYPE", callType->edit())};
    }
    void writeStamps(EntryKind kind) override {
        ++stampsWritten;
        // ADD_METH is written only for new records, so it tells a saved Add apart.
        if (kind == EntryKind::New) mainTable()->setText("ADD_METH", "M");
    }

private:
    // The code table has no order here: look the code up record by record.
    bool findAccount(const std::string& code) {
        // Stops on the matching record, which leaves accounts_ there for lookUp to read its
        // ACCT_NAME.
        for (accounts_->first(); !accounts_->eof(); accounts_->next())
            if (accounts_->getText("FILE_CODE") == code) return true;
        return false;
    }

    // Set by openTables; not owned here.
    db::Table* accounts_ = nullptr;
};

class RecordWindowTest : public ::testing::Test {
protected:
    RecordWindowTest() {
        previousFolder_ = settings().DataFolder;
        settings().DataFolder = dir_.str() + "/";
        test::fillTable(dir_.str(), "ACCOUNT.DBF",
                        {{{"FILE_CODE", "ACME"}, {"ACCT_NAME", "Acme Travel"}},
                         {{"FILE_CODE", "BOLT"}, {"ACCT_NAME", "Bolt & Sons"}}});
        test::fillTable(dir_.str(), "SALECALL.DBF",
                        {{{"FILE_CODE", "BOLT"}, {"DATE", "03/04/24"}, {"CALL_TYPE", "TEL"}, {"MEMO", "First"}},
                         {{"FILE_CODE", "ACME"}, {"DATE", "02/01/24"}, {"CALL_TYPE", "TEL"}, {"MEMO", "Second"}}});
    }
    ~RecordWindowTest() override { settings().DataFolder = previousFolder_; }

    // Shows the window as the user gets it: shown, active, first record current.
    std::unique_ptr<CallsWindow> openWindow() {
        auto w = std::make_unique<CallsWindow>(recorded_.services());
        // The unique_ptr owns the window, so closing must not delete it too.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(700, 500);
        w->show();
        w->activateWindow();
        // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }

    static void leaveField(QWidget* edit) {
        QTest::keyClick(edit, Qt::Key_Tab);
        QCoreApplication::processEvents();  // the rejection is shown once the focus change is over
    }

    // A separate handle on the file, to see what was stored or to act as another user.
    std::unique_ptr<db::Table> calls() { return db::Table::open(dir_.str(), "SALECALL.DBF"); }

    test::TempDir dir_;
    test::RecordedInteraction recorded_;
    std::string previousFolder_;
};

TEST_F(RecordWindowTest, AddRejectsAnUnknownCodeThenStoresTheCompleteRecord) {
    auto w = openWindow();
    EXPECT_TRUE(w->mainBar()->isVisible());
    EXPECT_FALSE(w->entryBar()->isVisible());
    // Disabled while browsing, so the details cannot be typed into.
    EXPECT_FALSE(w->fileCode->isEnabled()) << "browse mode: the details are read-only";
    EXPECT_EQ(w->grid()->model()->rowCount(), 2);

    w->add->trigger();
    EXPECT_TRUE(w->inEntryMode());
    EXPECT_EQ(w->entryKind(), EntryKind::New);
    EXPECT_EQ(w->pages()->currentIndex(), 1);
    EXPECT_FALSE(w->pages()->isTabEnabled(0));
    EXPECT_FALSE(w->mainBar()->isVisible());
    EXPECT_TRUE(w->entryBar()->isVisible());
    EXPECT_TRUE(w->fileCode->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), w->fileCode->edit()) << "Add starts in the file code";
    EXPECT_TRUE(FocusHighlight::isHighlighted(w->fileCode->edit()));
    EXPECT_EQ(w->date->edit()->text(), QStringLiteral("05/01/24"));
    // 10 is the width of FILE_CODE, so the edit accepts no more than the field stores.
    EXPECT_EQ(w->fileCode->edit()->maxLength(), 10) << "no more than the field holds";

    // An unknown code: beep, cleared, the label says so, the focus comes back, the error is shown.
    QTest::keyClicks(w->fileCode->edit(), "nope");
    // Lower-case keys arrive in upper case.
    EXPECT_EQ(w->fileCode->edit()->text(), QStringLiteral("NOPE")) << "typed in upper case";
    leaveField(w->fileCode->edit());
    EXPECT_EQ(recorded_.ui->beeps, 1);
    EXPECT_EQ(w->fileCode->edit()->text(), QString());
    // The rejected code is taken out of the record as well as the edit.
    EXPECT_EQ(w->mainTable()->getText("FILE_CODE"), "");
    EXPECT_EQ(w->fileLabel->text(), QStringLiteral("Account Not Found!"));
    EXPECT_EQ(QApplication::focusWidget(), w->fileCode->edit());
    EXPECT_TRUE(FocusHighlight::isHighlighted(w->fileCode->edit()));
    ASSERT_EQ(recorded_.errors.size(), 1u);
    EXPECT_EQ(recorded_.errors[0], QStringLiteral("Invalid File Code"));

    // A known one: its description, and the account's name copied into the call.
    QTest::keyClicks(w->fileCode->edit(), "ACME");
    // ACME is found, so the focus leaves and no further error is added.
    leaveField(w->fileCode->edit());
    EXPECT_EQ(w->fileLabel->text(), QStringLiteral("Acme Travel"));
    EXPECT_EQ(w->name->text(), QStringLiteral("Acme Travel"));
    EXPECT_NE(QApplication::focusWidget(), w->fileCode->edit());
    EXPECT_FALSE(FocusHighlight::isHighlighted(w->fileCode->edit()));
    EXPECT_EQ(recorded_.errors.size(), 1u);

    // OK without a call type: refused, the focus on it.
    w->okAction()->trigger();
    EXPECT_TRUE(w->inEntryMode());
    EXPECT_EQ(recorded_.ui->informations, std::vector<QString>{QStringLiteral("Please Fill In Fields")});
    // The second beep, after the one for the unknown code.
    EXPECT_EQ(recorded_.ui->beeps, 2);
    EXPECT_EQ(QApplication::focusWidget(), w->callType->edit());

    QTest::keyClicks(w->callType->edit(), "tel");
    leaveField(w->callType->edit());
    EXPECT_EQ(w->typeLabel->text(), QStringLiteral("Telephone call"));
    QTest::keyClicks(w->notes, "Met the travel manager");
    w->okAction()->trigger();

    EXPECT_FALSE(w->inEntryMode());
    EXPECT_EQ(w->stampsWritten, 1);
    EXPECT_EQ(w->fileLabel->text(), QString()) << "Save clears the description labels";
    EXPECT_EQ(w->typeLabel->text(), QString());
    EXPECT_TRUE(w->mainBar()->isVisible());
    EXPECT_FALSE(w->entryBar()->isVisible());
    EXPECT_TRUE(w->pages()->isTabEnabled(0));
    EXPECT_EQ(w->pages()->currentIndex(), 1) << "the details page stays in view";
    EXPECT_FALSE(w->fileCode->isEnabled());
    EXPECT_EQ(w->grid()->model()->rowCount(), 3);

    auto stored = calls();
    // Record 3, the first appended after the two written by the fixture.
    stored->go(3);
    EXPECT_EQ(stored->getText("FILE_CODE"), "ACME");
    EXPECT_EQ(stored->getText("CALL_TYPE"), "TEL");
    EXPECT_EQ(stored->getText("ACCT_NAME"), "Acme Travel");
    EXPECT_EQ(stored->getText("MEMO"), "Met the travel manager");
    EXPECT_EQ(stored->getDate("DATE"), kFirstOfMay);
    EXPECT_EQ(stored->getText("ADD_METH"), "M");
}

// Each case writes the record directly and checks where okToSave puts the focus: with the file
// code and call type empty it goes to the call type, the later of the two in requiredChecks, and
// with all three filled it returns true without moving the focus.
TEST_F(RecordWindowTest, OkToSaveFocusesTheFailingFieldThatComesLast) {
    auto w = openWindow();
    w->add->trigger();
    db::Table& t = *w->mainTable();
    struct Case {
        const char* fileCode;
        const char* date;
        const char* callType;
        QWidget* focus;
    } cases[] = {
        {"", "05/01/24", "", w->callType->edit()},    {"", "", "TEL", w->date->edit()},
        {"", "05/01/24", "TEL", w->fileCode->edit()}, {"", "", "", w->callType->edit()},
        {"ACME", "05/01/24", "TEL", nullptr},
    };
    for (const Case& c : cases) {
        t.setText("FILE_CODE", c.fileCode);
        t.setText("DATE", c.date);
        t.setText("CALL_TYPE", c.callType);
        // The focus is put on the name first, so a move made by okToSave can be seen.
        w->name->setFocus();
        const int infos = static_cast<int>(recorded_.ui->informations.size());
        EXPECT_EQ(w->okToSave(), c.focus == nullptr) << c.fileCode << c.date << c.callType;
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.fileCode << "|" << c.date << "|" << c.callType;
            // Each refusal adds exactly one message.
            EXPECT_EQ(static_cast<int>(recorded_.ui->informations.size()), infos + 1);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), w->name);
        }
    }
}

TEST_F(RecordWindowTest, ARefusedLockIsOfferedAgainAndCancelLeavesNothingToStore) {
    auto other = calls();
    other->go(1);
    // Holds the lock on record 1, the record the window opens on.
    other->edit();  // another user works on the first call

    auto w = openWindow();
    ASSERT_EQ(w->mainTable()->recno(), 1u);
    // Used in order: the first refusal is retried, the second given up.
    recorded_.ui->retryAnswers = {true, false};  // try again once, then give up
    w->edit->trigger();
    EXPECT_EQ(recorded_.ui->retryQuestions, (std::vector<QString>{QStringLiteral("Cannot lock record...try again?"),
                                                                  QStringLiteral("Cannot lock record...try again?")}));
    EXPECT_TRUE(w->inEntryMode()) << "the window goes on into entry mode";
    EXPECT_EQ(w->entryKind(), EntryKind::Existing);
    // Entry mode without the lock: the table stays in browse state.
    EXPECT_EQ(w->mainTable()->state(), db::Table::State::Browse);

    // Typing cannot reach a record that is not being edited.
    QTest::keyClicks(w->fileCode->edit(), "X");
    // The edit keeps the stored BOLT because the record is not being edited.
    EXPECT_EQ(w->fileCode->edit()->text(), QStringLiteral("BOLT"));

    w->cancelAction()->trigger();
    EXPECT_FALSE(w->inEntryMode());
    EXPECT_TRUE(recorded_.errors.empty());
    EXPECT_TRUE(w->mainBar()->isVisible());

    // Once the other user lets go, Edit goes through at once.
    other->cancel();
    w->edit->trigger();
    EXPECT_EQ(w->mainTable()->state(), db::Table::State::Edit);
    // No new question: the lock was granted at the first try.
    EXPECT_EQ(recorded_.ui->retryQuestions.size(), 2u);
    w->cancelAction()->trigger();
}

TEST_F(RecordWindowTest, CancelThrowsAwayTheNewRecordAndClearsTheLabels) {
    auto w = openWindow();
    w->add->trigger();
    QTest::keyClicks(w->fileCode->edit(), "ACME");
    leaveField(w->fileCode->edit());
    ASSERT_EQ(w->fileLabel->text(), QStringLiteral("Acme Travel"));
    w->cancelAction()->trigger();
    EXPECT_EQ(w->fileLabel->text(), QString());
    EXPECT_FALSE(w->inEntryMode());
    EXPECT_TRUE(w->pages()->isTabEnabled(0));
    // Reopened from disk: still the two records of the fixture.
    EXPECT_EQ(calls()->recordCount(), 2u);
    EXPECT_EQ(w->grid()->model()->rowCount(), 2);
}

TEST_F(RecordWindowTest, TheCalendarActsOnlyWhileARecordIsEntered) {
    auto w = openWindow();
    // The date the recorded calendar hands back.
    recorded_.ui->pickedDate = QDate(2059, 1, 2);
    w->date->calendarButton()->click();
    // Browse mode: the calendar is not even opened.
    EXPECT_TRUE(recorded_.ui->calendarStarts.empty()) << "browse mode: nothing happens";

    w->add->trigger();
    w->date->calendarButton()->click();
    ASSERT_EQ(recorded_.ui->calendarStarts.size(), 1u);
    // Starts on the date Add wrote.
    EXPECT_EQ(recorded_.ui->calendarStarts[0], QDate(2024, 5, 1)) << "starts on the field's date";
    EXPECT_EQ(w->mainTable()->getDate("DATE"), db::Date::fromYmd(2059, 1, 2));
    // The picked date is written to the record and shown as MM/DD/YY.
    EXPECT_EQ(w->date->edit()->text(), QStringLiteral("01/02/59"));
    EXPECT_EQ(QApplication::focusWidget(), w->date->edit());

    w->mainTable()->setText("DATE", "");
    // No pick, as when the user cancels, so the empty date stays empty.
    recorded_.ui->pickedDate.reset();  // the user cancels the calendar
    w->date->calendarButton()->click();
    EXPECT_EQ(recorded_.ui->calendarStarts[1], QDate::currentDate()) << "an empty field starts on today";
    EXPECT_TRUE(w->mainTable()->getDate("DATE").isEmpty());
    w->cancelAction()->trigger();
}

TEST_F(RecordWindowTest, TypedDatesFollowTheCenturyWindow) {
    auto w = openWindow();
    w->add->trigger();
    QLineEdit* edit = w->date->edit();
    struct Case {
        const char* keys;
        // Two-digit years 59 and below land in the 2000s, 60 and above in the 1900s: "010259" is
        // 2059 and "010260" 1960.
        db::Date stored;
    } cases[] = {
        {"010259", db::Date::fromYmd(2059, 1, 2)},
        {"010260", db::Date::fromYmd(1960, 1, 2)},
    };
    for (const Case& c : cases) {
        edit->setFocus();
        // Everything is selected so the keys replace the previous date.
        edit->selectAll();
        QTest::keyClicks(edit, c.keys);
        // Six digits complete the mask, so the date is stored without leaving the field.
        EXPECT_EQ(w->mainTable()->getDate("DATE"), c.stored) << c.keys;
    }
    // A date left half typed beeps, stays as typed to be corrected, and
    // says why; the record keeps its date.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "13");
    // Still the last complete date, 1960-01-02.
    EXPECT_EQ(w->mainTable()->getDate("DATE"), db::Date::fromYmd(1960, 1, 2)) << "not complete: not stored";
    const int beeps = recorded_.ui->beeps;
    w->name->setFocus();
    // Lets the rejection that follows the focus change run before the beep is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorded_.ui->beeps, beeps + 1);
    // The half-typed text is left in the mask to be corrected.
    EXPECT_EQ(edit->displayText(), QStringLiteral("13/__/__"));
    ASSERT_FALSE(recorded_.ui->informations.empty());
    EXPECT_EQ(recorded_.ui->informations.back(), QString::fromLatin1(FieldBinder::kInvalidDate));
    w->cancelAction()->trigger();
}

TEST_F(RecordWindowTest, EnterMovesOnExceptInTheNotes) {
    auto w = openWindow();
    w->add->trigger();
    w->name->setFocus();
    // Return in a single-line edit moves on to the next field.
    QTest::keyClick(w->name, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->notes);
    EXPECT_FALSE(FocusHighlight::isHighlighted(w->notes)) << "memos are not highlighted";
    QTest::keyClicks(w->notes, "a");
    // In the notes Return breaks the line, so the focus stays.
    QTest::keyClick(w->notes, Qt::Key_Return);
    QTest::keyClicks(w->notes, "b");
    EXPECT_EQ(QApplication::focusWidget(), w->notes);
    // The record holds the text with CR LF between lines.
    EXPECT_EQ(w->mainTable()->getText("MEMO"), "a\r\nb");  // stored as the full edition stores line breaks
    w->cancelAction()->trigger();
}

TEST_F(RecordWindowTest, FilterResultsSetTheLabelAndTheFilterOrChangeNothing) {
    auto w = openWindow();
    // The filter expression, the text for the label and a third member left empty here.
    w->applyFilter({"FILE_CODE = 'ACME'", QStringLiteral("Account ACME"), {}});
    EXPECT_EQ(w->filterTextLabel()->text(), QStringLiteral("Account ACME"));
    EXPECT_EQ(w->grid()->model()->rowCount(), 1);
    // The details follow the first record that passes, ACME.
    EXPECT_EQ(w->fileCode->edit()->text(), QStringLiteral("ACME"));

    // An expression of "Cancel" leaves both the label and the filter as they were.
    w->applyFilter({"Cancel", QStringLiteral("ignored"), {}});
    EXPECT_EQ(w->filterTextLabel()->text(), QStringLiteral("Account ACME"));
    EXPECT_EQ(w->mainTable()->filter(), "FILE_CODE = 'ACME'");

    // An empty expression removes the filter; the label still takes the given text.
    w->applyFilter({"", QStringLiteral("All Calls"), {}});
    EXPECT_EQ(w->filterTextLabel()->text(), QStringLiteral("All Calls"));
    EXPECT_EQ(w->mainTable()->filter(), "");
    EXPECT_EQ(w->grid()->model()->rowCount(), 2);

    w->applyFilter({"FILE_CODE = ", QStringLiteral("Broken"), {}});
    // A refused expression is reported and the grid keeps its rows.
    EXPECT_EQ(recorded_.errors.size(), 1u) << "an expression the engine refuses is shown as an error";
    EXPECT_EQ(w->grid()->model()->rowCount(), 2);
}

TEST_F(RecordWindowTest, DeleteAsksTheWindowsQuestionAndDeletesOnlyOnYes) {
    auto w = openWindow();
    recorded_.ui->yesNoAnswer = false;
    // The third bar action; its tooltip keeps the trailing space of its text.
    QAction* del = w->mainBar()->actions().at(2);
    EXPECT_EQ(del->toolTip(), QStringLiteral("Delete "));
    del->trigger();
    ASSERT_EQ(recorded_.ui->questions.size(), 1u);
    // The window's title and question, then the current record's date and file code.
    EXPECT_EQ(recorded_.ui->questions[0].toStdString(),
              "Delete Sales Call | Delete This Sales Call?\n\n03/04/24  BOLT");
    EXPECT_EQ(w->grid()->model()->rowCount(), 2);

    recorded_.ui->yesNoAnswer = true;
    del->trigger();
    EXPECT_EQ(w->grid()->model()->rowCount(), 1);
    EXPECT_EQ(calls()->count(), 1u);
    // After BOLT is deleted ACME is current and shown.
    EXPECT_EQ(w->fileCode->edit()->text(), QStringLiteral("ACME")) << "the details follow the grid";
}

TEST_F(RecordWindowTest, TheGridAndThePriorNextButtonsMoveTheCurrentRecord) {
    auto w = openWindow();
    // Index 3 is the separator, so Prior and Next are 4 and 5.
    QAction* prior = w->mainBar()->actions().at(4);
    QAction* next = w->mainBar()->actions().at(5);
    ASSERT_EQ(prior->text(), QStringLiteral("Prior"));
    // On the first record Prior is off; after Next reaches the last, Next is off.
    EXPECT_FALSE(prior->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    next->trigger();
    EXPECT_EQ(w->mainTable()->recno(), 2u);
    EXPECT_EQ(w->fileCode->edit()->text(), QStringLiteral("ACME"));
    EXPECT_TRUE(prior->isEnabled());
    EXPECT_FALSE(next->isEnabled());

    // A double click shows the details without starting an edit.
    w->pages()->setCurrentIndex(0);
    const QRect first = w->grid()->visualRect(w->grid()->model()->index(0, 0));
    QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(w->pages()->currentIndex(), 1);
    EXPECT_FALSE(w->inEntryMode());
    // The double click made record 1 current and shows its details.
    EXPECT_EQ(w->fileCode->edit()->text(), QStringLiteral("BOLT"));

    // Several rows at once, for the commands that act on a selection.
    const QRect second = w->grid()->visualRect(w->grid()->model()->index(1, 0));
    w->pages()->setCurrentIndex(0);
    QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
    // Record 1 is still selected from the double click and Ctrl adds record 2.
    EXPECT_EQ(w->grid()->selectedRecnos(), (std::vector<uint32_t>{1, 2}));
}

TEST_F(RecordWindowTest, AColumnTitleSortsByTheTagItLeadsWithOneMarkAtATime) {
    if (!test::orderingAvailable(dir_.str(), "SALECALL.DBF")) GTEST_SKIP() << "the engine does not order by tags yet";
    // Builds the tags the column titles sort by.
    test::indexTable(dir_.str(), "SALECALL.DBF");
    auto w = openWindow();
    RecordGrid* grid = w->grid();
    auto clickTitle = [&](int column) {
        // Five pixels inside the section, so the click hits the title and not the edge between
        // columns.
        const int x = grid->horizontalHeader()->sectionViewportPosition(column) + 5;
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    };
    // Column 1 is FILE_CODE, which shows the order of the rows.
    auto firstFileCode = [&] { return grid->model()->data(grid->model()->index(0, 1)).toString(); };
    EXPECT_EQ(firstFileCode(), QStringLiteral("BOLT")) << "record order to begin with";

    clickTitle(0);  // DATE leads the DATE tag
    EXPECT_EQ(grid->markedColumn(), 0);
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), 0);
    // In date order ACME's 02/01/24 comes before BOLT's 03/04/24.
    EXPECT_EQ(firstFileCode(), QStringLiteral("ACME")) << "02/01/24 comes first";

    // A column that leads no tag leaves the order, the mark and the indicator as they were.
    clickTitle(3);  // the notes lead no tag
    EXPECT_EQ(grid->markedColumn(), 0);
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), 0);
    EXPECT_EQ(firstFileCode(), QStringLiteral("ACME"));

    clickTitle(1);  // FILE_CODE
    EXPECT_EQ(grid->markedColumn(), 1);
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), 1) << "exactly one column marked";
    // A second click on the marked column turns the order around.
    clickTitle(1);
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(recorded_.errors.empty());
}

// Columns take the width of what they show, within their field's; the
// widths and order the user leaves are the next window's of that kind, and
// without a settings folder nothing is remembered.
TEST_F(RecordWindowTest, ColumnsFitWhatTheyShowAndTheUsersLayoutIsKept) {
    const std::string previousProgram = settings().ProgramFolder;
    // The column layout is kept under the program folder, so it points at the temporary folder for
    // this test.
    settings().ProgramFolder = dir_.str() + "/";
    int movedFrom = -1;
    {
        auto w = openWindow();
        QHeaderView* header = w->grid()->horizontalHeader();
        const int name = 2;  // ACCT_NAME
        // Forty zero widths is less than ACCT_NAME's 50 characters but wider than "Acme Travel" or
        // "Bolt & Sons".
        EXPECT_LT(header->sectionSize(name), header->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40)
            << "the 50-character name column is as wide as what it shows, not as its field";
        header->resizeSection(name, 321);
        // Taken before the move, which changes the visual indices.
        movedFrom = header->visualIndex(name);
        header->moveSection(movedFrom, 0);
    }
    auto next = openWindow();
    QHeaderView* header = next->grid()->horizontalHeader();
    // Logical index 2, ACCT_NAME, the same as in the first window.
    const int name = 2;
    EXPECT_EQ(header->sectionSize(name), 321);
    EXPECT_EQ(header->visualIndex(name), 0);
    // Closed while the program folder is still set.
    next.reset();

    settings().ProgramFolder.clear();
    auto unremembered = openWindow();
    // Without a program folder the width the user left is not restored.
    EXPECT_NE(unremembered->grid()->horizontalHeader()->sectionSize(name), 321);
    // Put back only at the end, after the checks, which are all EXPECTs and cannot return early.
    settings().ProgramFolder = previousProgram;
}

}  // namespace
}  // namespace vv::shared
