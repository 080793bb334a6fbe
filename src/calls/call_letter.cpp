/*
 * Builds a call's letter values by passing the call, the salespeople table and the date unchanged
 * to the shared contact builder.
 */
#include "calls/call_letter.h"

#include "db/table.h"

namespace vv::calls {

shared::LetterValues letterValuesOf(const db::Table& call, db::Table* salespeople, const QDate& today) {
    return shared::contactLetterValues(call, salespeople, today);
}

}  // namespace vv::calls
