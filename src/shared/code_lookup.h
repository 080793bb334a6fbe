// The outcome of looking a typed code up in its code table, as the record
// windows' exit checks want it: found or not, and what the description
// label beside the field shows when found (nullopt: the label keeps its text).
#pragma once

#include <optional>

#include <QString>

namespace vv::shared {

struct CodeLookup {
    bool found = false;
    std::optional<QString> label;
};

}  // namespace vv::shared
