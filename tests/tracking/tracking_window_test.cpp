/*
 * Exercises the tracking window end to end against the fixture's data folder. It covers opening on
 * the list, sorting, lookups, adding several records, refusing bad codes, editing, locked records,
 * deleting with its year-to-date update, find and print, and two windows at once. The fixture
 * points the global settings at the temp folder and puts the old ones back afterwards, so
 * location, user and KeepFields do not carry from test to test. Tests drive real windows with Qt's
 * key and click helpers, answer dialogs through callbacks queued with whenModal, and read results
 * from widgets and from tables reopened on disk.
 */
#include "tracking/tracking_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "shared/code_field.h"
#include "shared/date_field.h"
#include "shared/field_binder.h"
#include "shared/focus_highlight.h"
#include "shared/lookup_dialog.h"
#include "shared/record_grid.h"
#include "support_qt/modal_helper.h"
#include "tracking/bound_controls.h"
#include "tracking/grid_cells.h"
#include "tracking/tracking_filter_dialog.h"
#include "tracking_fixture.h"

namespace vv::tracking {
namespace {

using shared::FocusHighlight;

class TrackingWindowTest : public ::testing::Test {
protected:
    // previous_ is copied before the body changes anything, so the destructor can restore the
    // exact earlier values; HOTEL and XXX are what saved records carry in LOCCODE and USER, and
    // KeepFields Y makes a new record keep the last saved account.
    TrackingWindowTest() : previous_(shared::settings()) {
        shared::Settings& s = shared::settings();
        s.DataFolder = folder_.str() + "/";
        s.LocCode = "HOTEL";
        s.CurrentLocCode = "HOTEL";
        s.SalesId = "XXX";
        s.KeepFields = "Y";
    }
    // Runs even when a test fails midway, so the next test starts from the same settings.
    ~TrackingWindowTest() override { shared::settings() = previous_; }

    std::unique_ptr<TTracking> openWindow() {
        shared::WindowServices services = recorded_.services();
        // Reports go to the test's showReport_ hook when one is set, instead of a real preview;
        // capturing this lets a hook set later still be reached.
        services.showReport = [this](const shared::Report& report, QWidget* parent, shared::UserInteraction&) {
            if (showReport_) showReport_(report, parent);
        };
        auto w = std::make_unique<TTracking>(std::move(services));
        // The unique_ptr owns the window, so closing it must not delete it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(900, 600);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // Opening problems are recorded rather than shown, so any entry here means the window met
        // an error while loading.
        EXPECT_TRUE(recorded_.errors.empty()) << recorded_.errors.front().toStdString();
        return w;
    }

    // Types `text` over what a field holds, then leaves it with Tab as the user does.
    static void typeInto(QLineEdit* edit, const char* text, bool leave = true) {
        // Focus first, then select all, so the typed text replaces the field's contents instead of
        // being inserted.
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        // An empty text becomes a Delete on the selection, which clears the field.
        if (*text)
            QTest::keyClicks(edit, text);
        else
            QTest::keyClick(edit, Qt::Key_Delete);
        if (leave) {
            // Tab is what triggers the field's check on leaving, so codes are looked up at this
            // point.
            QTest::keyClick(edit, Qt::Key_Tab);
            QCoreApplication::processEvents();  // messages wait until the focus change is over
        }
    }

    // The stored record with KEY `key`, or the record number `recno`.
    std::unique_ptr<db::Table> stored(uint32_t recno) {
        // A separate table on the file, so what is read is what was stored, not the window's own
        // buffer.
        auto sales = folder_.open("SALES.DBF");
        sales->go(recno);
        return sales;
    }

    static void activate(TTracking& w) {
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    // Follows the grid model, so the count reflects the window's current filter.
    int rows(TTracking& w) { return w.grid()->model()->rowCount(); }

    // Makes the grid's row of `recno` current.
    static void selectRecord(TTracking& w, uint32_t recno) {
        // Rows are matched by record number because the list is ordered by date, not by record
        // order.
        shared::TableModel& model = w.grid()->tableModel();
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.recnoAt(row) == recno) {
                w.grid()->setCurrentIndex(model.index(row, 1));
                return;
            }
        // The test is failed but goes on, with whatever row was current before.
        ADD_FAILURE() << "no row shows record " << recno;
    }

    test::TrackingFolder folder_;
    test::RecordedInteraction recorded_;
    shared::Settings previous_;
    // Set by a test that wants the printed reports; left empty, printing does nothing visible.
    std::function<void(const shared::Report&, QWidget*)> showReport_;
};

TEST_F(TrackingWindowTest, OpensOnTheListByDateInBrowseMode) {
    auto w = openWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tracking"));
    EXPECT_EQ(w->pages()->currentIndex(), 0);
    EXPECT_EQ(w->pages()->tabText(0), QStringLiteral("B&rowse Tracking"));
    EXPECT_EQ(w->pages()->tabText(1), QStringLiteral("Tracking Deta&ils"));
    // All four fixture records appear, ordered by the DATE tag.
    ASSERT_EQ(rows(*w), 4);
    shared::TableModel& model = w->grid()->tableModel();
    EXPECT_EQ(model.recnoAt(0), 2u) << "03/01/24 first";
    EXPECT_EQ(model.recnoAt(3), 4u);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date"));
    EXPECT_TRUE(w->grid()->isColumnHidden(2)) << "DEP_DATE";

    EXPECT_TRUE(w->mainBar()->isVisible());
    EXPECT_FALSE(w->okButton()->isVisible());
    // In browse mode the entry controls stay disabled until Add or Edit.
    EXPECT_FALSE(w->dateField()->isEnabled());
    EXPECT_FALSE(w->roomsEdit()->isEnabled());
    EXPECT_FALSE(w->rateTierSpin()->isEnabled());
    EXPECT_TRUE(w->extendedStayCheck()->isEnabled()) << "not one of the switched controls";
    EXPECT_EQ(w->filterTextLabel()->text(), QString());

    // From record 2, first by date, Next goes to record 1 of 03/02/24 and loads its 10 rooms into
    // the details.
    w->nextAction()->trigger();
    EXPECT_EQ(w->mainTable()->recno(), 1u);
    EXPECT_EQ(w->roomsEdit()->text(), QStringLiteral("10"));
    w->previousAction()->trigger();
    EXPECT_EQ(w->mainTable()->recno(), 2u);
    EXPECT_EQ(w->rateEdit()->text(), QStringLiteral("33.37"));
}

TEST_F(TrackingWindowTest, TheListSortsByItsTaggedColumnsOnlyAndDrawsTheRateAsMoney) {
    auto w = openWindow();
    const int dateColumn = 1, roomsColumn = 5, rateColumn = 6;
    // A click on the title of a column without a tag is ignored: the order stays DATE and no
    // column is marked.
    w->grid()->columnTitleClicked(roomsColumn);
    EXPECT_EQ(w->mainTable()->indexName(), "DATE") << "no tag leads with ROOMS";
    EXPECT_EQ(w->grid()->markedColumn(), -1);
    w->grid()->columnTitleClicked(dateColumn);
    EXPECT_EQ(w->mainTable()->indexName(), "DATE");
    EXPECT_EQ(w->grid()->markedColumn(), dateColumn);
    w->grid()->columnTitleClicked(roomsColumn);
    EXPECT_EQ(w->grid()->markedColumn(), dateColumn) << "the mark stays where it was";
    EXPECT_TRUE(recorded_.errors.empty());

    // The rate column has a currency delegate whose text matches currencyText for the current
    // locale.
    auto* rate = qobject_cast<CurrencyCell*>(w->grid()->itemDelegateForColumn(rateColumn));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->displayText(QStringLiteral("89.5"), QLocale()), currencyText(QStringLiteral("89.5")));

    // A double click on the list does not open the details.
    emit w->grid()->doubleClicked(w->grid()->model()->index(0, 1));
    EXPECT_EQ(w->pages()->currentIndex(), 0);
}

TEST_F(TrackingWindowTest, LookupButtonsFillTheirFields) {
    auto w = openWindow();
    EXPECT_EQ(w->segmentField()->setup().lookup.fields, (std::vector<std::string>{"segment", "segname", ""}))
        << "a blank third column";
    EXPECT_EQ(w->rateCodeField()->setup().lookup.captions, (std::vector<std::string>{"Code", "Code Description", ""}));
    // Add first, so the corporate number field is editable when its lookup fills it.
    w->addAction()->trigger();
    QString heading;
    // Queued before the click, because the button opens the lookup modally and returns only after
    // the callback accepts or rejects.
    test::whenModal<shared::TLookup>([&](shared::TLookup* d) {
        heading = d->windowTitle();
        // By account name: Acme Travel, then Bolt & Sons.
        d->grid()->setCurrentIndex(d->grid()->model()->index(1, 0));
        d->accept();
    });
    w->corpNoField()->button()->click();
    EXPECT_EQ(heading, QStringLiteral("Lookup"));
    EXPECT_EQ(w->corpNoField()->edit()->text(), QStringLiteral("C200"));
    EXPECT_EQ(w->focusWidget(), w->corpNoField()->edit()) << "its check runs when the field is left";
    activate(*w);  // the window manager's part once the dialog is gone
    EXPECT_EQ(w->salesIdField()->edit()->text(), QString());
    // Leaving the field by Tab runs the account check, which brings in C200's salesperson CD.
    QTest::keyClick(w->corpNoField()->edit(), Qt::Key_Tab);
    EXPECT_EQ(w->salesIdField()->edit()->text(), QStringLiteral("CD"));

    // A rejected lookup must leave the rate code field as it was.
    test::whenModal<shared::TLookup>([](shared::TLookup* d) { d->reject(); });
    w->rateCodeField()->button()->click();
    EXPECT_EQ(w->rateCodeField()->edit()->text(), QString()) << "nothing picked, nothing changed";
    w->cancelButton()->click();
}

TEST_F(TrackingWindowTest, EntersADaysProductionForSeveralAccountsInOneGo) {
    auto w = openWindow();
    // A new record starts on the day before today, so the expected date is worked out the same
    // way.
    const db::Date yesterday = db::Date::today().addDays(-1);

    w->addAction()->trigger();
    EXPECT_TRUE(w->inEntryMode());
    EXPECT_FALSE(w->mainBar()->isVisible());
    EXPECT_TRUE(w->okButton()->isVisible());
    EXPECT_FALSE(w->pages()->isTabEnabled(0));
    EXPECT_EQ(QApplication::focusWidget(), w->dateField()->edit());
    EXPECT_EQ(w->dateField()->edit()->text(), QString::fromStdString(yesterday.display()));
    EXPECT_EQ(w->roomsEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(w->rateEdit()->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w->rateTierSpin()->value(), 0);

    // First account: its salesperson and segment come with it.
    typeInto(w->corpNoField()->edit(), "c100");
    // The lower-case c100 typed above found account C100, which fills the name, salesperson and
    // segment.
    EXPECT_EQ(w->accountLabel()->text(), QStringLiteral("Acme Travel"));
    EXPECT_EQ(w->salesIdField()->edit()->text(), QStringLiteral("AB"));
    EXPECT_EQ(w->segmentField()->edit()->text(), QStringLiteral("CORP"));
    typeInto(w->roomsEdit(), "12");
    typeInto(w->rateEdit(), "89.50");
    w->extendedStayCheck()->setChecked(true);
    // 12 rooms at 89.50 are stored as RMREV 1074.00, checked on record 5 below.
    w->okButton()->click();

    // Saved, and the next record is there at once with the same day and, by KeepFields, the same account.
    EXPECT_TRUE(recorded_.ui->informations.empty());
    EXPECT_TRUE(w->inEntryMode());
    EXPECT_FALSE(w->mainBar()->isVisible()) << "adding goes on";
    EXPECT_TRUE(w->pages()->isTabEnabled(0));
    EXPECT_EQ(w->mainTable()->state(), db::Table::State::Insert);
    EXPECT_EQ(QApplication::focusWidget(), w->dateField()->edit());
    EXPECT_EQ(w->dateField()->edit()->text(), QString::fromStdString(yesterday.display()));
    EXPECT_EQ(w->corpNoField()->edit()->text(), QStringLiteral("C100"));
    EXPECT_EQ(w->salesIdField()->edit()->text(), QStringLiteral("AB"));
    // Rooms, rate and the extended-stay check are reset for each new record; only the date and the
    // account carry over.
    EXPECT_EQ(w->roomsEdit()->text(), QStringLiteral("0"));
    EXPECT_FALSE(w->extendedStayCheck()->isChecked());
    EXPECT_EQ(w->accountLabel()->text(), QStringLiteral("Acme Travel")) << "the account's name stays";

    // Second account, keeping a segment that is not the account's own: a warning, and it saves.
    typeInto(w->corpNoField()->edit(), "C200");
    EXPECT_EQ(w->accountLabel()->text(), QStringLiteral("Bolt & Sons"));
    EXPECT_EQ(w->salesIdField()->edit()->text(), QStringLiteral("CD"));
    EXPECT_EQ(w->segmentField()->edit()->text(), QStringLiteral("CORP")) << "a segment already there stays";
    // Beeps are counted from here, since earlier steps may already have beeped.
    const int beeps = recorded_.ui->beeps;
    // Leaving the segment as CORP while C200's own is GOVT beeps once and shows GOVT as a warning,
    // but does not block the save.
    typeInto(w->segmentField()->edit(), "CORP");
    EXPECT_EQ(w->segmentWarningLabel()->text(), QStringLiteral("GOVT"));
    EXPECT_EQ(recorded_.ui->beeps, beeps + 1);
    typeInto(w->roomsEdit(), "3");
    // 3 rooms at 100 give RMREV 300.00 on record 6.
    typeInto(w->rateEdit(), "100");
    w->rateTierSpin()->setValue(2);
    w->okButton()->click();
    EXPECT_TRUE(w->inEntryMode());
    EXPECT_EQ(w->segmentWarningLabel()->text(), QString()) << "cleared by the save";

    // Only Cancel ends adding; the record prepared last is dropped.
    typeInto(w->segmentField()->edit(), "CORP");
    EXPECT_EQ(w->segmentWarningLabel()->text(), QStringLiteral("GOVT"));
    // The two saved records stay; only the third, unsaved one goes.
    w->cancelButton()->click();
    EXPECT_FALSE(w->inEntryMode());
    EXPECT_TRUE(w->mainBar()->isVisible());
    EXPECT_FALSE(w->okButton()->isVisible());
    EXPECT_EQ(w->pages()->currentIndex(), 1) << "the details stay in view";
    EXPECT_EQ(w->segmentWarningLabel()->text(), QString());
    EXPECT_EQ(w->accountLabel()->text(), QStringLiteral("Bolt & Sons")) << "Cancel leaves the account's name";
    // The four fixture records plus the two saved ones.
    EXPECT_EQ(rows(*w), 6);

    // Records 5 and 6 are the two saves, appended in order.
    auto first = stored(5);
    EXPECT_EQ(first->getText("CORP_NO"), "C100");
    EXPECT_EQ(first->getText("RMREV"), "1074.00");
    // SEG_TYPE and PARENT_ID come from the segment table and the account, LOCCODE and USER from
    // the settings the fixture set.
    EXPECT_EQ(first->getText("SEG_TYPE"), "T");
    EXPECT_EQ(first->getText("EXTSTAY"), "Y");
    EXPECT_EQ(first->getText("LOCCODE"), "HOTEL");
    EXPECT_EQ(first->getText("USER"), "XXX");
    EXPECT_EQ(first->getText("PARENT_ID"), "P1");
    EXPECT_EQ(first->getDate("ADDED"), db::Date::today());
    // The generated KEY is 15 characters long, unlike the fixture's short keys.
    EXPECT_EQ(first->getText("KEY").size(), 15u);
    auto second = stored(6);
    EXPECT_EQ(second->getText("CORP_NO"), "C200");
    EXPECT_EQ(second->getText("SEGMENT"), "CORP");
    EXPECT_EQ(second->getText("SALES_ID"), "CD");
    EXPECT_EQ(second->getText("RMREV"), "300.00");
    EXPECT_EQ(second->getText("RATE_TIER"), "2");
    EXPECT_EQ(second->getText("PARENT_ID"), "P2");
    EXPECT_EQ(second->getDate("DATE"), yesterday);
    EXPECT_EQ(folder_.open("SALES.DBF")->recordCount(), 6u);
}

TEST_F(TrackingWindowTest, UnknownCodesAreTakenBackAndIncompleteRecordsRefused) {
    auto w = openWindow();
    w->addAction()->trigger();
    // Beeps from starting Add are reset, so the count covers only the unknown code.
    recorded_.ui->beeps = 0;

    // An unknown account number is cleared, beeps, keeps the focus and is highlighted, with one
    // information message.
    typeInto(w->corpNoField()->edit(), "NOPE");
    EXPECT_EQ(recorded_.ui->beeps, 1);
    EXPECT_EQ(w->corpNoField()->edit()->text(), QString());
    EXPECT_EQ(w->accountLabel()->text(), QStringLiteral("Account Not Found!"));
    EXPECT_EQ(QApplication::focusWidget(), w->corpNoField()->edit());
    EXPECT_TRUE(FocusHighlight::isHighlighted(w->corpNoField()->edit()));
    EXPECT_EQ(recorded_.ui->informations, std::vector<QString>{QStringLiteral("Please Use A Valid Corp Number!")});

    // A segment missing from the segment table, found when the salesperson field is left.
    w->mainTable()->setText("SEGMENT", "XX");
    // Loads the table's values into the widgets, so the segment field shows XX.
    w->fields().load();
    // Leaving the salesperson field also checks the segment, clearing XX and moving the focus to
    // the segment field.
    typeInto(w->salesIdField()->edit(), "AB");
    EXPECT_EQ(w->segmentField()->edit()->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), w->segmentField()->edit());
    EXPECT_EQ(recorded_.ui->informations.back(), QStringLiteral("Please Use A Valid Segment!"));

    // An unknown rate code is reported through errors rather than informations and cleared; the
    // valid RACK that follows adds nothing.
    typeInto(w->rateCodeField()->edit(), "ZZZ");
    EXPECT_EQ(w->rateCodeField()->edit()->text(), QString());
    ASSERT_EQ(recorded_.errors.size(), 1u);
    EXPECT_EQ(recorded_.errors[0], QStringLiteral("Invalid Rate Code"));
    typeInto(w->rateCodeField()->edit(), "RACK");
    EXPECT_EQ(recorded_.errors.size(), 1u);

    // Nothing but a salesperson: refused once, the focus on the corporate number, the last failing field.
    typeInto(w->dateField()->edit(), "", false);
    w->mainTable()->setText("DATE", "");
    const std::size_t infos = recorded_.ui->informations.size();
    // One message covers all the missing fields, and nothing is written to the table.
    w->okButton()->click();
    EXPECT_TRUE(w->inEntryMode());
    ASSERT_EQ(recorded_.ui->informations.size(), infos + 1);
    EXPECT_EQ(recorded_.ui->informations.back(), QStringLiteral("Please Fill In Fields"));
    EXPECT_EQ(QApplication::focusWidget(), w->corpNoField()->edit());
    EXPECT_EQ(folder_.open("SALES.DBF")->recordCount(), 4u);
}

TEST_F(TrackingWindowTest, EditStoresAndReturnsToBrowsing) {
    auto w = openWindow();
    selectRecord(*w, 2);  // C200, 3 rooms at 33.37, no stamps
    w->editAction()->trigger();
    EXPECT_TRUE(w->inEntryMode());
    EXPECT_EQ(w->entryKind(), shared::EntryKind::Existing);
    EXPECT_EQ(QApplication::focusWidget(), w->dateField()->edit());

    // Checking the account again while editing changes neither salesperson nor segment.
    w->mainTable()->setText("SALES_ID", "AB");
    w->fields().load();
    typeInto(w->corpNoField()->edit(), "C100");
    EXPECT_EQ(w->salesIdField()->edit()->text(), QStringLiteral("AB"));
    // GOVT staying, not C100's CORP, shows the account check changed nothing while editing.
    EXPECT_EQ(w->segmentField()->edit()->text(), QStringLiteral("GOVT"));
    // 4 rooms at 33.37 give RMREV 133.48.
    typeInto(w->roomsEdit(), "4");
    w->okButton()->click();

    // Unlike Add, OK on an edit ends entry mode.
    EXPECT_FALSE(w->inEntryMode());
    EXPECT_TRUE(w->mainBar()->isVisible());
    EXPECT_FALSE(w->okButton()->isVisible());
    EXPECT_EQ(rows(*w), 4);
    auto record = stored(2);
    EXPECT_EQ(record->getText("CORP_NO"), "C100");
    EXPECT_EQ(record->getText("RMREV"), "133.48");
    EXPECT_EQ(record->getText("KEY"), "K2");
    EXPECT_EQ(record->getText("PARENT_ID"), "P1") << "the values of the account the record names now";
    // An edit stamps MODIFIED and leaves ADDED empty, since the fixture record had none.
    EXPECT_EQ(record->getDate("MODIFIED"), db::Date::today());
    EXPECT_TRUE(record->getDate("ADDED").isEmpty());
}

TEST_F(TrackingWindowTest, EditOfALockedRecordAsksInItsOwnWords) {
    auto w = openWindow();
    selectRecord(*w, 2);
    // A second table on the same file holds record 2 in edit, so the window cannot lock it.
    auto other = folder_.open("SALES.DBF");
    other->go(2);
    other->edit();  // another user holds the record

    recorded_.ui->retryAnswers = {true};  // try once more, then give up
    w->editAction()->trigger();
    // Asked twice, for the first try and after the one retry, both in the edit's own words.
    EXPECT_EQ(recorded_.ui->retryQuestions, (std::vector<QString>{QStringLiteral("Cannot Edit Record...try again?"),
                                                                  QStringLiteral("Cannot Edit Record...try again?")}));
    // The window stays in entry mode while the table stays in Browse, so Cancel is needed to leave
    // it.
    EXPECT_TRUE(w->inEntryMode());
    EXPECT_EQ(w->mainTable()->state(), db::Table::State::Browse);
    w->cancelButton()->click();
    EXPECT_FALSE(w->inEntryMode());
    EXPECT_TRUE(recorded_.errors.empty());
    // Releases the record so later actions are not blocked.
    other->cancel();

    // The usual wording is back for everything else.
    recorded_.ui->informations.clear();
    // Add after a failed edit starts a normal insert.
    w->addAction()->trigger();
    EXPECT_EQ(w->mainTable()->state(), db::Table::State::Insert);
    w->cancelButton()->click();
}

TEST_F(TrackingWindowTest, DeleteTakesTheRecordOutOfItsAccountsYearToDate) {
    auto w = openWindow();
    // The first question is answered No.
    recorded_.ui->yesNoAnswer = false;
    selectRecord(*w, 1);
    w->deleteAction()->trigger();
    EXPECT_EQ(rows(*w), 4) << "No deletes nothing";
    ASSERT_EQ(recorded_.ui->questions.size(), 1u);
    EXPECT_EQ(recorded_.ui->questions[0].toStdString(),
              "Delete Tracking Transaction | Delete This Tranasaction?\n\n03/02/24  C100");

    // With Yes, C100's totals lose record 1's 10 rooms and 1000.00, leaving 0 and 0.00, while
    // LAST_RMS and LAST_REV hold what was taken out.
    recorded_.ui->yesNoAnswer = true;
    w->deleteAction()->trigger();
    EXPECT_EQ(rows(*w), 3);
    auto acme = folder_.account("C100");
    EXPECT_EQ(acme->getText("YTD_ROOMS"), "0");
    EXPECT_EQ(acme->getText("YTD_RMREV"), "0.00");
    EXPECT_EQ(acme->getText("YTD_ADR"), "0.00");
    EXPECT_EQ(acme->getText("LAST_RMS"), "10");
    EXPECT_EQ(acme->getText("LAST_REV"), "1000.00");
    EXPECT_TRUE(recorded_.errors.empty());

    selectRecord(*w, 3);  // no corporate number: deleted quietly
    w->deleteAction()->trigger();
    EXPECT_EQ(rows(*w), 2);
    EXPECT_TRUE(recorded_.errors.empty());

    selectRecord(*w, 4);  // an account that is not there: said, and deleted all the same
    w->deleteAction()->trigger();
    EXPECT_EQ(rows(*w), 1);
    ASSERT_EQ(recorded_.errors.size(), 1u);
    EXPECT_EQ(recorded_.errors[0], QStringLiteral("Account Not Found"));
    // C200 keeps its 13 rooms, since record 2 was never deleted.
    auto bolt = folder_.account("C200");
    EXPECT_EQ(bolt->getText("YTD_ROOMS"), "13") << "other accounts untouched";
}

TEST_F(TrackingWindowTest, FindAndPrintFilterTheList) {
    auto w = openWindow();
    // Queued before Find, which opens the filter dialog.
    test::whenModal<TTrackingFilter>([](TTrackingFilter* d) {
        QTest::keyClicks(d->corpNoEdit(), "C100");
        d->okButton()->click();
    });
    w->findAction()->trigger();
    // The label shows the sentence the dialog built.
    EXPECT_EQ(w->filterTextLabel()->text(), QStringLiteral("Corp No = C100"));
    EXPECT_EQ(rows(*w), 1);

    std::vector<shared::ReportRow> printed;
    // Captures the rows of the printed report instead of showing it.
    showReport_ = [&](const shared::Report& report, QWidget*) {
        EXPECT_EQ(report.title, QStringLiteral("Sales Tracking Transactions"));
        report.rows([&](const shared::ReportRow& row) { printed.push_back(row); });
    };
    test::whenModal<TTrackingFilter>([](TTrackingFilter* d) {
        d->endDateEdit()->setFocus();
        // Print asks for its own filter: ending on 03/03/24 admits records 1 to 3, and the three
        // rows led by C200 show no corporate number carried over from Find.
        QTest::keyClicks(d->endDateEdit(), "030324");
        d->okButton()->click();
    });
    w->printAction()->trigger();
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[0].value(QStringLiteral("CORP_NO")), QStringLiteral("C200")) << "in the list's order";
    EXPECT_EQ(rows(*w), 3) << "the filter stays after printing";

    // Cancel: nothing printed, nothing changed.
    printed.clear();
    test::whenModal<TTrackingFilter>([](TTrackingFilter* d) { d->cancelButton()->click(); });
    w->printAction()->trigger();
    // A cancelled filter prints nothing, and the list keeps its three rows.
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(rows(*w), 3);

    // A filter nothing passes: Edit and Delete have nothing to work on.
    test::whenModal<TTrackingFilter>([](TTrackingFilter* d) {
        // NONE matches no record, so the list ends up empty.
        QTest::keyClicks(d->corpNoEdit(), "NONE");
        d->okButton()->click();
    });
    w->findAction()->trigger();
    EXPECT_EQ(rows(*w), 0);
    // With no current record Edit and Delete do nothing: no retry, no question.
    w->editAction()->trigger();
    w->deleteAction()->trigger();
    EXPECT_FALSE(w->inEntryMode());
    EXPECT_TRUE(recorded_.ui->retryQuestions.empty());
    EXPECT_TRUE(recorded_.ui->questions.empty());

    // OK with nothing filled in clears the filter and shows all four records again.
    test::whenModal<TTrackingFilter>([](TTrackingFilter* d) { d->okButton()->click(); });
    w->findAction()->trigger();
    EXPECT_EQ(w->filterTextLabel()->text(), QStringLiteral("All Tracking Transactions"));
    EXPECT_EQ(rows(*w), 4);
}

TEST_F(TrackingWindowTest, TwoWindowsKeepTheirOwnEntryKindAndRememberedValues) {
    // Two windows on the same folder, each with its own services from openWindow.
    auto a = openWindow();
    auto b = openWindow();

    activate(*a);
    a->addAction()->trigger();
    typeInto(a->corpNoField()->edit(), "C100");
    a->okButton()->click();
    // A record for C100 is saved, then Cancel drops the next one.
    a->cancelButton()->click();

    // B has saved nothing: its new record names no account.
    activate(*b);
    b->addAction()->trigger();
    EXPECT_EQ(b->corpNoField()->edit()->text(), QString());
    b->cancelButton()->click();

    // An edit begun in B does not turn A's new record into an edited one.
    activate(*a);
    a->addAction()->trigger();
    EXPECT_EQ(a->corpNoField()->edit()->text(), QStringLiteral("C100")) << "A remembers its own";
    typeInto(a->salesIdField()->edit(), "AB");
    activate(*b);
    selectRecord(*b, 3);
    // B goes into edit on record 3 while A is still adding.
    b->editAction()->trigger();
    activate(*a);
    // A's OK still saves a new record and stays in Add, so B's edit did not change A's entry kind.
    a->okButton()->click();
    EXPECT_TRUE(a->inEntryMode()) << "still adding";
    a->cancelButton()->click();
    b->cancelButton()->click();

    auto sales = folder_.open("SALES.DBF");
    // Both records added by A: four plus two.
    ASSERT_EQ(sales->recordCount(), 6u);
    sales->go(6);
    // Record 6, A's second save, is stamped ADDED as a new record.
    EXPECT_EQ(sales->getDate("ADDED"), db::Date::today());
    EXPECT_EQ(sales->getText("KEY").size(), 15u);
}

}  // namespace
}  // namespace vv::tracking
