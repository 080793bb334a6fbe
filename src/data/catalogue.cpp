/*
 * Builds the catalogue of table definitions once and answers lookups of tables, fields and tags by
 * name. buildCatalogue joins the business, code, system and exchange groups in that order, with
 * the exchange group made from the business definitions. allTables keeps the result in a
 * function-local static, so later pointers and references into it stay valid. Field and tag names
 * match without regard to ASCII case. File names are upper-cased and get ".DBF" when they have no
 * extension.
 */
#include "data/catalogue.h"

#include <algorithm>
#include <array>

#include "data/catalogue_parts.h"
#include "db/error.h"

namespace vv::data {

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    // ASCII only: a to z shift down by 32 to A to Z; every other byte is kept.
    for (auto& c : out) c = static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c);
    return out;
}

// The size test runs first, so names of different lengths are rejected without building two
// upper-case copies.
bool sameName(std::string_view a, std::string_view b) { return a.size() == b.size() && upper(a) == upper(b); }

std::vector<TableDef> buildCatalogue() {
    auto business = catalogue_parts::businessTables();
    auto codes = catalogue_parts::codeTables();
    auto system = catalogue_parts::systemTables();
    // Receives the business definitions before the move below empties that group.
    auto exchange = catalogue_parts::exchangeTables(business);
    std::vector<TableDef> all;
    for (auto* group : {&business, &codes, &system, &exchange})
        std::move(group->begin(), group->end(), std::back_inserter(all));
    return all;
}

// The order in which the index rebuild works through its tables; the
// data-folder tables first, then the export folder.
constexpr std::array kRebuildOrder = {
    "ACCOUNT.DBF",  "CONTACTS.DBF", "SALECALL.DBF", "TRACES.DBF",   "SALES.DBF",    "MASTPER.DBF",  "SALECODE.DBF",
    "TRACCODE.DBF", "TITLES.DBF",   "DEPTS.DBF",    "UFILE1.DBF",   "UFILE2.DBF",   "UFILE3.DBF",   "UFILE4.DBF",
    "UFILE5.DBF",   "MASTSEG.DBF",  "RATECODE.DBF", "EXPCALLS.DBF", "EXPTRACE.DBF", "EXPSALES.DBF",
};

}  // namespace

const db::FieldDef* TableDef::findField(std::string_view name) const {
    auto it = std::find_if(fields.begin(), fields.end(), [&](const db::FieldDef& f) { return sameName(f.name, name); });
    return it == fields.end() ? nullptr : &*it;
}

const db::FieldDef& TableDef::field(std::string_view name) const {
    if (const auto* f = findField(name)) return *f;
    throw db::Error(db::ErrorKind::FieldNotFound, fileName + " has no field " + std::string(name));
}

const TagDef* TableDef::findTag(std::string_view name) const {
    auto it = std::find_if(tags.begin(), tags.end(), [&](const TagDef& t) { return sameName(t.name, name); });
    return it == tags.end() ? nullptr : &*it;
}

const std::vector<TableDef>& allTables() {
    // Function-local static: built on the first call, and its initialisation is thread-safe under
    // C++11.
    static const std::vector<TableDef> tables = buildCatalogue();
    return tables;
}

const TableDef* findTableDef(std::string_view fileName) {
    std::string wanted = upper(fileName);
    // "salecall" and "salecall.dbf" both become "SALECALL.DBF"; a name with another extension
    // keeps it and must match exactly.
    if (wanted.find('.') == std::string::npos) wanted += ".DBF";
    for (const auto& t : allTables())
        if (t.fileName == wanted) return &t;
    return nullptr;
}

const TableDef& tableDef(std::string_view fileName) {
    if (const TableDef* def = findTableDef(fileName)) return *def;
    throw db::Error(db::ErrorKind::FileNotFound,
                    "The table " + std::string(fileName) + " is not one of this program's");
}

std::vector<const TableDef*> indexRebuildOrder() {
    std::vector<const TableDef*> order;
    order.reserve(kRebuildOrder.size());
    // Each name must be in the catalogue, or tableDef throws FileNotFound on the first call.
    for (const char* name : kRebuildOrder) order.push_back(&tableDef(name));
    return order;
}

}  // namespace vv::data
