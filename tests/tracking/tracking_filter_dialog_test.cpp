/*
 * Drives the tracking filter dialog through its modal hook. Each test first queues a callback with
 * test::whenModal that acts on the TTrackingFilter once it is shown. It then calls
 * RunTrackingFilter with a starting description and the recorded services, and checks the
 * FilterResult that comes back. The callback has to be queued before RunTrackingFilter, because
 * that call runs the dialog modally. The recorded interaction counts beeps, notes where the
 * calendar starts and supplies the date it returns, so no real prompts appear.
 */
#include "tracking/tracking_filter_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "shared/shared_fixture.h"
#include "support_qt/modal_helper.h"

namespace vv::tracking {
namespace {

class TrackingFilterDialogTest : public ::testing::Test {
protected:
    // Fake user-interface services handed to the dialog; its ui member counts beeps, holds the
    // date the calendar returns and notes where each calendar started.
    test::RecordedInteraction recorded_;
};

TEST_F(TrackingFilterDialogTest, OkTurnsTheFieldsIntoTheFilter) {
    test::whenModal<TTrackingFilter>([](TTrackingFilter* d) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Tracking Filter"));
        EXPECT_EQ(QApplication::focusWidget(), d->corpNoEdit()) << "the focus starts in Corp No";
        QTest::keyClicks(d->corpNoEdit(), "c100");
        EXPECT_EQ(d->corpNoEdit()->text(), QStringLiteral("C100")) << "typed in upper case";
        d->beginDateEdit()->setFocus();
        // Six digits read as mm dd yy: 030105 becomes March 1 2005, which the expression writes as
        // 20050301.
        QTest::keyClicks(d->beginDateEdit(), "030105");
        d->okButton()->click();
    });
    // The description passed in is what the caller had before; on OK it is replaced by a sentence
    // built from the fields.
    const shared::FilterResult r = RunTrackingFilter(QStringLiteral("before"), recorded_.services());
    // The date condition comes before the corporate number, joined with .and., and the date is
    // compared as yyyymmdd text through dtos.
    EXPECT_EQ(r.expression, "dtos(date) >= '20050301' .and. corp_no = 'C100'");
    // Only the two ends are checked, so the way the date in the middle is displayed does not
    // matter here.
    EXPECT_TRUE(r.filterText.startsWith(QStringLiteral("Dates Later Than "))) << r.filterText.toStdString();
    EXPECT_TRUE(r.filterText.endsWith(QStringLiteral(" and Corp No = C100"))) << r.filterText.toStdString();
}

TEST_F(TrackingFilterDialogTest, OkWithNothingFilledInClearsTheFilter) {
    test::whenModal<TTrackingFilter>([](TTrackingFilter* d) { d->okButton()->click(); });
    const shared::FilterResult r = RunTrackingFilter(QStringLiteral("Corp No = C100"), recorded_.services());
    // An empty expression means no filter, and the text becomes the fixed all-records sentence
    // instead of the caller's old one.
    EXPECT_EQ(r.expression, "");
    EXPECT_EQ(r.filterText, QStringLiteral("All Tracking Transactions"));
}

TEST_F(TrackingFilterDialogTest, CancelKeepsTheCallersDescription) {
    test::whenModal<TTrackingFilter>([](TTrackingFilter* d) {
        QTest::keyClicks(d->corpNoEdit(), "C100");
        d->cancelButton()->click();
    });
    const shared::FilterResult r = RunTrackingFilter(QStringLiteral("Corp No = C200"), recorded_.services());
    // Cancel is signalled by the word Cancel in the expression, and the caller's description comes
    // back unchanged even though a number was typed.
    EXPECT_EQ(r.expression, "Cancel");
    EXPECT_EQ(r.filterText, QStringLiteral("Corp No = C200"));
}

TEST_F(TrackingFilterDialogTest, AHalfTypedDateIsNotTakenAsNoDate) {
    test::whenModal<TTrackingFilter>([this](TTrackingFilter* d) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        d->endDateEdit()->setFocus();
        // Four digits give month and day but no year, so OK is refused with one beep and the focus
        // stays in the field, instead of the field counting as no date.
        QTest::keyClicks(d->endDateEdit(), "0331");
        d->okButton()->click();
        EXPECT_TRUE(d->isVisible()) << "refused";
        EXPECT_EQ(recorded_.ui->beeps, 1);
        EXPECT_EQ(QApplication::focusWidget(), d->endDateEdit());
        // Adding the year completes 03/31/05, which the second OK accepts as the end date.
        QTest::keyClicks(d->endDateEdit(), "05");
        d->okButton()->click();
    });
    const shared::FilterResult r = RunTrackingFilter(QString(), recorded_.services());
    EXPECT_EQ(r.expression, "dtos(date) <= '20050331'");
}

TEST_F(TrackingFilterDialogTest, TheCalendarFillsADate) {
    // The date the fake calendar hands back when it is opened; a leap day checks that it reaches
    // the field unchanged.
    recorded_.ui->pickedDate = QDate(2024, 2, 29);
    test::whenModal<TTrackingFilter>([](TTrackingFilter* d) {
        d->beginCalendarButton()->click();
        // The picked date appears in the field's mm/dd/yy form.
        EXPECT_EQ(d->beginDateEdit()->text(), QStringLiteral("02/29/24"));
        d->okButton()->click();
    });
    const db::Date today = db::Date::fromYmd(2024, 6, 3);
    // Services built with a fixed today, 2024-06-03, so the calendar's starting date can be
    // checked.
    EXPECT_EQ(RunTrackingFilter(QString(), recorded_.services(today)).expression, "dtos(date) >= '20240229'");
    // Exactly one calendar was opened by the single button click.
    ASSERT_EQ(recorded_.ui->calendarStarts.size(), 1u);
    EXPECT_EQ(recorded_.ui->calendarStarts[0], QDate(2024, 6, 3)) << "an empty field starts on the window's today";
}

}  // namespace
}  // namespace vv::tracking
