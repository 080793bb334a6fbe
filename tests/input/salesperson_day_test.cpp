// A salesperson's day through the keyboard and the mouse only: a new call
// with its trace, a day of room production, and the calls list printed to
// a PDF file from the print preview. The tables and the file are read back
// afterwards.
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGraphicsView>
#include <QScreen>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

#include "input/record_window_input.h"
#include "shared/code_field.h"
#include "shared/date_field.h"
#include "tracking/bound_controls.h"

namespace vv::calls {
namespace {

std::string shown(db::Date date) { return date.display(); }
// What the user types into a date field: its digits, "MMDDyy".
QString typed(db::Date date) { return QString::fromStdString(date.display()).remove(QLatin1Char('/')); }

class SalespersonDay : public test::CallsWindowInput {
protected:
    // Tab until `box` (or its text part) has the focus.
    static bool tabToBox(QComboBox* box) {
        for (int i = 0; i < 60; ++i) {
            QWidget* f = QApplication::focusWidget();
            if (f == box || f == box->lineEdit()) return true;
            press(Qt::Key_Tab);
        }
        return false;
    }
};

// Add, the file code typed, the salutation picked from its list, a trace
// date and code, and OK with the cursor still in the trace code.
TEST_F(SalespersonDay, LogANewCallWithItsTrace) {
    TSalesCalls* w = openCalls();
    const std::size_t callsBefore = records("SALECALL.DBF").size();
    const db::Date today = db::Date::today();
    const db::Date traceDay = today.addDays(7);

    alt('a');
    ASSERT_TRUE(w->inEntryMode());
    ASSERT_EQ(QApplication::focusWidget(), w->fileCode()->edit());
    type(QStringLiteral("acme"));
    press(Qt::Key_Tab);
    settle();
    EXPECT_EQ(w->accountName()->text(), QStringLiteral("Acme Travel")) << "the account comes with its file code";

    auto* salutation = qobject_cast<QComboBox*>(w->editorOf("C_SAL")->parentWidget());
    ASSERT_NE(salutation, nullptr);
    ASSERT_TRUE(tabToBox(salutation));
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(salutation->view()->window()));
    QTest::keyClick(salutation->view(), Qt::Key_Home);
    QTest::keyClick(salutation->view(), Qt::Key_Down);
    QTest::keyClick(salutation->view(), Qt::Key_Down);
    QTest::keyClick(salutation->view(), Qt::Key_Return);
    EXPECT_EQ(salutation->currentText(), QStringLiteral("Mrs."));

    ASSERT_TRUE(tabTo(w->editorOf("C_FIRST")));
    type(QStringLiteral("Jane"));
    ASSERT_TRUE(tabTo(w->contact()->edit()));
    type(QStringLiteral("Doe"));
    ASSERT_TRUE(tabTo(w->callType()->edit()));
    type(QStringLiteral("tel"));
    ASSERT_TRUE(tabTo(w->traceDate()->edit()));
    press(Qt::Key_A, Qt::ControlModifier);
    type(typed(traceDay));
    auto* notes = qobject_cast<QPlainTextEdit*>(w->editorOf("MEMO"));
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(tabTo(notes));
    type(QStringLiteral("Rates sent"));
    ASSERT_TRUE(clickInto(w->traceCode()->edit()));
    type(QStringLiteral("fu"));
    alt('o');
    settle();
    EXPECT_FALSE(w->inEntryMode());
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();

    const auto calls = records("SALECALL.DBF");
    ASSERT_EQ(calls.size(), callsBefore + 1);
    const auto& call = calls.back();
    const std::map<std::string, std::string> expected{{"FILE_CODE", "ACME"},
                                                      {"ACCT_NAME", "Acme Travel"},
                                                      {"SALES_ID", "ABC"},
                                                      {"C_SAL", "Mrs."},
                                                      {"C_FIRST", "Jane"},
                                                      {"C_LAST", "Doe"},
                                                      {"CALL_TYPE", "TEL"},
                                                      {"TRACE", shown(traceDay)},
                                                      {"TRACE_CODE", "FU"},
                                                      {"MEMO", "Rates sent"},
                                                      {"DATE", shown(today)},
                                                      {"ADDED", shown(today)},
                                                      {"MODIFIED", shown(today)},
                                                      {"ADD_METH", "M"},
                                                      {"*", ""}};
    for (const auto& [field, value] : expected) EXPECT_EQ(call.at(field), value) << field;
    EXPECT_EQ(call.at("KEY").size(), 15u);

    const auto traces = records("TRACES.DBF");
    ASSERT_EQ(traces.size(), 1u) << "one trace: the account has no CC salesperson";
    const auto& trace = traces.front();
    EXPECT_EQ(trace.at("KEY"), call.at("KEY"));
    EXPECT_EQ(trace.at("STATUS"), "O");
    EXPECT_EQ(trace.at("TRACE_DATE"), shown(traceDay));
    EXPECT_EQ(trace.at("TRACE_CODE"), "FU");
    EXPECT_EQ(trace.at("FILE_CODE"), "ACME");
    EXPECT_EQ(trace.at("SALES_ID"), "ABC");
    EXPECT_EQ(trace.at("MEMO"), "Sales Call Notes On - " + shown(today) + " - For- Acme Travel - Rates sent");
    EXPECT_EQ(trace.at("ADD_METH"), "A");
    EXPECT_EQ(w->grid()->tableModel().rowCount(), static_cast<int>(callsBefore + 1));
}

// Print: the filter dialog's OK (every call), then from the preview the
// print dialog, told to print to a PDF file.
TEST_F(SalespersonDay, PrintTheCallsToAPdfFileFromThePreview) {
    openCalls();
    const QString pdf = QString::fromStdString(dir_.file("calls.pdf"));
    bool previewMet = false;
    bool printDialogMet = false;

    whenModal([](QWidget* filter) { click(filter->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)); });
    whenModal([&](QWidget* preview) {
        previewMet = true;
        // Shown on the top of page 1, with the report's heading, once the
        // window manager has maximised it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(preview));
        const QSize screen = preview->screen()->availableGeometry().size();
        for (int i = 0; i < 200 && preview->frameGeometry().size() != screen; ++i) QTest::qWait(10);
        QTest::qWait(50);
        if (auto* view = preview->findChild<QGraphicsView*>())
            EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum())
                << "the page's top is scrolled away";
        else
            ADD_FAILURE() << "no page view in the preview";
        picture(preview, QStringLiteral("print-preview"));
        // The print dialog is a modal of its own: its button is pressed from
        // the event loop so that this answer returns and the next is met.
        QPointer<QWidget> guard(preview);
        QTimer::singleShot(0, preview, [guard] {
            for (QToolButton* b : guard->findChildren<QToolButton*>())
                if (b->defaultAction() && b->defaultAction()->text() == QStringLiteral("Print")) return click(b);
            ADD_FAILURE() << "no Print button in the preview";
            QTest::keyClick(guard, Qt::Key_Escape);
        });
    });
    whenModal([&](QWidget* dialog) {
        printDialogMet = true;
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!printers || !file) {
            ADD_FAILURE() << "the print dialog has no printer list or file name";
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        const int toFile = printers->findText(QStringLiteral("Print to File"), Qt::MatchStartsWith);
        EXPECT_GE(toFile, 0);
        // The list from the keyboard: down to the file printer.
        focusOn(printers);
        press(Qt::Key_Home);
        for (int i = 0; i < printers->count() && printers->currentIndex() != toFile; ++i) press(Qt::Key_Down);
        EXPECT_EQ(printers->currentIndex(), toFile);
        EXPECT_TRUE(clickInto(file));
        press(Qt::Key_A, Qt::ControlModifier);
        type(pdf);
        press(Qt::Key_Return);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the print dialog stayed open";
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    alt('p');
    settle();
    EXPECT_TRUE(previewMet);
    EXPECT_TRUE(printDialogMet);
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();

    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains(QStringLiteral("Sales Call Report"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Acme Travel"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Newest call"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Bolt & Sons"))) << page.toStdString();
}

}  // namespace
}  // namespace vv::calls

namespace vv::tracking {
namespace {

class TrackingDay : public test::TrackingWindowInput {};

// Add, the day and the account typed, rooms and rate, OK with the cursor
// still in the rate; the next record comes up at once and Cancel ends it.
TEST_F(TrackingDay, EnterADayOfRoomProduction) {
    TTracking* w = openTracking();
    ASSERT_NE(w, nullptr);

    alt('a');
    ASSERT_TRUE(w->inEntryMode());
    ASSERT_EQ(QApplication::focusWidget(), w->dateField()->edit());
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("030524"));
    ASSERT_TRUE(tabTo(w->corpNoField()->edit()));
    type(QStringLiteral("c100"));
    press(Qt::Key_Tab);
    settle();
    EXPECT_EQ(w->accountLabel()->text(), QStringLiteral("Acme Travel"));
    ASSERT_TRUE(tabTo(w->roomsEdit()));
    type(QStringLiteral("5"));
    ASSERT_TRUE(tabTo(w->rateEdit()));
    type(QStringLiteral("120.50"));
    picture(w, QStringLiteral("tracking-entry"));
    okThenEndAdding(w);
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();

    auto sales = folder_.open("SALES.DBF");
    std::vector<std::map<std::string, std::string>> kept;
    for (sales->first(); !sales->eof(); sales->next()) {
        std::map<std::string, std::string> row;
        for (const db::FieldDef& f : sales->fields()) row[f.name] = sales->getText(f.name);
        kept.push_back(std::move(row));
    }
    ASSERT_EQ(kept.size(), 5u) << "the four of before and the new one; Cancel left none behind";
    const auto& day = kept.back();
    const std::map<std::string, std::string> expected{
        {"DATE", "03/05/24"}, {"CORP_NO", "C100"}, {"ROOMS", "5"},     {"RATE", "120.50"},
        {"RMREV", "602.50"},  {"SEGMENT", "CORP"}, {"SALES_ID", "AB"}, {"ADDED", db::Date::today().display()}};
    for (const auto& [field, value] : expected) EXPECT_EQ(day.at(field), value) << field;
    EXPECT_EQ(day.at("KEY").size(), 15u);
}

}  // namespace
}  // namespace vv::tracking
