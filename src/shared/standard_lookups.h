// The lookups every window offers alike: the accounts by name, returning a
// file code, and the salespeople, returning a sales id.
#pragma once

#include "shared/lookup_session.h"

namespace vv::shared {

LookupRequest accountLookup();
LookupRequest salespersonLookup();

}  // namespace vv::shared
