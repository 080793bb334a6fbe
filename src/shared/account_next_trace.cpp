/*
 * Finds an account's earliest open, dated trace and writes it to the account's NEXT_TRACE only
 * when the date differs. earliestOpenTrace switches traces to its FILE_CODE tag and scans the
 * account's key range.
 */
#include "shared/account_next_trace.h"

#include "db/table.h"

namespace vv::shared {

bool isWaitingTrace(std::string_view status, db::Date date) {
    while (!status.empty() && status.back() == ' ') status.remove_suffix(1);
    return status == "O" && !date.isEmpty();
}

db::Date earliestOpenTrace(db::Table& traces, const std::string& fileCode) {
    traces.setIndexName("FILE_CODE");
    db::Date earliest;
    // The tag runs by date within the account: the first waiting one is the earliest.
    if (traces.setKeyRange({fileCode})) {
        for (; !traces.eof(); traces.next()) {
            const db::Date date = traces.getDate("TRACE_DATE");
            if (isWaitingTrace(traces.getText("STATUS"), date)) {
                earliest = date;
                break;
            }
        }
    }
    // The range is cleared even when nothing matched, but the index stays on FILE_CODE.
    traces.clearKeyRange();
    return earliest;
}

bool keepNextTraceEarliest(db::Table& accounts, db::Table& traces, const std::string& fileCode) {
    if (!accounts.seek(fileCode)) return false;
    const db::Date earliest = earliestOpenTrace(traces, fileCode);
    if (accounts.getDate("NEXT_TRACE") == earliest) return true;
    accounts.edit();
    accounts.setDate("NEXT_TRACE", earliest);
    accounts.post();
    return true;
}

}  // namespace vv::shared
