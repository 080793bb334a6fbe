// A record named the way a salesperson recognises it in a question ("Delete
// This Trace?"): its date, the account's file code (a tracking record's
// corporate number) and the contact (or the account's name where the
// record has no contact).
#pragma once

#include <QString>

namespace vv::db {
class Table;
}

namespace vv::shared {

// The current record of `table` as "12/15/26  ACME  Jane Doe"; `dateField`
// is the record's own date (DATE, TRACE_DATE).
QString recordSummary(const db::Table& table, const char* dateField);

// `question` with the current record of `table` named on a line below it.
QString questionNaming(const QString& question, const db::Table& table, const char* dateField);

}  // namespace vv::shared
