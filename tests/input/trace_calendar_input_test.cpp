// "Save as Calendar..." in the traces window, reached by its key and by the
// mouse: the calendar file holds exactly the open traces the filtered list
// shows, and an empty list writes nothing.
#include <filesystem>
#include <tuple>

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

#include "input/input_fixture.h"
#include "shared/record_grid.h"
#include "support/calendar_file.h"
#include "traces/traces_fixture.h"
#include "traces/traces_window.h"

namespace vv::traces {
namespace {

class TraceCalendarInput : public test::InputTest {
public:
    void SetUp() override {
        // The fixture's traces (ACME open 07/10/24 and 07/20/24, BOLT closed),
        // with an open one of BOLT and a closed one of ACME.
        test::makeTracesFolder(dir_.str());
        {
            // The table object lives only inside this block, so it is destroyed before the base
            // SetUp runs and before any window opens.
            auto traces = db::Table::open(dir_.str(), "TRACES.DBF");
            // The two traces added here are keys 4 (BOLT, open) and 5 (ACME, closed). With the
            // fixture's keys 1 and 3 (ACME, open), an ACME filter therefore shows three rows, and
            // exactly two of them are open.
            for (const auto& [fileCode, status, key] :
                 {std::tuple{"BOLT", "O", "000000000000004"}, std::tuple{"ACME", "C", "000000000000005"}}) {
                traces->append();
                traces->setText("FILE_CODE", fileCode);
                traces->setText("TRACE_DATE", "07/12/24");
                traces->setText("TRACE_CODE", "FU");
                traces->setText("STATUS", status);
                traces->setText("KEY", key);
                traces->post();
            }
        }
        InputTest::SetUp();
    }

    // The traces window with Find's filter on file code `code`.
    TTraces* openFiltered(const QString& code) {
        TTraces* w = OpenTraces(*area_, "", "SALES_ID", programServices());
        activate(w);
        EXPECT_TRUE(focusOn(w->grid()));
        // The handler is registered before alt('f') so that it is waiting when Find's dialog comes
        // up. `code` is captured by value because the lambda runs later, inside that dialog. It
        // types into the dialog's first line edit and presses OK.
        whenModal([code](QWidget* dialog) {
            clickInto(dialog->findChildren<QLineEdit*>().front());
            QTest::keyClicks(QApplication::focusWidget(), code);
            click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        });
        alt('f');
        settle();
        EXPECT_TRUE(focusOn(w->grid()));
        return w;
    }

    // Returns null when no action on the main toolbar has this exact text, and the click case
    // asserts against that.
    static QAction* calendarCommand(TTraces* w) {
        for (QAction* a : w->mainBar()->actions())
            if (a->text() == QStringLiteral("Save as Calendar...")) return a;
        return nullptr;
    }
};

TEST_F(TraceCalendarInput, WritesTheOpenTracesOfTheListAsShown) {
    // Each trigger runs through the same open, filter, save and check sequence below, so the key
    // and the button are held to one result.
    const struct {
        const char* name;
        std::function<void(TTraces*)> trigger;
    } cases[] = {
        {"Ctrl+Shift+C", [](TTraces*) { press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"a click on its button",
         [](TTraces* w) {
             ASSERT_NE(calendarCommand(w), nullptr);
             click(w->mainBar()->widgetForAction(calendarCommand(w)));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file name is the first letter of the case name plus ".ics", that is "C.ics" and
        // "a.ics". Each case therefore writes and reads its own file.
        const QString file = QString::fromStdString(dir_.file(std::string(c.name).substr(0, 1) + ".ics"));
        TTraces* w = openFiltered(QStringLiteral("ACME"));
        ASSERT_EQ(w->grid()->tableModel().rowCount(), 3) << "ACME's two open traces and its closed one";
        picture(w, QStringLiteral("traces-save-as-calendar"));
        // The save path and the answer to the count message are queued before the trigger, because
        // both the file dialog and the message box come up while the trigger runs.
        saveFilesAs(file);
        answer(Qt::Key_Return);  // how many were written
        c.trigger(w);
        settle();
        ASSERT_FALSE(boxes().empty());
        EXPECT_TRUE(boxes().back().startsWith(QStringLiteral("Saved 2 follow-ups to ") + file))
            << boxes().back().toStdString();
        // The UIDs come from the keys of the two open ACME traces, 1 and 3. The closed ACME trace
        // (key 5) is listed in the grid but is left out of the file.
        EXPECT_EQ(test::calendarUids(test::fileText(file.toStdString())),
                  (std::vector<std::string>{"000000000000001@vekvoro", "000000000000003@vekvoro"}));
        EXPECT_TRUE(unexpectedBoxes().empty());
        // The window is closed so that the next case opens and filters a fresh one.
        w->close();
        settle();
    }
}

TEST_F(TraceCalendarInput, AListWithoutAnOpenTraceWritesNothingAndSaysSo) {
    const QString file = QString::fromStdString(dir_.file("none.ics"));
    // No trace has file code ZZZ, so the filtered list is empty.
    TTraces* w = openFiltered(QStringLiteral("ZZZ"));
    ASSERT_EQ(w->grid()->tableModel().rowCount(), 0);
    saveFilesAs(file);
    answer(Qt::Key_Return);
    press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    ASSERT_FALSE(boxes().empty());
    EXPECT_TRUE(boxes().back().contains(QStringLiteral("no open trace"))) << boxes().back().toStdString();
    EXPECT_FALSE(std::filesystem::exists(file.toStdString()));
    EXPECT_TRUE(unexpectedBoxes().empty());
}

}  // namespace
}  // namespace vv::traces
