// The entry fields typed into as a salesperson types: dates with slashes,
// rooms and rates that do not fit, a character the notes cannot hold, the
// filter dialogs' date boxes and Ctrl+Delete in the lookups. What each
// shows is read from the widgets, what was stored from the tables.
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "calls/call_filter_dialog.h"
#include "input/record_window_input.h"
#include "shared/code_field.h"
#include "shared/date_field.h"
#include "shared/lookup_dialog.h"
#include "tracking/bound_controls.h"

namespace vv::tracking {
namespace {

class TrackingEntryInput : public test::TrackingWindowInput {
protected:
    // Add, with `date` typed key by key over the date field's text.
    static void addTyping(TTracking* w, const QString& date) {
        alt('a');
        ASSERT_TRUE(w->inEntryMode());
        ASSERT_EQ(QApplication::focusWidget(), w->dateField()->edit());
        press(Qt::Key_A, Qt::ControlModifier);
        type(date);
    }

    // The account C100, then OK; the record that follows is cancelled.
    void finish(TTracking* w) {
        ASSERT_TRUE(clickInto(w->corpNoField()->edit()));
        press(Qt::Key_A, Qt::ControlModifier);  // the account of the record before
        type(QStringLiteral("c100"));
        press(Qt::Key_Tab);
        settle();
        okThenEndAdding(w);
    }

    // The record the last OK stored (the fixture holds four before it).
    std::map<std::string, std::string> last() {
        auto sales = folder_.open("SALES.DBF");
        sales->last();
        std::map<std::string, std::string> row;
        for (const db::FieldDef& f : sales->fields()) row[f.name] = sales->getText(f.name);
        return row;
    }
};

// A "/" ends the part it is typed in; a four-digit year is taken when the
// century window reads its last two digits as that year, else refused.
TEST_F(TrackingEntryInput, DatesTypedWithSlashesAreReadPartByPartOrRefused) {
    TTracking* w = openTracking();
    ASSERT_NE(w, nullptr);
    const struct {
        const char* typed;
        const char* shown;  // null: the date Add wrote, still selected
        int beeps;
        const char* stored;  // after a refusal the date is typed again as "030524"
    } cases[] = {
        {"1/2/2026", "01/02/26", 0, "01/02/26"}, {"12/5/26", "12/05/26", 0, "12/05/26"},
        {"1/1/2026", "01/01/26", 0, "01/01/26"}, {"3/15/1999", "03/15/99", 0, "03/15/99"},
        {"1/2/1926", "01/02/2_", 1, "03/05/24"}, {"/", nullptr, 1, "03/05/24"},
    };
    for (const auto& c : cases) {
        const int beepsBefore = beeps();
        addTyping(w, QString::fromLatin1(c.typed));
        const QString shown =
            c.shown ? QString::fromLatin1(c.shown) : QString::fromStdString(db::Date::today().addDays(-1).display());
        EXPECT_EQ(w->dateField()->edit()->displayText(), shown) << c.typed;
        EXPECT_EQ(beeps() - beepsBefore, c.beeps) << c.typed;
        if (c.beeps > 0) {
            press(Qt::Key_A, Qt::ControlModifier);
            type(QStringLiteral("030524"));
        }
        finish(w);
        EXPECT_EQ(last().at("DATE"), c.stored) << c.typed;
        EXPECT_EQ(last().at("EXTSTAY"), "N") << "the box was never touched";
    }
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

// A minus sign in Rooms is taken; in Rate it is refused with a message, and
// so is a value too large for either: the field keeps what it had.
TEST_F(TrackingEntryInput, RoomsAndRateRefuseWhatDoesNotFitWithTheirLimits) {
    TTracking* w = openTracking();
    ASSERT_NE(w, nullptr);
    addTyping(w, QStringLiteral("030524"));
    const struct {
        QLineEdit* field;
        const char* typed;
        const char* shown;
        const char* message;  // empty: none
    } cases[] = {
        {w->roomsEdit(), "10000", "1000", "\"10000\" does not fit: Rooms takes a whole number from -999 to 9999."},
        {w->roomsEdit(), "-5", "-5", ""},
        {w->rateEdit(), "1000", "100", "\"1000\" does not fit: Rate takes an amount from 0.00 to 999.99."},
        {w->rateEdit(), "-", "100", "Rate cannot be below 0: Rate takes an amount from 0.00 to 999.99."},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(clickInto(c.field));
        press(Qt::Key_A, Qt::ControlModifier);
        const std::size_t boxesBefore = boxes().size();
        if (*c.message) answer(Qt::Key_Return);
        type(QString::fromLatin1(c.typed));
        settle();
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.shown)) << c.typed;
        ASSERT_EQ(boxes().size(), boxesBefore + (*c.message ? 1 : 0)) << c.typed;
        if (*c.message) {
            EXPECT_EQ(boxes().back(), QString::fromLatin1(c.message));
        }
    }
    finish(w);
    const auto stored = last();
    EXPECT_EQ(stored.at("ROOMS"), "-5");
    EXPECT_EQ(stored.at("RATE"), "100.00");
    EXPECT_EQ(stored.at("RMREV"), "-500.00");
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

}  // namespace
}  // namespace vv::tracking

namespace vv::calls {
namespace {

class CallsEntryInput : public test::CallsWindowInput {
protected:
    // Letters beyond ASCII, each as the key event a keyboard layout sends for it.
    static void typeLetters(const QString& letters) {
        for (const QChar letter : letters)
            QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(letter), Qt::NoModifier);
    }
    // The call on the grid's row `row`, put in edit state.
    static void editRow(TSalesCalls* w, int row) {
        clickRow(w->grid(), row);
        alt('e');
        ASSERT_TRUE(w->inEntryMode());
    }
};

// Ω is not in the table's code page: it is said and gone at once, the
// cursor where it was; the line break typed is stored as CR LF.
TEST_F(CallsEntryInput, ACharacterTheNotesCannotHoldGoesAtOnceAndLineBreaksAreCrLf) {
    TSalesCalls* w = openCalls();
    editRow(w, 0);
    auto* notes = qobject_cast<QPlainTextEdit*>(w->editorOf("MEMO"));
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(clickInto(notes));
    press(Qt::Key_End, Qt::ControlModifier);
    const QString before = notes->toPlainText();
    typeLetters(QString::fromUtf8(" \xC3\xA9 \xC3\xBC \xC3\x9F"));  // é ü ß
    press(Qt::Key_Return);
    type(QStringLiteral("x"));
    answer(Qt::Key_Return);  // the characters the table cannot store
    typeLetters(QString::fromUtf8("\xCE\xA9"));
    settle();
    ASSERT_EQ(boxes().size(), 1u);
    const QString kept = before + QString::fromUtf8(" \xC3\xA9 \xC3\xBC \xC3\x9F\nx");
    EXPECT_EQ(notes->toPlainText(), kept) << "nothing shown that will not be stored";
    type(QStringLiteral("y"));
    EXPECT_EQ(notes->toPlainText(), kept + QStringLiteral("y")) << "typing goes on where it was";
    alt('o');
    settle();
    EXPECT_FALSE(w->inEntryMode());

    const std::string stored = (before + QString::fromUtf8(" \xC3\xA9 \xC3\xBC \xC3\x9F\r\nxy")).toStdString();
    int found = 0;
    for (const auto& row : records("SALECALL.DBF")) found += row.at("MEMO") == stored;
    EXPECT_EQ(found, 1) << stored;
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

// "050124" typed into the filter's date box is the date the details pages
// would read; what is no date keeps the dialog open with a message.
TEST_F(CallsEntryInput, FilterDatesTypedAsDigitsAreReadAndOthersRefused) {
    TSalesCalls* w = openCalls();
    ASSERT_EQ(w->grid()->tableModel().rowCount(), 2);
    bool stayedOpen = false;
    QString shownAfterLeaving;
    whenModal([&](QWidget* filter) {
        auto* dialog = qobject_cast<TCallFilter*>(filter);
        if (!dialog) {
            ADD_FAILURE() << "not the call filter";
            QTest::keyClick(filter, Qt::Key_Escape);
            return;
        }
        QLineEdit* begin = dialog->beginDate();
        EXPECT_TRUE(clickInto(begin));
        type(QStringLiteral("13/45/24"));
        const QPointer<QWidget> guard(filter);
        QTimer::singleShot(0, filter, [&, dialog, begin, guard] {
            click(dialog->findChild<QDialogButtonBox*>()->button(
                QDialogButtonBox::Ok));  // returns once the message is answered
            stayedOpen = guard && guard->isVisible();
            if (!guard) return;
            for (int i = 0; i < 200 && QApplication::focusWidget() != begin; ++i) QTest::qWait(10);
            EXPECT_EQ(QApplication::focusWidget(), begin) << "the box to correct has the focus";
            press(Qt::Key_A, Qt::ControlModifier);
            type(QStringLiteral("050124"));
            press(Qt::Key_Tab);
            shownAfterLeaving = begin->text();
            click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        });
    });
    answer(Qt::Key_Return);  // "13/45/24" is not a date
    alt('f');
    settle();

    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(boxes().empty());
    EXPECT_TRUE(boxes().front().startsWith(QStringLiteral("\"13/45/24\" is not a date")))
        << boxes().front().toStdString();
    EXPECT_EQ(shownAfterLeaving, QStringLiteral("05/01/24"));
    EXPECT_EQ(w->grid()->tableModel().rowCount(), 1) << "only the call of 05/06/24";
    EXPECT_TRUE(w->filterTextLabel()->text().contains(QStringLiteral("05/01/24")))
        << w->filterTextLabel()->text().toStdString();
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

// Ctrl+Delete in the account and contact lookups is refused with a word;
// in a code table it asks first, Cancel the default, so Enter keeps the row.
TEST_F(CallsEntryInput, CtrlDeleteIsRefusedForAccountsAndContactsAndAsksWithCancelForCodes) {
    TSalesCalls* w = openCalls();
    const struct {
        const char* name;
        shared::CodeField* field;
        const char* file;
        std::vector<int> answers;  // to the boxes Ctrl+Delete brings, in turn; 0: press OK
        std::size_t live;          // rows of `file` left
    } cases[] = {
        {"account", w->fileCode(), "ACCOUNT.DBF", {Qt::Key_Return}, 2},
        {"contact", w->contact(), "CONTACTS.DBF", {Qt::Key_Return}, 2},
        {"call codes, Enter", w->callType(), "SALECODE.DBF", {Qt::Key_Return}, 2},
        {"call codes, OK", w->callType(), "SALECODE.DBF", {0}, 1},
    };
    for (const auto& c : cases) {
        editRow(w, 0);
        const std::size_t boxesBefore = boxes().size();
        whenModal([&](QWidget* modal) {
            auto* lookup = qobject_cast<shared::TLookup*>(modal);
            if (!lookup) {
                ADD_FAILURE() << c.name << ": not a lookup";
                QTest::keyClick(modal, Qt::Key_Escape);
                return;
            }
            clickRow(lookup->grid(), 0, 0);
            QTimer::singleShot(0, lookup, [lookup] {
                QTest::keyClick(lookup->grid(), Qt::Key_Delete, Qt::ControlModifier);  // returns once answered
                QTest::keyClick(lookup, Qt::Key_Escape);
            });
        });
        for (const int key : c.answers) {
            if (key)
                answer(key);
            else
                whenModal([](QWidget* box) { click(qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)); });
        }
        click(c.field->button());
        settle();
        ASSERT_EQ(boxes().size(), boxesBefore + c.answers.size()) << c.name;
        if (c.field != w->callType())
            EXPECT_EQ(boxes().back(), QString::fromLatin1(shared::LookupSession::kNotDeletedHere)) << c.name;
        else
            EXPECT_EQ(boxes().back(), QStringLiteral("Delete record?")) << c.name;
        alt('c');
        settle();
        std::size_t live = 0;
        for (const auto& row : records(c.file)) live += row.at("*").empty();
        EXPECT_EQ(live, c.live) << c.name;
    }
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
}

}  // namespace
}  // namespace vv::calls
