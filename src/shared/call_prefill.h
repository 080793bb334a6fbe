// What an opener (the traces window's Complete) hands the quick call form
// to start a new sales call with; a plain value, so the rules that fill it
// need no window.
#pragma once

#include <string>

namespace vv::shared {

// The sixteen texts OpenAddCall takes, in its order.
struct AddCallPrefill {
    std::string fileCode, eventNo, acctName, addr1, addr2, city, state, zip;
    std::string sal, first, last, phone, ext, fax, email, salesId;
};

}  // namespace vv::shared
