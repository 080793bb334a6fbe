/*
 * Runs the call filter dialog modally. whenModal installs a callback that fills the shown dialog
 * with typed keys and then accepts or rejects it, and RunCallFilter returns the FilterResult.
 * Accepting builds the filter from the entries in capitals, labelling a user code with its caption
 * from settings. Rejecting returns the word Cancel and leaves the texts passed in.
 */
#include "calls/call_filter_dialog.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "shared/settings.h"
#include "shared/shared_fixture.h"
#include "support_qt/modal_helper.h"

namespace vv::calls {
namespace {

const db::Date kToday = db::Date::fromYmd(2024, 7, 15);

TEST(CallFilterDialogTest, OkBuildsFromTheTypedEntriesInCapitals) {
    test::RecordedInteraction recorded;
    // This caption is what turns the first user code box into Region = NE in the filter text.
    shared::settings().UserFieldLabels[1] = "Region";
    shared::FilterResult before;
    before.filterText = QStringLiteral("before");
    test::whenModal<TCallFilter>([](TCallFilter* d) {
        // Lower-case keys are typed, so the expression and text show the uppercasing the dialog
        // applies on accept.
        QTest::keyClicks(d->acctName(), "acme");
        QTest::keyClicks(d->beginDate(), "03/01/99");
        QTest::keyClicks(d->userCode(1), "ne");
        d->accept();
    });
    // The fixed date is handed to the dialog through the services.
    const shared::FilterResult r = RunCallFilter(before, recorded.services(kToday));
    EXPECT_EQ(r.expression, "dtos(date) >= '19990301' .and. upper(acct_name) = 'ACME' .and. u_code1 = 'NE'");
    EXPECT_EQ(r.filterText, QStringLiteral("Dates Later Than 03/01/99 and Acct Name = ACME and Region = NE"));
    EXPECT_EQ(r.headerLines[1], QStringLiteral("Dates: Later Than 03/01/99"));
}

TEST(CallFilterDialogTest, CancelReturnsTheWordAndLeavesTheTexts) {
    test::RecordedInteraction recorded;
    shared::FilterResult before;
    before.expression = "sales_id = 'XYZ'";
    before.filterText = QStringLiteral("kept");
    before.headerLines[0] = QStringLiteral("File: KEPT");
    test::whenModal<TCallFilter>([](TCallFilter* d) {
        QTest::keyClicks(d->salesId(), "abc");
        d->reject();
    });
    const shared::FilterResult r = RunCallFilter(before, recorded.services(kToday));
    EXPECT_EQ(r.expression, "Cancel");
    EXPECT_EQ(r.filterText, QStringLiteral("kept"));
    EXPECT_EQ(r.headerLines[0], QStringLiteral("File: KEPT"));
}

}  // namespace
}  // namespace vv::calls
