/*
 * Opens a table and, when it is encrypted on disk and the catalogue marks it encrypted, enables
 * decryption with the program's table password.
 */
#include "data/open_table.h"

#include "data/catalogue.h"

namespace vv::data {

bool takesTablePassword(const std::string& name) {
    const TableDef* def = findTableDef(name);
    return def && def->encrypted;
}

std::unique_ptr<db::Table> openTable(const std::string& folder, const std::string& name,
                                     const db::OpenOptions& options) {
    auto table = db::Table::open(folder, name, options);
    if (table->isEncrypted() && takesTablePassword(table->name())) table->enableEncryption(kTablePassword);
    return table;
}

}  // namespace vv::data
