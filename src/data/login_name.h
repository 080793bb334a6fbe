// The name the operating system knows the user by, for the exchange journal:
// the account's login name (getpwuid on POSIX, GetUserNameW on Windows),
// with the environment's USER / USERNAME only when the system gives none.
#pragma once

#include <string>

namespace vv::data {

// UTF-8; "unknown" only when neither the system nor the environment names one.
std::string loginName();

}  // namespace vv::data
