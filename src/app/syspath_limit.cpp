/*
 * Compares each folder text with the width of its SYSPATH.DBF field and builds the refusal message
 * for the first text that does not fit.
 */
#include "app/syspath_limit.h"

#include "db/table.h"

namespace vv::app {

std::string sysPathLimitProblem(const db::Table& sysPath,
                                const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [field, text] : values) {
        const int width = sysPath.field(field).width;
        // The size is counted in bytes, so a 51-byte path in a 50-wide field is refused, and
        // non-ASCII characters count more than once.
        if (static_cast<int>(text.size()) <= width) continue;
        return "The folder " + text + " is " + std::to_string(text.size()) +
               " characters long; SYSPATH.DBF holds at most " + std::to_string(width) +
               ". Please use a folder with a shorter path. Nothing was saved.";
    }
    return {};
}

}  // namespace vv::app
