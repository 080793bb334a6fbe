// The contact pick of the call and trace windows: the contacts offered are
// those of the record's account (every contact when it has none), and the
// chosen contact's fields are copied into the record being entered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "db/date.h"
#include "db/table.h"

namespace vv::shared {

// The lookup filter for the contacts of account `fileCode`; empty for all.
std::string contactLookupFilter(const std::string& fileCode);

// Copies `fields` of contact record `recno` of CONTACTS.DBF in `folder` into
// the pending record, each cut to its field; a field the contacts table
// lacks is skipped.
void copyContactInto(db::Table& record, const std::string& folder, uint32_t recno,
                     const std::vector<std::string>& fields);

// What a trace date's exit puts into the weekday label: the day's full name
// while a new record is entered, empty in any other state; nullopt (keep the
// label) when there is no date.
std::optional<QString> weekdayLabel(db::Date date, db::Table::State state);

}  // namespace vv::shared
