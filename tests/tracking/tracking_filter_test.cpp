/*
 * Checks buildTrackingFilter, which turns an optional begin date, an optional end date and a
 * corporate number into a filter expression and a readable sentence. A table of cases covers each
 * mix of dates and number, blank input, and numbers with spaces or an apostrophe. The second test
 * passes no date formatter, to check how dates read by default.
 */
#include "tracking/tracking_filter.h"

#include <gtest/gtest.h>

namespace vv::tracking {
namespace {

// Dates read yyyy-mm-dd here, so the cases do not depend on the system's format.
QString isoDate(db::Date d) { return QString::fromStdString(d.iso()); }

// Fixed dates whose yyyymmdd forms, 20050301 and 20050331, appear in the expected expressions.
const db::Date kMarch1 = db::Date::fromYmd(2005, 3, 1);
const db::Date kMarch31 = db::Date::fromYmd(2005, 3, 31);

TEST(TrackingFilterTest, BuildsTheExpressionAndTheSentence) {
    struct Case {
        // A default-constructed db::Date, written {} in the cases, stands for a field left empty.
        db::Date begin, end;
        const char* corpNo;
        const char* expression;
        const char* description;
    } cases[] = {
        {kMarch1, kMarch31, "", "dtos(date) >= '20050301' .and. dtos(date) <= '20050331'",
         "Dates Between 2005-03-01 and 2005-03-31"},
        {kMarch1, {}, "", "dtos(date) >= '20050301'", "Dates Later Than 2005-03-01"},
        {{}, kMarch31, "", "dtos(date) <= '20050331'", "Dates Earlier Than 2005-03-31"},
        {{}, {}, "ABC", "corp_no = 'ABC'", "Corp No = ABC"},
        {{},
         kMarch31,
         "C9",
         "dtos(date) <= '20050331' .and. corp_no = 'C9'",
         "Dates Earlier Than 2005-03-31 and Corp No = C9"},
        {kMarch1, kMarch31, "C9", "dtos(date) >= '20050301' .and. dtos(date) <= '20050331' .and. corp_no = 'C9'",
         "Dates Between 2005-03-01 and 2005-03-31 and Corp No = C9"},
        {{}, {}, "   ", "", "All Tracking Transactions"},
        {{}, {}, "", "", "All Tracking Transactions"},
        // Used as typed: the blanks stay in the comparison.
        {{}, {}, " AB ", "corp_no = ' AB '", "Corp No =  AB "},
        // An apostrophe takes another delimiter instead of breaking the expression.
        {{}, {}, "O'K", "corp_no = \"O'K\"", "Corp No = O'K"},
    };
    for (const Case& c : cases) {
        // isoDate makes the description's dates read yyyy-mm-dd; the expected expressions keep
        // yyyymmdd.
        const TrackingFilterTexts t = buildTrackingFilter({c.begin, c.end, c.corpNo}, isoDate);
        // The loop has no index, so each failure message names its case by the other expected
        // text.
        EXPECT_EQ(t.expression, c.expression) << c.description;
        EXPECT_EQ(t.description, QString::fromLatin1(c.description)) << c.expression;
    }
}

TEST(TrackingFilterTest, DescriptionShowsDatesAsTheOtherFiltersDo) {
    // With no formatter the description shows mm/dd/yy, 03/01/05 for March 1 2005.
    EXPECT_EQ(buildTrackingFilter({kMarch1, kMarch31, ""}).description,
              QStringLiteral("Dates Between 03/01/05 and 03/31/05"));
}

}  // namespace
}  // namespace vv::tracking
