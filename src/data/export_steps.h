// The steps of the export run that export_run.cpp strings together, kept
// apart from the public interface. Internal to vv_data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/export_run.h"
#include "data/shipped_fingerprints.h"
#include "db/file_system.h"
#include "db/table.h"

namespace vv::data {

// A source record whose copy went into the staged export table, with a
// fingerprint of the values copied.
struct CopiedRecord {
    uint32_t recno = 0;
    std::string key;  // as SHIPPED.TXT names it
    Fingerprint fingerprint = 0;
};

// A record with MODIFIED = EXPORTED that was chosen but left out.
struct LeftOutRecord {
    std::string key;
    db::Date exported;
};

struct StagedTable {
    std::string source;  // SALECALL.DBF, TRACES.DBF, SALES.DBF
    std::vector<CopiedRecord> copied;
    std::vector<LeftOutRecord> leftOut;
};

// Options that open a table through `files`.
db::OpenOptions through(db::FileSystem& files, bool exclusive = false, bool readOnly = false);

// Appends every record of `from` (an export table) to `to` (one of the same
// layout); a record that cannot be read or stored is named in `problems`
// and left out. Returns the number copied.
int copyRecords(db::Table& from, db::Table& to, std::vector<std::string>& problems);

// Appends the chosen source records to the export tables in `stagingFolder`
// (which exist there), counting them in result.counts; a record whose values
// do not fit is left out, unmarked, and named in result.notes. "Export New"
// chooses by the stamps and, for a record whose MODIFIED equals its
// EXPORTED, by `shipped`. Nothing in the data folder changes.
std::vector<StagedTable> stageChosenRecords(const std::string& dataFolder, const std::string& stagingFolder,
                                            ExportChoice choice, const ShippedFingerprints& shipped,
                                            db::FileSystem& files, const ExportHooks& hooks, ExportResult& result);

// Stamps EXPORTED = today on the copied records, each under its lock. A
// record changed since it was copied, or one whose lock the user gives up
// on, is left as it is (so the next "Export New" takes it again) and counted
// in result.counts.again.
void markExported(const std::string& dataFolder, const std::vector<StagedTable>& staged, db::Date today,
                  db::FileSystem& files, const ExportHooks& hooks, ExportResult& result);

}  // namespace vv::data
