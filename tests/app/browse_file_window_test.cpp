/*
 * Drives the browse window (TBrowsefile) through its child widgets, found by object name, over the
 * maintenance fixture's data folder. It covers opening tables by a typed name, encrypting and
 * decrypting, deleting and undeleting with the deleted-record display, editing cells and the memo
 * in place, and the filter dialog's query, save, load, hand edit and delete. SetUp installs
 * ScriptedPrompts before it builds the window, so every question the filter dialog asks is
 * answered from its fields and recorded in asked or told. TearDown closes the window and puts the
 * earlier prompts back. Results are checked through the grid's model and again by reading the
 * tables back with the fixture's column() or db::Table.
 */
#include "app/browse_file_window.h"

#include <deque>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/maintenance_fixture.h"
#include "app/qbe_filter_dialog.h"
#include "app/qbe_prompts.h"
#include "data/table_encryption_commands.h"
#include "support_qt/modal_helper.h"

namespace vv::app {
namespace {

// Answers the filter dialog's questions from queues and records them.
class ScriptedPrompts : public QbePrompts {
public:
    // Records only the message text and not the title, so tests compare against the question
    // itself; every yes/no question gets the same answer, `yes`.
    bool askYesNo(QWidget*, const QString&, const QString& text) override {
        asked << text;
        return yes;
    }
    // Refusals from the dialog land here, which is how tests see messages such as "Invalid filter
    // syntax".
    void inform(QWidget*, const QString& text) override { told << text; }
    std::optional<QString> askText(QWidget*, const QString& title, const QString&, const QString& initial,
                                   bool) override {
        // Recorded as "title: initial" so a test can tell which text was offered for editing.
        asked << title + QStringLiteral(": ") + initial;
        // An empty queue answers as a cancel, so a test that queues too few texts takes the cancel
        // path instead of failing here.
        if (texts.empty()) return std::nullopt;
        QString t = texts.front();
        texts.pop_front();
        return t;
    }
    std::optional<int> chooseItem(QWidget*, const QString& title, const QStringList& items) override {
        // Recorded as title plus the items joined by '|'; with one saved filter named "First code"
        // this gives "Load Filter: First code".
        asked << title + QStringLiteral(": ") + items.join(QLatin1Char('|'));
        // Always picks the last item, for example index 1 of {"A", "B"}; an empty list gives
        // nullopt.
        return items.isEmpty() ? std::nullopt : std::optional<int>(items.size() - 1);
    }
    // Accepts whatever path the dialog proposes, unchanged.
    std::optional<QString> chooseFile(QWidget*, const QString&, const QString& start) override { return start; }

    bool yes = true;
    // Consumed front first, one per askText call, in the order the dialog asks.
    std::deque<QString> texts;
    QStringList asked, told;
};

class BrowseFileTest : public ::testing::Test, protected test::MaintenanceFixture {
protected:
    void SetUp() override {
        // The raw pointer stays usable only while the installed prompts are not replaced, which
        // holds until TearDown.
        auto prompts = std::make_unique<ScriptedPrompts>();
        prompts_ = prompts.get();
        // Installed before the window is built, so the window and its dialogs only ever see the
        // scripted prompts; the prompts that were there are kept for TearDown.
        previousPrompts_ = setQbePrompts(std::move(prompts));
        window_ = new TBrowsefile(data_, recorded_.services());
        window_->show();
    }
    void TearDown() override {
        // Null when a test has already closed the window itself.
        if (window_) window_->close();
        // The scripted prompts come back as the return value and are discarded here, so prompts_
        // must not be used after this.
        setQbePrompts(std::move(previousPrompts_));
    }

    template <typename T>
    T* child(const char* name) {
        // Searches all descendants by object name and returns null if no child has that name and
        // type.
        return window_->findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }

    // Types the name as a user would and clicks OK.
    void openTable(const char* name) {
        // Cleared first so the typed name replaces the last one; keyClicks types it as a user
        // would, so the edit's own handling of keystrokes runs.
        child<QLineEdit>("Edit1")->clear();
        QTest::keyClicks(child<QLineEdit>("Edit1"), QString::fromLatin1(name));
        click("BitBtn1");
    }

    // -1 when the grid has no model, that is, before any table has been shown.
    int rows() { return window_->grid()->model() ? window_->grid()->model()->rowCount() : -1; }
    // Matches the header text exactly; -1 gives an invalid index, so cell() then returns an empty
    // QVariant.
    int columnOf(const char* field) {
        auto* model = window_->grid()->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String(field)) return c;
        return -1;
    }
    QVariant cell(int row, const char* field, int role = Qt::DisplayRole) {
        auto* model = window_->grid()->model();
        return model->data(model->index(row, columnOf(field)), role);
    }
    // Moving the current row is what makes the window update per-record controls such as the
    // Delete button's label.
    void selectRow(int row) { window_->grid()->setCurrentIndex(window_->grid()->model()->index(row, 0)); }

    // Runs the filter dialog: `act` fills it in before OK is clicked.
    void filter(const std::function<void(QbeFilterDialog*)>& act) {
        // The handler is registered before the click because the dialog runs modally and the click
        // would not return until it closes.
        test::whenModal<QbeFilterDialog>([act](QbeFilterDialog* dialog) {
            act(dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
            if (dialog->isVisible()) dialog->reject();  // refused: the test sees why in prompts_->told
        });
        click("FilterButton");
    }
    // findText returns -1 for an unknown operator, which leaves the combo with no selection.
    static void enter(QbeFilterDialog* dialog, const char* field, const char* op, const QString& value) {
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("Operator_") + QLatin1String(field));
        combo->setCurrentIndex(combo->findText(QString::fromLatin1(op)));
        dialog->findChild<QLineEdit*>(QStringLiteral("Value_") + QLatin1String(field))->setText(value);
    }

    TBrowsefile* window_ = nullptr;
    ScriptedPrompts* prompts_ = nullptr;
    std::unique_ptr<QbePrompts> previousPrompts_;
};

TEST_F(BrowseFileTest, AnEncryptedTableOpensByItsNameAndShowsPlainRecords) {
    // Names are read before encryption, so they hold the plain values that the grid must show
    // after decryption.
    const std::vector<std::string> names = column("ACCOUNT.DBF", "ACCT_NAME");
    data::encryptTables(data_);
    // Typed in lower case, yet the edit shows "ACCOUNT": the window turns the name to upper case.
    openTable("account");
    EXPECT_EQ(child<QLineEdit>("Edit1")->text(), QStringLiteral("ACCOUNT"));
    ASSERT_NE(window_->table(), nullptr);
    EXPECT_TRUE(window_->table()->isEncrypted());
    ASSERT_EQ(rows(), static_cast<int>(names.size()));
    EXPECT_EQ(window_->grid()->model()->columnCount(), static_cast<int>(window_->table()->fields().size()));
    EXPECT_EQ(cell(0, "ACCT_NAME").toString().toStdString(), names[0]);
    EXPECT_EQ(cell(rows() - 1, "ACCT_NAME").toString().toStdString(), names.back());
    EXPECT_TRUE(child<QPlainTextEdit>("DBMemo1")->isVisible());  // ACCOUNT has a MEMO

    // SALECODE has no memo field, so the memo pane hides; the encryption buttons are never
    // visible.
    openTable("salecode");
    EXPECT_FALSE(child<QPlainTextEdit>("DBMemo1")->isVisible());
    EXPECT_EQ(rows(), static_cast<int>(column("SALECODE.DBF", "SALE_CODE").size()));
    EXPECT_FALSE(child<QPushButton>("DecryptButton")->isVisible());
    EXPECT_FALSE(child<QPushButton>("EncryptButton")->isVisible());
}

TEST_F(BrowseFileTest, TheHiddenEncryptButtonConvertsTheTablesAndReopensTheOneShown) {
    // The buttons are clicked even though they are hidden, since QTest delivers the click to the
    // widget directly.
    openTable("CONTACTS");
    const int all = rows();
    click("EncryptButton");
    EXPECT_TRUE(recorded_.errors.empty());
    EXPECT_TRUE(recorded_.ui->informations.empty());  // no messages from the browse window
    // ACCOUNT is checked although CONTACTS is shown: encryption converts every table, then the
    // shown one is reopened with its rows intact.
    EXPECT_TRUE(encrypted("ACCOUNT.DBF"));
    ASSERT_NE(window_->table(), nullptr);
    EXPECT_TRUE(window_->table()->isEncrypted());
    EXPECT_EQ(rows(), all);
    click("DecryptButton");
    EXPECT_FALSE(encrypted("CONTACTS.DBF"));
    EXPECT_EQ(rows(), all);
}

TEST_F(BrowseFileTest, ANameWithItsExtensionIsNotFound) {
    openTable("salecode");
    // The name includes ".DBF", and the lookup refuses it; the failed open also closes the table
    // that was shown.
    openTable("SALES.DBF");
    ASSERT_EQ(recorded_.ui->informations.size(), 1u);
    EXPECT_EQ(recorded_.ui->informations[0], QStringLiteral("Could Not Find File SALES.DBF"));
    EXPECT_TRUE(child<QLineEdit>("Edit1")->text().isEmpty());
    EXPECT_EQ(window_->table(), nullptr);  // the previous table stays closed
    // With no table open, Filter must do nothing and record no error.
    click("FilterButton");                 // without a table: nothing happens
    EXPECT_TRUE(recorded_.errors.empty());
}

TEST_F(BrowseFileTest, DeletedRecordsAreShownInRedOnRequestAndCanBeUndeleted) {
    openTable("salecode");
    const int all = rows();
    const QString second = cell(1, "SALE_CODE").toString();
    selectRow(1);
    EXPECT_EQ(child<QPushButton>("DeleteButton")->text(), QStringLiteral("&Delete"));
    click("DeleteButton");
    // Deleted rows are hidden by default, so the next record moves up into row 1.
    EXPECT_EQ(rows(), all - 1);
    EXPECT_NE(cell(1, "SALE_CODE").toString(), second);

    click("ShowDeletedButton");
    // The browse window's own table shows them; no other table does.
    EXPECT_TRUE(window_->table()->showsDeleted());
    EXPECT_FALSE(db::Table::showDeleted());
    EXPECT_EQ(child<QPushButton>("ShowDeletedButton")->text(), QStringLiteral("&Hide Deleted"));
    ASSERT_EQ(rows(), all);
    EXPECT_EQ(cell(1, "SALE_CODE").toString(), second);
    // Deleted rows are painted red; other rows carry no foreground role at all.
    EXPECT_EQ(cell(1, "SALE_CODE", Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(cell(0, "SALE_CODE", Qt::ForegroundRole).isValid());
    selectRow(0);
    EXPECT_EQ(child<QPushButton>("DeleteButton")->text(), QStringLiteral("&Delete"));
    selectRow(1);
    EXPECT_EQ(child<QPushButton>("DeleteButton")->text(), QStringLiteral("&Un-Delete"));

    click("DeleteButton");
    EXPECT_EQ(child<QPushButton>("DeleteButton")->text(), QStringLiteral("&Delete"));
    EXPECT_FALSE(cell(1, "SALE_CODE", Qt::ForegroundRole).isValid());
    auto fresh = db::Table::open(data_, "SALECODE.DBF");
    // Record numbers start at 1, so record 2 is grid row 1, the one just undeleted.
    fresh->go(2);
    EXPECT_FALSE(fresh->isDeleted());

    // The test closes the window itself and nulls the pointer so TearDown does not close it again;
    // closing must leave the shared flag off.
    window_->close();
    window_ = nullptr;
    EXPECT_FALSE(db::Table::showDeleted());
}

TEST_F(BrowseFileTest, CellsAndTheMemoAreEditedInPlace) {
    openTable("ACCOUNT");
    selectRow(2);
    const QModelIndex index = window_->grid()->model()->index(2, columnOf("ACCT_NAME"));
    window_->grid()->setCurrentIndex(index);
    // edit() opens the grid's delegate, a QLineEdit inside the viewport, which is found there
    // next.
    window_->grid()->edit(index);
    auto* editor = window_->grid()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Harbour View Inn"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once control is back in the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return column("ACCOUNT.DBF", "ACCT_NAME")[2] == "Harbour View Inn"; }, 2000));
    // The grid reads the rows again once the editor has gone.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return cell(2, "ACCT_NAME").toString() == QStringLiteral("Harbour View Inn"); }, 2000));

    auto* memo = child<QPlainTextEdit>("DBMemo1");
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("Prefers the sea view."));
    // The typed memo text is written only when nbPost is clicked, so column() reads it after that.
    click("nbPost");
    EXPECT_NE(column("ACCOUNT.DBF", "MEMO")[2].find("Prefers the sea view."), std::string::npos);
    click("nbNext");
    // Row 2 is record 3; Next moves to record 4, whose memo is index 3 of column().
    EXPECT_EQ(window_->table()->recno(), 4u);
    EXPECT_EQ(memo->toPlainText().toStdString(), column("ACCOUNT.DBF", "MEMO")[3]);
}

TEST_F(BrowseFileTest, TheFilterDialogNarrowsTheRowsEvenForTextWithQuotes) {
    {
        // Record 5 gets an apostrophe, double quotes and brackets, so the filter must carry them
        // into its expression without breaking it.
        auto accounts = db::Table::open(data_, "ACCOUNT.DBF");
        accounts->go(5);
        accounts->edit();
        accounts->setText("ACCT_NAME", "O'Hara \"Inn\" [North]");
        accounts->post();
    }
    openTable("ACCOUNT");
    const int all = rows();
    filter([](QbeFilterDialog* d) {
        // Only queryable fields are listed: no memo.
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("Value_MEMO")), nullptr);
        EXPECT_NE(d->findChild<QLineEdit*>(QStringLiteral("Value_ACCT_NAME")), nullptr);
        // The lower-case value still matches "O'Hara \"Inn\" [North]", so "contains" is expected
        // to ignore case.
        enter(d, "ACCT_NAME", "contains", QStringLiteral("'hara \"inn\" [n"));
    });
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(cell(0, "ACCT_NAME").toString(), QStringLiteral("O'Hara \"Inn\" [North]"));

    // The conditions stay for the next Filter; Clear asks first and empties them.
    filter([](QbeFilterDialog* d) {
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("Value_ACCT_NAME"))->text(),
                  QStringLiteral("'hara \"inn\" [n"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("ClearButton")), Qt::LeftButton);
    });
    // Exactly one question is recorded: Clear asked once, and `yes` let it empty the conditions.
    EXPECT_EQ(prompts_->asked,
              QStringList{QStringLiteral("Current filter conditions will be cleared!\nDo you wish to continue?")});
    EXPECT_EQ(rows(), all);
    EXPECT_TRUE(window_->table()->filter().empty());

    // A value the field cannot take: the dialog says so and stays open.
    filter([](QbeFilterDialog* d) { enter(d, "LAST_CALL", "equals", QStringLiteral("13/45/24")); });
    ASSERT_EQ(prompts_->told.size(), 1);
    EXPECT_TRUE(prompts_->told[0].startsWith(QStringLiteral("Invalid filter syntax")));
    EXPECT_EQ(rows(), all);
}

TEST_F(BrowseFileTest, FiltersAreSavedLoadedEditedByHandAndDeleted) {
    openTable("SALECODE");
    const QString first = cell(0, "SALE_CODE").toString();
    // The name the Save button asks for.
    prompts_->texts = {QStringLiteral("First code")};
    filter([&](QbeFilterDialog* d) {
        enter(d, "SALE_CODE", "equals", first);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("SaveButton")), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("ClearButton")), Qt::LeftButton);
        // Load: the saved one comes back, then is edited by hand to a wrong and a right text.
        prompts_->texts = {QStringLiteral("SALE_CODE = "),
                           QStringLiteral("!(SALE_CODE == '") + first + QStringLiteral("')")};
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("LoadButton")), Qt::LeftButton);
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("Value_SALE_CODE"))->text(), first);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("LoadButton")), Qt::LeftButton);
    });
    EXPECT_TRUE(prompts_->told.contains(QStringLiteral("Filter saved!")));
    EXPECT_TRUE(prompts_->asked.contains(QStringLiteral("Load Filter: First code")));
    EXPECT_TRUE(prompts_->asked.contains(QStringLiteral("Do you want to manually edit the filter?")));
    EXPECT_TRUE(prompts_->told.filter(QStringLiteral("Invalid filter syntax")).size() == 1);
    EXPECT_TRUE(prompts_->asked.contains(QStringLiteral("Would you like to re-save this edited filter?")));
    // The hand-edited expression is the filter: every code but the first.
    EXPECT_EQ(rows(), static_cast<int>(column("SALECODE.DBF", "SALE_CODE").size()) - 1);
    EXPECT_NE(cell(0, "SALE_CODE").toString(), first);

    // Another table has no saved filters; deleting this one's leaves none.
    openTable("MASTPER");
    prompts_->told.clear();
    filter([](QbeFilterDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("LoadButton")), Qt::LeftButton);
    });
    EXPECT_TRUE(prompts_->told.contains(QStringLiteral("No saved filters available for selection")));
    openTable("SALECODE");
    filter([](QbeFilterDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("DeleteButton")), Qt::LeftButton);
    });
    EXPECT_TRUE(prompts_->asked.contains(QStringLiteral("Are you sure you want to delete \"First code\"?")));
    // Filters are kept in BROWSE.QBE in the data folder; deleting the only one leaves the file
    // with none.
    const auto saved = readQbeFilterFile(data_ + "BROWSE.QBE");
    EXPECT_TRUE(saved.empty());
}

}  // namespace
}  // namespace vv::app
