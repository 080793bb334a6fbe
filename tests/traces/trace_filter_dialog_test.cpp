/*
 * Drives the trace filter dialog through a helper that acts on it while it is modal, then checks
 * what RunTraceFilter returns: the filter expression, the plain text that describes it and the
 * header lines, or Cancel with the earlier texts kept.
 */
#include "traces/trace_filter_dialog.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "shared/shared_fixture.h"
#include "support_qt/modal_helper.h"
#include "traces/trace_rules.h"

namespace vv::traces {
namespace {

const db::Date kToday = db::Date::fromYmd(2024, 7, 15);

TEST(TraceFilterDialogTest, OkBuildsFromTheTypedBoxesAndKeepsTheTexts) {
    test::RecordedInteraction recorded;
    test::whenModal<TTraceFilter>([](TTraceFilter* d) {
        QTest::keyClicks(d->fileCode(), "abc");
        QTest::keyClicks(d->eventNo(), "12");
        QTest::keyClicks(d->completedEnd(), "07/31/24");
        QTest::keyClicks(d->status(), "o");
        d->accept();
    });
    const shared::FilterResult r = RunTraceFilter(QStringLiteral("Trace Filter"), {}, recorded.services(kToday));
    // Typed values are uppercased and padded to the field: abc becomes ABC plus seven spaces for
    // FILE_CODE, 12 becomes four spaces then 12 for EVENT_NO, and the completed end date becomes a
    // dtos comparison with <=.
    EXPECT_EQ(r.expression,
              "File_code = 'ABC       ' .and. Event_no = '    12' .and. dtos(comp_date) <= '20240731' .and. "
              "Status = 'O'");
    EXPECT_EQ(r.filterText,
              QStringLiteral("File Code = ABC and Event # = 12 and Completed Earlier Than 07/31/24 and Status = O"));
    EXPECT_EQ(r.headerLines[1], QStringLiteral("Completed: Earlier Than 07/31/24"));
}

TEST(TraceFilterDialogTest, CancelAndAnotherCaptionLeaveTheTexts) {
    test::RecordedInteraction recorded;
    shared::FilterResult before;
    before.filterText = QStringLiteral("kept");
    before.headerLines[0] = QStringLiteral("File: KEPT");
    test::whenModal<TTraceFilter>([](TTraceFilter* d) {
        QTest::keyClicks(d->salesId(), "abc");
        d->reject();
    });
    // Cancelling returns Cancel as the expression and hands back the texts passed in, not the
    // typed sales id.
    const shared::FilterResult cancelled =
        RunTraceFilter(QStringLiteral("Trace Filter"), before, recorded.services(kToday));
    EXPECT_EQ(cancelled.expression, "Cancel");
    EXPECT_EQ(cancelled.filterText, QStringLiteral("kept"));
    EXPECT_EQ(cancelled.headerLines[0], QStringLiteral("File: KEPT"));
    // No dialog at all for another caption.
    const shared::FilterResult other = RunTraceFilter(QStringLiteral("Call Filter"), before, recorded.services(kToday));
    EXPECT_EQ(other.expression, "Cancel");
    EXPECT_EQ(other.filterText, QStringLiteral("kept"));
}

TEST(TraceFilterDialogTest, EveryUseStartsEmpty) {
    test::RecordedInteraction recorded;
    TTraceFilter first(QStringLiteral("Trace Filter"), recorded.services(kToday));
    first.lastName()->setText(QStringLiteral("SM"));
    // A second dialog opened after the first was filled starts with empty boxes, and empty entries
    // build the All Traces filter.
    TTraceFilter second(QStringLiteral("Trace Filter"), recorded.services(kToday));
    EXPECT_TRUE(second.lastName()->text().isEmpty());
    EXPECT_EQ(buildTraceFilter(second.entries()).filterText, QStringLiteral("All Traces"));
}

}  // namespace
}  // namespace vv::traces
