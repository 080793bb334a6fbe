// Opening a table of the data folder the way every part of the program
// does: the catalogue says which tables may be encrypted, and those get the
// table password, so no caller repeats that rule.
#pragma once

#include <memory>
#include <string>

#include "db/table.h"

namespace vv::data {

// Opens folder/name (see db::Table::open). A table the catalogue marks as
// possibly encrypted that is encrypted on disk is readable at once; an
// encrypted table the catalogue does not know keeps its records closed
// (WrongPassword on first read), as its password is not this program's.
std::unique_ptr<db::Table> openTable(const std::string& folder, const std::string& name,
                                     const db::OpenOptions& options = {});

// Whether the catalogue gives `name` (a file name, any case) the table password.
bool takesTablePassword(const std::string& name);

}  // namespace vv::data
