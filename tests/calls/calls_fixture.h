// A small data folder for the sales calls tests: accounts, contacts, code
// tables with their tags, a few calls, and Letters.dbf.
#pragma once

#include <string>

#include "shared/shared_fixture.h"

namespace vv::test {

// Builds the folder every sales calls window test opens. ACME is filled in fully while BOLT has
// only a few fields, so a test can tell values copied from a record apart from blanks. Each table
// holds one contact per account, so a contact pick for ACME offers exactly one row.
inline void makeCallsFolder(const std::string& dir) {
    fillTable(dir, "ACCOUNT.DBF",
              {{{"FILE_CODE", "ACME"},
                {"ACCT_NAME", "Acme Travel"},
                {"ADDR1", "1 Long Account Address Line Of Forty"},
                {"CITY", "Reno"},
                {"STATE", "NV"},
                {"ZIP", "89501"},
                {"SALES_ID", "ABC"},
                {"SEGMENT", "CO"},
                {"U_CODE1", "U1"},
                {"U_CODE5", "U5"}},
               {{"FILE_CODE", "BOLT"}, {"ACCT_NAME", "Bolt & Sons"}, {"SALES_ID", "XYZ"}}});
    fillTable(dir, "CONTACTS.DBF",
              {{{"FILE_CODE", "ACME"},
                {"C_SAL", "Ms."},
                {"C_FIRST", "Jane"},
                {"C_LAST", "Doe"},
                {"C_TITLE", "Buyer"},
                {"ADDR1", "PO Box 7"},
                {"CITY", "Reno"},
                {"STATE", "NV"},
                {"ZIP", "89502"},
                {"C_PHONE", "555-0101"},
                {"EMAIL", "jane@acme.example"}},
               {{"FILE_CODE", "BOLT"}, {"C_FIRST", "Bob"}, {"C_LAST", "Bolt"}}});
    // ABC resolves to Ann Baker, Director of Sales, which the letter test expects in place of its
    // salesperson placeholders. XYZ is a valid second salesperson; any code absent here, such as
    // QQQ, is refused.
    fillTable(dir, "MASTPER.DBF",
              {{{"SALES_ID", "ABC"}, {"SFIRST", "Ann"}, {"SLAST", "Baker"}, {"TITLE", "Director of Sales"}},
               {{"SALES_ID", "XYZ"}, {"SFIRST", "Xavier"}, {"SLAST", "Young"}}});
    fillTable(
        dir, "SALECODE.DBF",
        {{{"SALE_CODE", "TEL"}, {"SALE_DESC", "Telephone call"}}, {{"SALE_CODE", "VIS"}, {"SALE_DESC", "Visit"}}});
    // FU is the only trace code, and it is the one the add test gives its trace date.
    fillTable(dir, "TRACCODE.DBF", {{{"TR_CODE", "FU"}, {"TR_DESC", "Follow up"}}});
    // The letters are listed in this row order, which the window test expects back unchanged. This
    // table is left out of the index loop below.
    fillTable(dir, "LETTERS.DBF", {{{"FILE_NAME", "thanks.txt"}}, {{"FILE_NAME", "visit.odt"}}});
    // Traces start empty, so a test can count exactly the traces that one saved call writes.
    fillTable(dir, "TRACES.DBF", {});
    // Two calls: BOLT on 03/04/24 and ACME on 05/06/24 with a trace. Newest first puts ACME on the
    // first grid row, and tests that act on the current call act on it.
    fillTable(dir, "SALECALL.DBF",
              {{{"FILE_CODE", "BOLT"},
                {"ACCT_NAME", "Bolt & Sons"},
                {"DATE", "03/04/24"},
                {"CALL_TYPE", "TEL"},
                {"SALES_ID", "XYZ"},
                {"C_LAST", "Bolt"},
                {"MEMO", "Older call"}},
               {{"FILE_CODE", "ACME"},
                {"ACCT_NAME", "Acme Travel"},
                {"DATE", "05/06/24"},
                {"CALL_TYPE", "VIS"},
                {"SALES_ID", "ABC"},
                {"C_SAL", "Ms."},
                {"C_FIRST", "Jane"},
                {"C_LAST", "Doe"},
                {"ADDR1", "PO Box 7"},
                {"CITY", "Reno"},
                {"STATE", "NV"},
                {"ZIP", "89502"},
                {"TRACE", "06/01/24"},
                {"TRACE_CODE", "FU"},
                {"MEMO", "Newest call"}}});
    // Indexes are built only after every table is filled, so their tags cover the rows written
    // above.
    for (const char* file :
         {"ACCOUNT.DBF", "CONTACTS.DBF", "MASTPER.DBF", "SALECODE.DBF", "TRACCODE.DBF", "TRACES.DBF", "SALECALL.DBF"})
        indexTable(dir, file);
}

}  // namespace vv::test
