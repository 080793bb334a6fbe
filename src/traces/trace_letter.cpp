/*
 * Trace letters take their merge values from the trace record just as a contact letter does,
 * through contactLetterValues.
 */
#include "traces/trace_letter.h"

#include "db/table.h"

namespace vv::traces {

shared::LetterValues traceLetterValues(const db::Table& trace, db::Table* salespeople, const QDate& today) {
    return shared::contactLetterValues(trace, salespeople, today);
}

}  // namespace vv::traces
