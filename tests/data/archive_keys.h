// The KEY of every record an export archive carries, for the export tests.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "data/export_run.h"
#include "data/zip_archive.h"
#include "db/table.h"

namespace vv::data::test {

// Extracts `archive` into the new folder `scratch` (every entry decrypted
// and its checksum held) and reads the KEY of each record of its export
// tables, trimmed, as often as it is there.
inline std::multiset<std::string> keysInArchive(const std::string& archive, const std::string& scratch) {
    std::filesystem::create_directories(scratch);
    ZipReader reader(archive, kExchangePassword);
    for (std::size_t i = 0; i < reader.entries().size(); ++i)
        reader.extract(i, scratch + "/" + reader.entries()[i].name);
    std::multiset<std::string> keys;
    for (const char* name : {"EXPCALLS.DBF", "EXPTRACE.DBF", "EXPSALES.DBF"}) {
        auto t = db::Table::open(scratch, name);
        for (t->first(); !t->eof(); t->next()) {
            std::string key = t->getText("KEY");
            while (!key.empty() && key.back() == ' ') key.pop_back();
            keys.insert(key);
        }
    }
    return keys;
}

}  // namespace vv::data::test
