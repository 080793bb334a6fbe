/*
 * Applies a quick call to a found account: LAST_CALL is always written, and NEXT_TRACE only when
 * nextTraceReplaced agrees.
 */
#include "shared/account_statistics.h"

#include "db/table.h"

namespace vv::shared {

bool nextTraceReplaced(db::Date current, db::Date trace, db::Date today) {
    if (current.isEmpty()) return true;
    // Today the 10th: a current date of the 5th gives way to a trace of the 12th; a current date
    // of the 20th gives way to the 15th but not to the 8th.
    if (current < today && trace > current) return true;
    return current > today && trace > today && trace < current;
}

bool updateAccountStatistics(db::Table& accounts, const std::string& fileCode, db::Date callDate, db::Date trace,
                             db::Date today) {
    if (!accounts.seek(fileCode)) return false;
    accounts.edit();
    accounts.setDate("LAST_CALL", callDate);
    accounts.post();
    // NEXT_TRACE is read after LAST_CALL is posted, and is written as its own edit.
    if (nextTraceReplaced(accounts.getDate("NEXT_TRACE"), trace, today)) {
        accounts.edit();
        accounts.setDate("NEXT_TRACE", trace);
        accounts.post();
    }
    return true;
}

}  // namespace vv::shared
