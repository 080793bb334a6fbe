// Two windows of the same kind open at once, each with an entry under way:
// whatever the order in which the user starts, switches (Ctrl+Tab) and
// finishes with OK or Cancel, each window stores exactly what it showed.
// An edited record keeps its key and first stamps; a new one gets its own;
// a cancelled one leaves nothing.
#include <filesystem>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "calls/calls_fixture.h"
#include "calls/sales_calls_window.h"
#include "input/input_fixture.h"
#include "input/record_window_input.h"
#include "tracking/bound_controls.h"
#include "shared/code_field.h"
#include "shared/date_field.h"
#include "shared/field_binder.h"
#include "shared/record_grid.h"
#include "traces/traces_fixture.h"
#include "traces/traces_window.h"

namespace vv::test {
namespace {

enum class Act { Add, Edit, Copy };
enum class End { Ok, Cancel };

struct Case {
    Act first, second;  // started in window A, then in window B
    End firstEnd, secondEnd;
    bool secondEndsFirst;  // B is finished before A
};

// Every pair of entries but two edits of one record (that is a lock
// question, not an interleaving), each finished both ways round.
std::vector<Case> interleavings() {
    std::vector<Case> cases;
    for (Act a : {Act::Add, Act::Edit, Act::Copy})
        for (Act b : {Act::Add, Act::Edit, Act::Copy})
            if (!(a == Act::Edit && b == Act::Edit))
                for (bool secondFirst : {false, true}) cases.push_back({a, b, End::Ok, End::Ok, secondFirst});
    cases.push_back({Act::Edit, Act::Add, End::Ok, End::Cancel, true});
    cases.push_back({Act::Add, Act::Edit, End::Cancel, End::Ok, false});
    cases.push_back({Act::Copy, Act::Add, End::Ok, End::Cancel, false});
    return cases;
}

std::string name(const Case& c) {
    auto act = [](Act a) { return a == Act::Add ? "Add" : a == Act::Edit ? "Edit" : "Copy"; };
    auto end = [](End e) { return e == End::Ok ? "OK" : "Cancel"; };
    return std::string("A ") + act(c.first) + ", B " + act(c.second) + "; " +
           (c.secondEndsFirst ? std::string("B ") + end(c.secondEnd) + ", A " + end(c.firstEnd)
                              : std::string("A ") + end(c.firstEnd) + ", B " + end(c.secondEnd));
}

std::string shown(db::Date date) { return date.display(); }

class TwoWindows : public InputTest {
protected:
    // Each case starts from the fixture again.
    void clearFolder() {
        for (const auto& entry : std::filesystem::directory_iterator(dir_.str())) std::filesystem::remove_all(entry);
    }

    // Ctrl+Tab until `w` is the active window, as the user switches.
    void switchTo(QWidget* w) {
        for (int i = 0; i < 4 && area_->activeSubWindow() != w->parentWidget(); ++i) {
            QTest::keyClick(area_->activeSubWindow() ? area_->activeSubWindow()->widget() : area_, Qt::Key_Tab,
                            Qt::ControlModifier);
            settle();
        }
        ASSERT_EQ(area_->activeSubWindow(), w->parentWidget());
    }

    static QPlainTextEdit* notesOf(shared::RecordWindow* w) {
        return qobject_cast<QPlainTextEdit*>(w->fields().editorOf("MEMO"));
    }

    // The notes say which window stored the record.
    static void writeNotes(shared::RecordWindow* w, const QString& text) {
        ASSERT_TRUE(clickInto(notesOf(w)));
        press(Qt::Key_A, Qt::ControlModifier);
        type(text);
    }

    // OK or Cancel with the cursor still in the notes.
    void finish(shared::RecordWindow* w, End end) {
        switchTo(w);
        ASSERT_TRUE(clickInto(notesOf(w)));
        alt(end == End::Ok ? 'o' : 'c');
        settle();
        EXPECT_FALSE(w->inEntryMode());
    }

    static char key(Act act) { return act == Act::Add ? 'a' : act == Act::Edit ? 'e' : 'o'; }

    // Opens two windows of the fixture's kind, starts the case's entry in
    // each, finishes them in its order and checks what each stored.
    template <class Fixture>
    void play(Fixture& fixture, const Case& c) {
        auto* a = fixture.open();
        auto* b = fixture.open();
        const std::string notesA = "window A " + name(c), notesB = "window B " + name(c);
        fixture.begin(a, c.first, QString::fromStdString(notesA));
        fixture.begin(b, c.second, QString::fromStdString(notesB));
        if (c.secondEndsFirst) {
            finish(b, c.secondEnd);
            finish(a, c.firstEnd);
        } else {
            finish(a, c.firstEnd);
            finish(b, c.secondEnd);
        }
        fixture.expectStored(c.first, c.firstEnd, notesA);
        fixture.expectStored(c.second, c.secondEnd, notesB);
        EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().back().toStdString();
    }

    // The stored records whose notes are `notes`.
    std::vector<std::map<std::string, std::string>> storedWith(const std::string& file, const std::string& notes) {
        std::vector<std::map<std::string, std::string>> found;
        for (auto& row : records(file))
            if (row["MEMO"] == notes) found.push_back(row);
        return found;
    }
};

// ---------------------------------------------------------------- calls

class TwoCallsWindows : public TwoWindows {
public:
    void SetUp() override {
        makeFolder();
        InputTest::SetUp();
    }

    void makeFolder() {
        clearFolder();
        makeCallsFolder(dir_.str());
        // The newest call (highlighted at opening) was stored long ago with its key.
        auto calls = db::Table::open(dir_.str(), "SALECALL.DBF");
        calls->go(2);
        calls->edit();
        calls->setText("KEY", kAcmeKey);
        calls->setText("ADDED", "05/06/24");
        calls->setText("POSTED_ON", "05/06/24");
        calls->post();
    }

    calls::TSalesCalls* open() {
        calls::TSalesCalls* w = calls::OpenSalesCalls(*area_, "File_Code = ''", programServices());
        activate(w);
        EXPECT_TRUE(focusOn(w->grid()));
        return w;
    }

    // Starts `act` in `w`; a new call gets a file code, contact, call type
    // and a trace, so that storing it must write a trace under its key.
    void begin(calls::TSalesCalls* w, Act act, const QString& notes) {
        switchTo(w);
        ASSERT_TRUE(focusOn(w->grid()));
        alt(key(act));
        ASSERT_TRUE(w->inEntryMode());
        if (act == Act::Add) {
            ASSERT_TRUE(clickInto(w->fileCode()->edit()));
            type(QStringLiteral("bolt"));
            ASSERT_TRUE(clickInto(w->contact()->edit()));
            type(QStringLiteral("Bolt"));
            ASSERT_TRUE(clickInto(w->callType()->edit()));
            type(QStringLiteral("tel"));
            ASSERT_TRUE(clickInto(w->traceDate()->edit()));
            press(Qt::Key_A, Qt::ControlModifier);
            type(QString::fromStdString(kTraceDay.display()).remove(QLatin1Char('/')));
            ASSERT_TRUE(clickInto(w->traceCode()->edit()));
            type(QStringLiteral("fu"));
        }
        writeNotes(w, notes);
    }

    void expectStored(Act act, End end, const std::string& notes) {
        SCOPED_TRACE(notes);
        const auto calls = storedWith("SALECALL.DBF", notes);
        const std::string today = shown(db::Date::today());
        if (end == End::Cancel) {
            EXPECT_TRUE(calls.empty());
            return;
        }
        ASSERT_EQ(calls.size(), 1u);
        const auto& call = calls.front();
        if (act == Act::Edit) {
            EXPECT_EQ(call.at("KEY"), kAcmeKey);
            EXPECT_EQ(call.at("ADDED"), "05/06/24");
            EXPECT_EQ(call.at("POSTED_ON"), "05/06/24");
            EXPECT_EQ(call.at("MODIFIED"), today);
            return;
        }
        EXPECT_EQ(call.at("KEY").size(), 15u);
        EXPECT_NE(call.at("KEY"), kAcmeKey);
        EXPECT_EQ(call.at("ADDED"), today);
        EXPECT_EQ(call.at("ADD_METH"), "M");
        EXPECT_EQ(call.at("FILE_CODE"), act == Act::Add ? "BOLT" : "ACME");
        std::size_t traces = 0;
        for (auto& trace : records("TRACES.DBF")) traces += trace["KEY"] == call.at("KEY");
        // A new call with a trace date and code writes its trace; a copy carries neither.
        EXPECT_EQ(traces, act == Act::Add ? 1u : 0u);
    }

    static constexpr const char* kAcmeKey = "000000000000777";
    const db::Date kTraceDay = db::Date::today().addDays(7);
};

TEST_F(TwoCallsWindows, EachWindowStoresWhatItShowed) {
    for (const Case& c : interleavings()) {
        SCOPED_TRACE(name(c));
        makeFolder();
        play(*this, c);
        // No second trace for the call that had one.
        std::size_t acmeTraces = 0;
        for (auto& trace : records("TRACES.DBF")) acmeTraces += trace["KEY"] == kAcmeKey;
        EXPECT_EQ(acmeTraces, 0u);
        area_->closeAllSubWindows();
        settle();
    }
}

// ---------------------------------------------------------------- traces

class TwoTracesWindows : public TwoWindows {
public:
    void makeFolder() {
        clearFolder();
        makeTracesFolder(dir_.str());
    }

    void SetUp() override {
        makeFolder();
        InputTest::SetUp();
        if (IsSkipped()) return;
        callOpener_ = [](const shared::AddCallPrefill&, QWidget*, shared::WindowServices::CallClosed) { return false; };
    }

    traces::TTraces* open() {
        traces::TTraces* w = traces::OpenTraces(*area_, "", "SALES_ID", programServices());
        activate(w);
        EXPECT_TRUE(focusOn(w->grid()));
        return w;
    }

    void begin(traces::TTraces* w, Act act, const QString& notes) {
        switchTo(w);
        ASSERT_TRUE(focusOn(w->grid()));
        alt(key(act));
        ASSERT_TRUE(w->inEntryMode());
        if (act == Act::Add) {
            ASSERT_TRUE(clickInto(w->fileCode()->edit()));
            type(QStringLiteral("bolt"));
            ASSERT_TRUE(clickInto(w->editorOf("C_LAST")));
            type(QStringLiteral("Bolt"));
            ASSERT_TRUE(clickInto(w->traceDate()->edit()));
            press(Qt::Key_A, Qt::ControlModifier);
            type(QString::fromStdString(db::Date::today().addDays(7).display()).remove(QLatin1Char('/')));
            ASSERT_TRUE(clickInto(w->traceCode()->edit()));
            type(QStringLiteral("fu"));
        }
        writeNotes(w, notes);
    }

    void expectStored(Act act, End end, const std::string& notes) {
        SCOPED_TRACE(notes);
        const auto traces = storedWith("TRACES.DBF", notes);
        if (end == End::Cancel) {
            EXPECT_TRUE(traces.empty());
            return;
        }
        ASSERT_EQ(traces.size(), 1u);
        const auto& trace = traces.front();
        const std::string today = shown(db::Date::today());
        EXPECT_EQ(trace.at("MODIFIED"), today);
        if (act == Act::Edit) {
            EXPECT_EQ(trace.at("KEY"), "000000000000001") << "the highlighted trace keeps its key";
            EXPECT_EQ(trace.at("ADDED"), "");
            return;
        }
        EXPECT_EQ(trace.at("KEY").size(), 15u);
        EXPECT_NE(trace.at("KEY"), "000000000000001");
        EXPECT_EQ(trace.at("ADDED"), today);
        EXPECT_EQ(trace.at("ADD_METH"), "M");
        EXPECT_EQ(trace.at("FILE_CODE"), act == Act::Add ? "BOLT" : "ACME");
    }
};

TEST_F(TwoTracesWindows, EachWindowStoresWhatItShowed) {
    for (const Case& c : interleavings()) {
        SCOPED_TRACE(name(c));
        makeFolder();
        const std::size_t before = records("TRACES.DBF").size();
        play(*this, c);
        std::size_t added = 0;
        for (const auto& [act, end] : {std::pair{c.first, c.firstEnd}, std::pair{c.second, c.secondEnd}})
            added += act != Act::Edit && end == End::Ok;
        EXPECT_EQ(records("TRACES.DBF").size(), before + added);
        area_->closeAllSubWindows();
        settle();
    }
}

// ---------------------------------------------------------------- tracking

// Tracking has no Copy, and after OK on a new record the next one comes up
// at once (Cancel ends adding): a case per interleaving, each in a fresh folder.
struct TrackingCase {
    Act first, second;
    bool secondEndsFirst;
};

class TwoTrackingWindows : public TrackingWindowInput, public ::testing::WithParamInterface<TrackingCase> {
protected:
    tracking::TTracking* open() {
        tracking::TTracking* w = openTracking();
        return w;
    }
    void switchTo(QWidget* w) {
        for (int i = 0; i < 4 && area_->activeSubWindow() != w->parentWidget(); ++i) {
            QTest::keyClick(area_->activeSubWindow()->widget(), Qt::Key_Tab, Qt::ControlModifier);
            settle();
        }
        ASSERT_EQ(area_->activeSubWindow(), w->parentWidget());
    }
    // A new day's production for C100, or the highlighted record's rooms.
    void begin(tracking::TTracking* w, Act act, const QString& rooms) {
        switchTo(w);
        ASSERT_TRUE(focusOn(w->grid()));
        alt(key(act));
        ASSERT_TRUE(w->inEntryMode());
        if (act == Act::Add) {
            ASSERT_EQ(QApplication::focusWidget(), w->dateField()->edit());
            press(Qt::Key_A, Qt::ControlModifier);
            type(QStringLiteral("030524"));
            ASSERT_TRUE(clickInto(w->corpNoField()->edit()));
            type(QStringLiteral("c100"));
        }
        ASSERT_TRUE(clickInto(w->roomsEdit()));
        press(Qt::Key_A, Qt::ControlModifier);
        type(rooms);
    }
    // OK with the cursor still in the rooms; a new record's follower is cancelled.
    void finish(tracking::TTracking* w, Act act) {
        switchTo(w);
        ASSERT_TRUE(clickInto(w->roomsEdit()));
        alt('o');
        settle();
        if (act == Act::Add) {
            EXPECT_TRUE(w->inEntryMode()) << "the next record follows at once";
            alt('c');
            settle();
        }
        EXPECT_FALSE(w->inEntryMode());
    }
    static char key(Act act) { return act == Act::Add ? 'a' : 'e'; }

    void expectStored(Act act, const std::string& rooms) {
        SCOPED_TRACE("rooms " + rooms);
        auto sales = folder_.open("SALES.DBF");
        std::vector<std::map<std::string, std::string>> found;
        for (sales->first(); !sales->eof(); sales->next())
            if (sales->getText("ROOMS") == rooms) {
                std::map<std::string, std::string> row;
                for (const db::FieldDef& f : sales->fields()) row[f.name] = sales->getText(f.name);
                found.push_back(std::move(row));
            }
        ASSERT_EQ(found.size(), 1u);
        if (act == Act::Edit) {
            EXPECT_EQ(found.front().at("KEY"), "K2") << "the highlighted record keeps its key";
            EXPECT_EQ(found.front().at("CORP_NO"), "C200");
        } else {
            EXPECT_EQ(found.front().at("KEY").size(), 15u);
            EXPECT_EQ(found.front().at("ADDED"), db::Date::today().display());
            EXPECT_EQ(found.front().at("CORP_NO"), "C100");
        }
    }
};

TEST_P(TwoTrackingWindows, EachWindowStoresWhatItShowed) {
    const TrackingCase c = GetParam();
    tracking::TTracking* a = open();
    tracking::TTracking* b = open();
    ASSERT_TRUE(a && b);
    begin(a, c.first, QStringLiteral("41"));
    begin(b, c.second, QStringLiteral("42"));
    if (c.secondEndsFirst) {
        finish(b, c.second);
        finish(a, c.first);
    } else {
        finish(a, c.first);
        finish(b, c.second);
    }
    expectStored(c.first, "41");
    expectStored(c.second, "42");
    EXPECT_EQ(folder_.open("SALES.DBF")->recordCount(), 4u + (c.first == Act::Add) + (c.second == Act::Add));
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().back().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Interleavings, TwoTrackingWindows,
    ::testing::Values(TrackingCase{Act::Add, Act::Edit, false}, TrackingCase{Act::Add, Act::Edit, true},
                      TrackingCase{Act::Edit, Act::Add, false}, TrackingCase{Act::Edit, Act::Add, true},
                      TrackingCase{Act::Add, Act::Add, false}, TrackingCase{Act::Add, Act::Add, true}));

}  // namespace
}  // namespace vv::test
