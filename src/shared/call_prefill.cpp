/*
 * Pairs each AddCallPrefill member with its SALECALL/TRACES field as a pointer-to-member, so a
 * record is read by walking a table instead of naming every field.
 */
#include "shared/call_prefill.h"

#include "db/table.h"

namespace vv::shared {

using P = AddCallPrefill;

std::vector<std::pair<const char*, std::string AddCallPrefill::*>> prefillFields() {
    return {
        {"FILE_CODE", &P::fileCode}, {"EVENT_NO", &P::eventNo}, {"ACCT_NAME", &P::acctName}, {"ADDR1", &P::addr1},
        {"ADDR2", &P::addr2},        {"CITY", &P::city},        {"STATE", &P::state},        {"ZIP", &P::zip},
        {"C_SAL", &P::sal},          {"C_FIRST", &P::first},    {"C_LAST", &P::last},        {"C_PHONE", &P::phone},
        {"C_EXT", &P::ext},          {"C_FAX", &P::fax},        {"EMAIL", &P::email},        {"SALES_ID", &P::salesId}};
}

// The contact part, C_SAL through EMAIL, in the same order as in prefillFields.
std::vector<std::pair<const char*, std::string AddCallPrefill::*>> prefillContactFields() {
    return {{"C_SAL", &P::sal}, {"C_FIRST", &P::first}, {"C_LAST", &P::last}, {"C_PHONE", &P::phone},
            {"C_EXT", &P::ext}, {"C_FAX", &P::fax},     {"EMAIL", &P::email}};
}

AddCallPrefill readPrefill(const db::Table& record) {
    AddCallPrefill values;
    // A field the record lacks leaves its member empty, so calls and traces can both be read even
    // where their fields differ.
    for (const auto& [field, member] : prefillFields())
        if (record.hasField(field)) values.*member = record.getText(field);
    return values;
}

}  // namespace vv::shared
