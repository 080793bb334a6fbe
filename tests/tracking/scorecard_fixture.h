// The small hotel the scorecard tests work out by hand.
#pragma once

#include <string>

#include "db/table.h"
#include "shared/shared_fixture.h"

namespace vv::test {

// The hotel on 29 February 2028 (a leap day): this year runs from
// 01/01/28 to 02/29/28, last year's same period from 01/01/27 to 02/28/27.
//
//   ACME  C1  AB CORP  2028: 10 + 20 room nights = 30, 1000 + 2400 = 3400.00 (ADR 113.33)
//                      2027: 40 on 02/28/27 = 4000.00; 03/01/27 is past the period;
//                            a deleted record of 99 counts nowhere
//                      -25 %: below pace; last call 11/30/27 (91 days): no contact;
//                      one open trace 03/15/28, one closed earlier: next 03/15/28
//                      stored YTD 30 / 3400.00: agrees
//   BOLT  C2  CD GOVT  2028: 19 room nights = 1900.00, 2027: 20 = 2000.00
//                      -5 %: not below pace; calls 02/01/28 and 01/05/28 (2 this year,
//                      a call of 03/01/28 lies after the as-of date); no open trace
//                      stored YTD 50 / 5000.00: differs from the records
//   CASA  (no CORP_NO) a tracking record without a number matches nothing: no
//                      production, so no flags even without calls or traces
inline void makeScorecardHotel(const std::string& f) {
    fillTable(f, "ACCOUNT.DBF",
              {{{"FILE_CODE", "ACME"},
                {"CORP_NO", "C1"},
                {"ACCT_NAME", "Acme Travel"},
                {"SALES_ID", "AB"},
                {"SEGMENT", "CORP"},
                {"YTD_ROOMS", "30"},
                {"YTD_RMREV", "3400.00"}},
               {{"FILE_CODE", "BOLT"},
                {"CORP_NO", "C2"},
                {"ACCT_NAME", "Bolt & Sons"},
                {"SALES_ID", "CD"},
                {"SEGMENT", "GOVT"},
                {"YTD_ROOMS", "50"},
                {"YTD_RMREV", "5000.00"}},
               {{"FILE_CODE", "CASA"}, {"ACCT_NAME", "Casa Verde"}, {"SALES_ID", "AB"}, {"SEGMENT", "LEIS"}}});
    fillTable(f, "SALES.DBF",
              {{{"DATE", "01/15/28"}, {"CORP_NO", "C1"}, {"ROOMS", "10"}, {"RMREV", "1000.00"}},
               {{"DATE", "02/29/28"}, {"CORP_NO", "C1"}, {"ROOMS", "20"}, {"RMREV", "2400.00"}},
               {{"DATE", "02/28/27"}, {"CORP_NO", "C1"}, {"ROOMS", "40"}, {"RMREV", "4000.00"}},
               {{"DATE", "03/01/27"}, {"CORP_NO", "C1"}, {"ROOMS", "7"}, {"RMREV", "700.00"}},
               {{"DATE", "02/01/27"}, {"CORP_NO", "C1"}, {"ROOMS", "99"}, {"RMREV", "9900.00"}},
               {{"DATE", "02/10/28"}, {"CORP_NO", "C2"}, {"ROOMS", "19"}, {"RMREV", "1900.00"}},
               {{"DATE", "02/10/27"}, {"CORP_NO", "C2"}, {"ROOMS", "20"}, {"RMREV", "2000.00"}},
               {{"DATE", "02/10/28"}, {"ROOMS", "5"}, {"RMREV", "500.00"}}});
    {
        auto tracking = db::Table::open(f, "SALES.DBF");
        tracking->go(5);
        tracking->deleteRecord();
    }
    fillTable(f, "SALECALL.DBF",
              {{{"FILE_CODE", "ACME"}, {"DATE", "11/30/27"}},
               {{"FILE_CODE", "BOLT"}, {"DATE", "01/05/28"}},
               {{"FILE_CODE", "BOLT"}, {"DATE", "02/01/28"}},
               {{"FILE_CODE", "BOLT"}, {"DATE", "03/01/28"}}});
    fillTable(f, "TRACES.DBF",
              {{{"FILE_CODE", "ACME"}, {"TRACE_DATE", "03/15/28"}, {"STATUS", "O"}},
               {{"FILE_CODE", "ACME"}, {"TRACE_DATE", "01/02/28"}, {"STATUS", "C"}},
               {{"FILE_CODE", "BOLT"}, {"TRACE_DATE", "01/02/28"}, {"STATUS", "C"}}});
    encryptTable(f, "ACCOUNT.DBF");
}

}  // namespace vv::test
