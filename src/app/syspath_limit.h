// SYSPATH.DBF keeps its folders in fields of 50 characters, a layout older
// copies of the program read too. A longer folder (common on Linux) would be
// cut and point elsewhere, so it is refused with a message naming the limit
// before anything is saved.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vv::db {
class Table;
}

namespace vv::app {

// The message for the first value longer than its field of `sysPath`;
// empty when every value fits. `values`: field name and text.
std::string sysPathLimitProblem(const db::Table& sysPath,
                                const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace vv::app
