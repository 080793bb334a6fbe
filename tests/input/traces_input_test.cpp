// The traces window used through the keyboard and the mouse: what the
// highlighted row shows is what the commands act on, drop-downs store what
// they show, code and date checks run when the user leaves a field.
#include <filesystem>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "input/input_fixture.h"
#include "shared/code_field.h"
#include "shared/date_field.h"
#include "shared/record_grid.h"
#include "traces/traces_fixture.h"
#include "traces/traces_window.h"

namespace vv::traces {
namespace {

// Keys of the fixture's traces: 07/10/24 ACME open, 07/15/24 BOLT closed, 07/20/24 ACME open.
const std::string kFirstOpen = "000000000000001";
// Rows are looked up by these keys through record(), which stays correct however the grid is
// sorted.
const std::string kClosed = "000000000000002";
const std::string kSecondOpen = "000000000000003";

class TracesInput : public test::InputTest {
public:
    void SetUp() override {
        test::makeTracesFolder(dir_.str());
        InputTest::SetUp();
        // When the base SetUp skips the test, the call opener below is not replaced.
        if (IsSkipped()) return;
        // The call opener is replaced with a stub that ignores its arguments, opens nothing and
        // returns false.
        callOpener_ = [](const shared::AddCallPrefill&, QWidget*, shared::WindowServices::CallClosed) { return false; };
    }

    // "Traces" > "Add/Edit Traces": the open traces.
    TTraces* open() {
        TTraces* w = OpenTraces(*area_, "", "SALES_ID", programServices());
        activate(w);
        EXPECT_TRUE(focusOn(w->grid()));
        return w;
    }
    // Find through the filter dialog: a file code typed in, and the status
    // field (the dialog's last) clicked and filled when `status` is given.
    void find(const QString& code, const QString& status = {}) {
        // `code` and `status` are captured by value because the lambda runs later, when alt('f')
        // brings up the dialog.
        whenModal([code, status](QWidget* dialog) {
            clickInto(dialog->findChildren<QLineEdit*>().front());
            QTest::keyClicks(QApplication::focusWidget(), code);
            if (!status.isEmpty()) {
                // The status field is taken as the last QLineEdit that findChildren returns, so
                // this depends on the order of the dialog's children.
                clickInto(dialog->findChildren<QLineEdit*>().back());
                QTest::keyClicks(QApplication::focusWidget(), status);
            }
            click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        });
        alt('f');
        settle();
    }
    // The C_SAL editor sits inside the combo box. qobject_cast gives null if its parent is
    // anything else.
    QComboBox* salutation(TTraces* w) { return qobject_cast<QComboBox*>(w->editorOf("C_SAL")->parentWidget()); }
};

TEST_F(TracesInput, AfterCompleteDeleteActsOnTheHighlightedTrace) {
    TTraces* w = open();
    ASSERT_EQ(w->grid()->tableModel().rowCount(), 2);
    clickRow(w->grid(), 0);  // the first open trace
    // Answers are queued in the order the boxes appear: Y to close the trace, then N to adding a
    // call.
    answer(Qt::Key_Y);       // "Close Traces?"
    answer(Qt::Key_N);       // "Add New Sales Call?"
    alt('c');
    settle();
    ASSERT_EQ(w->grid()->tableModel().rowCount(), 1) << "the closed trace leaves the list of open traces";
    // Whatever row is highlighted now is the one Delete removes.
    const uint32_t highlighted = w->grid()->tableModel().recnoAt(w->grid()->currentIndex().row());
    ASSERT_NE(highlighted, 0u);
    answer(Qt::Key_Y);  // "Delete This Trace?"
    alt('d');
    settle();
    const auto rows = test::InputTest::records("TRACES.DBF");
    // Record numbers start at 1 while records() is indexed from 0, so recno 3 is rows[2]. The "*"
    // field reads "deleted" for a deleted row.
    EXPECT_EQ(rows[highlighted - 1].at("*"), "deleted");
    EXPECT_EQ(record("TRACES.DBF", kFirstOpen).at("STATUS"), "C");
    EXPECT_TRUE(unexpectedBoxes().empty());
}

TEST_F(TracesInput, AfterCompleteUnderAFilterEditActsOnTheHighlightedTrace) {
    TTraces* w = open();
    // ACME with status O gives the two open ACME traces (keys 1 and 3). Completing one leaves a
    // single row.
    find(QStringLiteral("ACME"), QStringLiteral("O"));
    ASSERT_EQ(w->grid()->tableModel().rowCount(), 2);
    clickRow(w->grid(), 0);
    answer(Qt::Key_Y);
    answer(Qt::Key_N);
    alt('c');
    settle();
    ASSERT_EQ(w->grid()->tableModel().rowCount(), 1);
    const uint32_t highlighted = w->grid()->tableModel().recnoAt(w->grid()->currentIndex().row());
    alt('e');
    ASSERT_TRUE(w->inEntryMode());
    click(w->editorOf("C_LAST"));
    // End moves the cursor past the current last name, so the typed "x" is appended rather than
    // replacing it.
    press(Qt::Key_End);
    type(QStringLiteral("x"));
    alt('o');
    settle();
    const auto rows = records("TRACES.DBF");
    for (const auto& row : rows) {
        const bool edited = row.at("C_LAST").ends_with("x");
        // Comparing addresses checks that exactly one stored row, the highlighted one, gained the
        // "x".
        EXPECT_EQ(edited, &row == &rows[highlighted - 1]) << row.at("KEY");
    }
}

TEST_F(TracesInput, EditOnAnEmptyListAddsNothing) {
    TTraces* w = open();
    find(QStringLiteral("ZZZ"));
    ASSERT_EQ(w->grid()->tableModel().rowCount(), 0);
    alt('e');
    settle();
    EXPECT_FALSE(w->inEntryMode());
    alt('o');
    settle();
    // Three is the fixture's count of traces: neither Edit nor OK on the empty list stored a row.
    EXPECT_EQ(records("TRACES.DBF").size(), 3u);
}

// What the salutation shows when OK is pressed is what is stored.
TEST_F(TracesInput, SalutationStoresWhatItShows) {
    struct Case {
        const char* name;
        std::function<void(QComboBox*)> enter;
        const char* stored;
    };
    const std::vector<Case> cases{
        {"picked with the mouse",
         [](QComboBox* box) {
             // The click lands 6 pixels inside the box's right edge, where the drop-down arrow is,
             // so the list opens.
             QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 6, box->height() / 2));
             auto* list = box->view();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
             // A release right after the press that opened the list is taken as part of that press.
             QTest::qWait(QApplication::doubleClickInterval() + 50);
             const QRect item = list->visualRect(box->model()->index(2, 0));  // "Mrs."
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
         },
         "Mrs."},
        {"completed from its first letter",
         [](QComboBox*) {
             // Ctrl+A selects the current text, so what is typed next replaces it instead of being
             // appended.
             press(Qt::Key_A, Qt::ControlModifier);
             type(QStringLiteral("D"));
         },
         "Dr."},
        {"typed, then another item picked from the list",
         [](QComboBox* box) {
             press(Qt::Key_A, Qt::ControlModifier);
             type(QStringLiteral("Prof"));
             press(Qt::Key_Down, Qt::AltModifier);
             ASSERT_TRUE(QTest::qWaitForWindowExposed(box->view()->window()));
             // Home and then one Down reaches list index 1, "Ms.", which replaces the typed
             // "Prof".
             QTest::keyClick(box->view(), Qt::Key_Home);
             QTest::keyClick(box->view(), Qt::Key_Down);
             QTest::keyClick(box->view(), Qt::Key_Return);
         },
         "Ms."},
    };
    TTraces* w = open();
    clickRow(w->grid(), 0);
    // Every case edits the same row, the first open trace clicked above, and checks it by its key.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alt('e');
        ASSERT_TRUE(w->inEntryMode());
        QComboBox* box = salutation(w);
        click(box->lineEdit());
        c.enter(box);
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.stored));
        alt('o');
        settle();
        EXPECT_FALSE(w->inEntryMode());
        EXPECT_EQ(record("TRACES.DBF", kFirstOpen).at("C_SAL"), c.stored);
        EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
    }
}

// The file code check: on moving to another field of the window and on OK
// (once); never on Cancel or on going to another window.
TEST_F(TracesInput, FileCodeCheckRunsOnlyWhenTheUserLeavesTheField) {
    struct Case {
        const char* name;
        std::function<void(TracesInput&, TTraces*)> leave;
        std::vector<QString> boxes;
        // A null `fieldAfter` means entry mode must already have ended. Otherwise it is the text
        // the file code field must still hold: empty after the message, "NOPE" when only the
        // window changed.
        const char* fieldAfter;
    };
    const std::vector<Case> cases{
        {"Tab to the next field",
         [](TracesInput&, TTraces*) { press(Qt::Key_Tab); },
         {QStringLiteral("Invalid File Code")},
         ""},
        {"OK", [](TracesInput&, TTraces*) { alt('o'); }, {QStringLiteral("Invalid File Code")}, ""},
        {"Cancel", [](TracesInput&, TTraces*) { alt('c'); }, {}, nullptr},
        {"another window",
         [](TracesInput& t, TTraces*) {
             TTraces* other = t.open();
             t.settle();
             other->close();
         },
         {},
         "NOPE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTraces* w = open();
        // The count of boxes before this case is kept so that only the boxes from this case are
        // compared.
        const std::size_t before = boxes().size();
        alt('a');
        ASSERT_TRUE(w->inEntryMode());
        ASSERT_EQ(QApplication::focusWidget(), w->fileCode()->edit());
        type(QStringLiteral("nope"));
        // The answer is queued only when a message is expected, so cases that expect none get no
        // answer.
        if (!c.boxes.empty()) answer(Qt::Key_Return);
        c.leave(*this, w);
        settle();
        const std::vector<QString> shown(boxes().begin() + static_cast<long>(before), boxes().end());
        ASSERT_EQ(shown.size(), c.boxes.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i].contains(c.boxes[i])) << shown[i].toStdString();
        if (c.fieldAfter) {
            EXPECT_TRUE(w->inEntryMode());
            EXPECT_EQ(w->fileCode()->edit()->text(), QString::fromLatin1(c.fieldAfter));
            // The window is made active again and Cancel is pressed so that entry mode ends, and
            // the checks below hold for every case.
            activate(w);
            EXPECT_TRUE(focusOn(w->fileCode()->edit()));
            alt('c');
        }
        EXPECT_FALSE(w->inEntryMode());
        // Still the fixture's three traces: the invalid code was never stored.
        EXPECT_EQ(records("TRACES.DBF").size(), 3u);
        w->close();
        settle();
    }
}

TEST_F(TracesInput, ImpossibleDateStaysWithAMessageAndALetterIsRefused) {
    TTraces* w = open();
    clickRow(w->grid(), 0);
    alt('e');
    QLineEdit* date = w->traceDate()->edit();
    click(date);
    settle();
    const QString before = date->text();
    int beepsBefore = beeps();
    // The date text is selected after the click, and a typed letter leaves it unchanged and beeps
    // once.
    type(QStringLiteral("x"));
    EXPECT_EQ(date->text(), before) << "a letter over the selected date changes nothing";
    EXPECT_EQ(beeps(), beepsBefore + 1);

    press(Qt::Key_A, Qt::ControlModifier);
    // "023126" shows as 02/31/26, a day February does not have.
    type(QStringLiteral("023126"));
    answer(Qt::Key_Return);  // the message about the date
    // Tab runs the date check, and the focus stays in the date field.
    press(Qt::Key_Tab);
    settle();
    EXPECT_EQ(date->displayText(), QStringLiteral("02/31/26"));
    EXPECT_EQ(QApplication::focusWidget(), date);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes().back().contains(QStringLiteral("Date")));

    answer(Qt::Key_Return);  // OK refuses while the date is impossible
    alt('o');
    settle();
    EXPECT_TRUE(w->inEntryMode());
    // The refused OK stored nothing, so the trace keeps its fixture date.
    EXPECT_EQ(record("TRACES.DBF", kFirstOpen).at("TRACE_DATE"), "07/10/24");

    press(Qt::Key_A, Qt::ControlModifier);
    // 02/28/26 is a real day, so OK now stores it and ends entry mode.
    type(QStringLiteral("022826"));
    alt('o');
    settle();
    EXPECT_FALSE(w->inEntryMode());
    EXPECT_EQ(record("TRACES.DBF", kFirstOpen).at("TRACE_DATE"), "02/28/26");
    EXPECT_TRUE(unexpectedBoxes().empty());
}

TEST_F(TracesInput, MissingIndexSaysWhatToDoAndCloses) {
    // Both answers are queued before the window opens, because the two boxes come up while
    // OpenTraces runs.
    std::filesystem::remove(dir_.str() + "/TRACES.CDX");
    answer(Qt::Key_Return);  // the table engine's error
    answer(Qt::Key_Return);  // what to do about it
    OpenTraces(*area_, "", "SALES_ID", programServices());
    settle();
    // With the index file gone, no window stays open in the area.
    EXPECT_TRUE(area_->subWindowList().isEmpty());
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_TRUE(boxes().back().contains(QStringLiteral("Index Files")));
}

}  // namespace
}  // namespace vv::traces
