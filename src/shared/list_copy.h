// A second table object over the list a window shows: the same file, order,
// filter and deleted switch, so that walking it (a saved list, labels, a
// search) leaves the window's own table on its record.
#pragma once

#include <memory>

#include "db/table.h"

namespace vv::shared {

std::unique_ptr<db::Table> openListCopy(const db::Table& shown);

}  // namespace vv::shared
