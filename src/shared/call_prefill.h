// What an opener (the traces window's Complete) hands the quick call form
// to start a new sales call with, and what the form hands back about the
// call it stored; a plain value, so the rules that fill it need no window.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vv::db {
class Table;
}

namespace vv::shared {

// The sixteen texts OpenAddCall takes, in its order.
struct AddCallPrefill {
    std::string fileCode, eventNo, acctName, addr1, addr2, city, state, zip;
    std::string sal, first, last, phone, ext, fax, email, salesId;
};

// Each member with the field of SALECALL and TRACES that holds it, in the
// order above; the contact's fields are C_SAL to EMAIL.
std::vector<std::pair<const char*, std::string AddCallPrefill::*>> prefillFields();
std::vector<std::pair<const char*, std::string AddCallPrefill::*>> prefillContactFields();

// The values of the current record of `record` (a call or a trace).
AddCallPrefill readPrefill(const db::Table& record);

}  // namespace vv::shared
