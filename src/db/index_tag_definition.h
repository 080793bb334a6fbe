// What a tag is built from, as a caller of Table::rebuildIndex names it.
#pragma once

#include <string>

namespace vv::db {

// A tag to build: name, key expression, FOR condition (empty: every record).
struct IndexTagDefinition {
    std::string name;
    std::string expression;
    bool descending = false;
    std::string condition;
};

}  // namespace vv::db
