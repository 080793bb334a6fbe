// The import of lookup files from the full edition: a password-protected
// archive of tables (accounts, contacts, code tables) that replace those of
// the data folder. The same run serves the Import window and
// `vekvoro-admin import`.
//
// Nothing is written outside the data folder, and an import that is refused
// or fails changes nothing there:
//  1. Entries are planned by their bare file names (folders, drive letters
//     and leading separators dropped); links, devices, empty names, the
//     program's own file names and two entries of one bare name are
//     refused, and so is a name of a folder of the data folder. Only the
//     files of the tables the import takes are planned (lookup_files.h);
//     the others are left out and named in the preview. Declared sizes are
//     held against the limits and the free space.
//  2. Every entry is extracted into a staging folder of this run's own
//     (".import-NNN", locked while in use; leftovers of crashed runs are
//     removed), stopping at the declared size and the limits.
//  3. On the staged copies: every table is read whole, a catalogue table
//     must have the fields the program needs, ACCOUNT and CONTACTS are
//     encrypted, and each table gets an index with the catalogue's tags
//     (the archive's own is never used). A table holding local work is replaced only when the user
//     agrees; the preview of what changes is offered last.
//  4. Under the import lock, every table to be replaced is opened
//     exclusively (one in use stops the import, naming it); the old files
//     move into a dated folder of "Imports" (the last three are kept, for
//     Undo Last Import) and the staged ones take their place, following a
//     manifest, so that a failure or a crash half way puts every old file
//     back (at once, or at the start of the next import or undo).
//
// Errors: ImportRefused (a db::Error of kind InvalidArgument) for an archive
// or a situation the import turns down, with a message for the user; other
// vv::db::Error naming the archive, the entry or the table. In every case
// the data folder is as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/import_preview.h"
#include "data/progress.h"
#include "db/error.h"
#include "db/file_system.h"

namespace vv::data {

// The import turned the archive down, or could not go on; nothing changed.
class ImportRefused : public db::Error {
public:
    explicit ImportRefused(const std::string& message) : db::Error(db::ErrorKind::InvalidArgument, message) {}
};

// Where an entry of the archive lands: its bare file name. A folder entry
// (ending in a separator) and "." give an empty name; ".." is refused.
struct EntryTarget {
    bool refused = false;
    std::string fileName;
};
EntryTarget entryTarget(std::string_view entryName);

struct ImportLimits {
    uint64_t maxEntryBytes = uint64_t{512} << 20;  // no lookup table comes near
    uint64_t maxTotalBytes = uint64_t{1} << 30;
    uint64_t keepFreeBytes = uint64_t{64} << 20;  // left free on the data folder's disk
};

struct ImportRequest {
    std::string dataFolder;
    std::string archivePath;  // the file to read
    std::string rememberAs;   // stored in LITEIMPORT; empty: archivePath
    ImportLimits limits{};
    bool dryRun = false;                   // stop after the preview: nothing replaced, nothing remembered
    db::FileSystem* fileSystem = nullptr;  // null: the real one; tests stop the run at any change
};

// A table of the archive that would replace one holding this program's own
// work (calls, traces, tracking, the export tables, BKUPDATE).
struct LocalWork {
    std::string table;
    uint32_t notExported = 0;  // records not yet exported (all records of an export table)
};

struct ImportHooks {
    std::function<void(const std::string& entryName)> fileStarting;
    std::function<void(int percent)> percent;  // 0 to 100 over the bytes extracted
    ProgressFn progress;                       // the encryption's messages
    // Asked once with every such table; false (or no function) cancels.
    std::function<bool(const std::vector<LocalWork>&)> replaceLocalWork;
    // Asked with the changes before anything is replaced; false cancels.
    // No function: go on.
    std::function<bool(const ImportPreview&)> confirm;
    // Called between the steps of the replacement, for tests that stop the
    // run at chosen moments.
    std::function<void(std::string_view step)> checkpoint;
};

struct ImportResult {
    bool cancelled = false;             // the user said no: nothing changed
    std::vector<std::string> restored;  // file names now replaced or added in the data folder
    std::string keptIn;                 // the folder the old files were kept in (for Undo)
    ImportPreview preview;
    std::vector<LocalWork> localWork;  // tables of this program's own work the archive replaces
    std::vector<std::string> notes;    // what went wrong after the replacement, harmlessly
};

ImportResult runImport(const ImportRequest& request, const ImportHooks& hooks = {});

// Puts back the files the last import replaced (and removes those it
// added), exclusively and all-or-nothing. Returns the file names put back.
// ImportRefused when there is nothing to undo or a table is in use.
std::vector<std::string> undoLastImport(const std::string& dataFolder, const ImportHooks& hooks = {},
                                        db::FileSystem& files = db::FileSystem::local());

// Why Undo Last Import has nothing to put back, read without changing
// anything (so the user is told before being asked); none when it has.
std::optional<std::string> nothingToUndo(const std::string& dataFolder,
                                         db::FileSystem& files = db::FileSystem::local());

// Finishes a replacement or undo that a crash cut short by putting the old
// files back; true when there was one. runImport and undoLastImport call it
// first; the Import window calls it when it opens.
// Staging folders that no run holds go too: they may hold tables in clear.
bool recoverInterruptedImport(const std::string& dataFolder, db::FileSystem& files = db::FileSystem::local());

// True while an import or undo on some computer holds the data folder's import lock.
bool importUnderWay(const std::string& dataFolder, db::FileSystem& files = db::FileSystem::local());

}  // namespace vv::data
