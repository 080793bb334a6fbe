// How expressions reach memo text without knowing the memo file.
#pragma once

#include <string>

#include "db/field.h"

namespace vv::db {

// Gives memo text (code-page bytes) to expressions that use memo fields.
class MemoSource {
public:
    virtual ~MemoSource() = default;
    virtual std::string memoText(const FieldDef& field, const unsigned char* record) const = 0;
};

}  // namespace vv::db
