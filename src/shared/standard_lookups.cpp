/*
 * Each call returns a fresh LookupRequest value naming a table, three fields, a caption and three
 * grid columns with their titles.
 */
#include "shared/standard_lookups.h"

namespace vv::shared {

LookupRequest accountLookup() {
    return {"account",
            "acct_name",
            "file_code",
            "",
            "Account Lookup",
            {"file_code", "acct_name", "sales_id"},
            {"File Code", "Account Name", "Sales Id"}};
}

LookupRequest salespersonLookup() {
    return {"mastper",
            "",
            "sales_id",
            "",
            "Salesperson Lookup",
            {"sales_id", "sfirst", "slast"},
            {"Sales Id", "First Name", "Last Name"}};
}

}  // namespace vv::shared
