// The export of sales calls, traces and tracking records for the full
// edition. The same run serves the Export window and `vekvoro-admin export`.
//
// The run never leaves a changed record in no place: whatever moment it
// dies at, every changed record is afterwards in an archive, in the outbox
// (the export tables of the export folder) or still chosen by the next
// "Export New" -- at worst it goes twice, never zero times. To that end:
//
//  1. The run takes the export lock (EXPORT.LCK in the export folder) for
//     its whole length; a second user's run stops at once and changes
//     nothing.
//  2. It repairs the outbox: after a run that died while emptying it (the
//     marker OUTBOX.SENT says its records are in an archive) it is made
//     anew; an export table that cannot be read whole is moved into a dated
//     "Damaged" folder and its readable records go on in a new one.
//  3. It builds this run's export tables in a staging folder of its own
//     (".outgoing" in the export folder): the outbox's records, then copies
//     of the chosen source records. Nothing of the data folder changes.
//  4. It packs them into a new archive beside VEKEXPORT.ZIP, reads it back,
//     copies an earlier VEKEXPORT.ZIP to a dated name and renames the new
//     one over it.
//  5. Only now, after the marker and SHIPPED.TXT (what each record looked
//     like when shipped, see shipped_fingerprints.h) are written, are the
//     source records stamped EXPORTED; then EXPDATE is set and the outbox is
//     emptied (made anew with its tags), and the marker removed.
//
// Every change to the disk goes through the request's db::FileSystem, so
// tests stop the run at any of them.
//
// A failed archive changes nothing in the data folder: the records stay
// chosen and the outbox keeps what it had.
//
// Errors of the table engine that the run does not handle (a source table
// that cannot be opened) are thrown as vv::db::Error; the data folder then
// is as the invariant above says.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/progress.h"
#include "data/zip_archive.h"
#include "db/date.h"
#include "db/file_system.h"

namespace vv::db {
class Error;
}

namespace vv::data {

inline constexpr const char* kExportArchiveName = "VEKEXPORT.ZIP";
inline constexpr const char* kExportTestFileName = "EXPORT.TXT";
// The full edition's archives all use this password.
inline constexpr const char* kExchangePassword = "qmv472815";

enum class ExportChoice {
    New,  // records whose MODIFIED is later than their EXPORTED, or changed since shipped that day
    All,  // every record
};

// Whether a record with these stamps is exported. An empty date counts as
// earlier than every date, so a record without MODIFIED is never "new".
bool chosenForExport(db::Date modified, db::Date exported, ExportChoice choice);

// `location` with a separator added when it ends in none, then `fileName`.
std::string fileAtLocation(const std::string& location, const std::string& fileName);

// The files of the export folder that go into the archive: the tables and
// their memo files ("*.DB*", "*.FPT" in any case), not the indexes; sorted
// by name, each stored under its bare file name.
std::vector<ZipSource> exportArchiveSources(const std::string& exportFolder,
                                            db::FileSystem& files = db::FileSystem::local());

struct ExportCounts {
    int calls = 0;
    int traces = 0;
    int tracking = 0;
    int skipped = 0;  // chosen records left out (a value that does not fit): not copied, not marked
    int again = 0;    // copied into the archive but left unmarked (locked or changed meanwhile): go again
};

enum class ExportOutcome {
    Finished,            // archive written and checked, records marked, outbox emptied, EXPDATE = today
    DestinationRefused,  // the test file could not be made there: nothing exported or marked
    ArchiveFailed,       // no archive: nothing marked, the outbox as it was, EXPDATE unchanged
    Busy,                // another export holds the export lock: nothing changed
    NothingNew,          // no record to send: no archive written, VEKEXPORT.ZIP left as it was
};

// The message for ExportOutcome::NothingNew.
inline constexpr const char* kNothingNewMessage =
    "There is nothing new to export. The last VEKEXPORT.ZIP was left as it was.";

// The message for ExportOutcome::Busy.
inline constexpr const char* kExportBusyMessage =
    "An export is running on another computer. Try again when it has finished.";

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::Finished;
    ExportCounts counts;
    std::string archivePath;
    std::string problem;             // why the destination or the archive failed, in plain words
    std::string earlierArchive;      // where the VEKEXPORT.ZIP found at the location was kept; empty: none
    std::vector<std::string> notes;  // records left out and repairs of the outbox, one sentence each
};

struct ExportRequest {
    std::string dataFolder;
    std::string location;  // the folder the archive goes to
    ExportChoice choice = ExportChoice::New;
    db::Date today;                        // stamped into EXPORTED and EXPDATE
    std::string rememberAs;                // stored in LITEEXPORT; empty: location
    db::FileSystem* fileSystem = nullptr;  // null: the real one; tests stop the run at any change
};

struct ExportHooks {
    // "Exporting Calls...", "Exporting Traces...", "Exporting Tracking...",
    // "Copying Files...", "Backing Up NAME" per archive entry.
    ProgressFn progress;
    // Asked when a copied record cannot be locked to stamp it exported;
    // true tries again, false (or no function) leaves it unmarked, so it
    // goes again with the next export.
    std::function<bool(const db::Error&)> askRetry;
    // Called before and after each step of the run and before each record
    // is copied or marked; for tests that stop the run at chosen moments.
    std::function<void(std::string_view step)> checkpoint;
};

// The whole run (see the top of this file); the export folder must exist.
// LITEEXPORT is set to the location when LITEEXP.DBF exists, unless the
// destination was refused.
ExportResult runExport(const ExportRequest& request, const ExportHooks& hooks = {});

// The name an earlier archive is kept under: VEKEXPORT-yyyymmdd-hhmmss.ZIP
// from its time of writing, with "-2", "-3"... when that name is taken.
std::string keptArchiveName(const std::string& location, std::time_t written,
                            db::FileSystem& files = db::FileSystem::local());

}  // namespace vv::data
