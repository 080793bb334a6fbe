#include "data/export_run.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

#include "data/catalogue.h"
#include "data/data_folder.h"
#include "data/durable_file.h"
#include "data/exchange_journal.h"
#include "data/exchange_state.h"
#include "data/folder_lock.h"
#include "data/export_steps.h"
#include "data/paths.h"
#include "data/shipped_fingerprints.h"
#include "db/date.h"
#include "db/error.h"
#include "db/file_name.h"
#include "db/file_system.h"
#include "db/table.h"
#include "db/table_rewrite.h"

namespace vv::data {
namespace {

constexpr const char* kLockFile = "EXPORT.LCK";
constexpr const char* kSentMarker = "OUTBOX.SENT";
constexpr const char* kStagingFolder = ".outgoing";
constexpr const char* kDamagedFolder = "Damaged";
// In the staging folder: where the outbox's empty tables are built.
constexpr const char* kEmptyTables = "EMPTY";

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

void checkpoint(const ExportHooks& hooks, std::string_view step) {
    if (hooks.checkpoint) hooks.checkpoint(step);
}

// Creating the empty test file proves the location is there and writable
// before any record is touched.
bool destinationWritable(const std::string& testFile, db::FileSystem& files) {
    try {
        files.open(testFile, db::OpenMode::CreateTruncate);
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

// Clearing up after a failure, which must not hide the failure itself.
void removeQuietly(db::FileSystem& files, const std::string& path, bool folder = false) {
    try {
        if (folder)
            files.removeTree(path);
        else if (files.exists(path))
            files.remove(path);
    } catch (const db::Error&) {
        // Left for the next run, which makes both anew.
    }
}

std::vector<const TableDef*> exportTables() {
    std::vector<const TableDef*> v;
    for (const auto& def : allTables())
        if (def.folder == TableFolder::Export) v.push_back(&def);
    return v;
}

// The DBF, FPT and CDX of an export table found in `folder`, any case.
std::vector<std::string> tableFiles(const std::string& folder, const TableDef& def, db::FileSystem& files) {
    std::vector<std::string> found;
    const std::string stem = def.fileName.substr(0, def.fileName.size() - 3);
    for (const char* ext : {"DBF", "FPT", "CDX"})
        if (auto f = findFileIgnoringCase(folder, stem + ext, files)) found.push_back(*f);
    return found;
}

// Makes the export table anew and empty, with the catalogue's tags, so
// that a check of the data folder finds its index as for any other table.
// The empty table is built in `scratch` (a folder of the staging folder, on
// the same volume) and put in place by the engine's all-or-nothing
// replacement: a stop at any moment leaves the old table whole or the new
// one, each with its index, and whoever opens the table next finishes it.
void recreate(const std::string& folder, const TableDef& def, const std::string& scratch, db::FileSystem& files) {
    files.removeTree(scratch);
    files.createFolders(scratch);
    createTable(scratch, def, false, files);
    if (!def.tags.empty()) {
        auto table = db::Table::open(scratch, def.fileName, through(files, true));
        for (const TagDef& tag : def.tags) table->addTag(tag.name, tag.expression, tag.descending);
        table->close();
    }
    std::vector<db::table_rewrite::Replacement> replacements;
    std::string dbf;
    for (const auto& made : tableFiles(scratch, def, files)) {
        const std::string name = db::fileNameOf(made);
        const std::string target = findFileIgnoringCase(folder, name, files).value_or(db::joinPath(folder, name));
        files.open(made, db::OpenMode::ReadWrite)->sync();
        files.rename(made, db::table_rewrite::stagedPath(target));
        replacements.push_back({target, db::table_rewrite::stagedPath(target)});
        if (db::upperAscii(name).ends_with(".DBF")) dbf = target;
    }
    // The DBF last, as the replacement expects.
    std::stable_partition(replacements.begin(), replacements.end(),
                          [&](const db::table_rewrite::Replacement& r) { return r.target != dbf; });
    db::table_rewrite::commit(files, folder, dbf, replacements);
}

// How many records the staged export tables hold.
uint64_t stagedRecords(const std::string& staging, db::FileSystem& files) {
    uint64_t records = 0;
    for (const TableDef* def : exportTables())
        records += db::Table::open(staging, def->fileName, through(files))->recordCount();
    return records;
}

std::string stamp() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = db::localTimeOf(now);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Reads every record and memo of the export table; empty when all is well,
// otherwise what is wrong.
std::string readWhole(const std::string& folder, const TableDef& def, db::FileSystem& files) {
    try {
        auto t = db::Table::open(folder, def.fileName, through(files, true));
        const auto& fields = t->fields();
        for (t->first(); !t->eof(); t->next())
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (fields[i].isMemoLike()) (void)t->getText(static_cast<int>(i));
        t->close();
        return {};
    } catch (const db::Error& e) {
        if (e.kind() == db::ErrorKind::ExclusiveConflict || e.kind() == db::ErrorKind::LockConflict) throw;
        return e.what();
    }
}

// Step 2: the outbox as the last run should have left it.
void repairOutbox(const std::string& outbox, db::FileSystem& files, ExportResult& result) {
    const std::string marker = db::joinPath(outbox, kSentMarker);
    // A table made anew here is made with its tags, as at the end of a run.
    const std::string scratch = db::joinPath(db::joinPath(outbox, kStagingFolder), kEmptyTables);
    if (files.exists(marker)) {
        // The last run had put these records into an archive and died
        // while emptying the outbox.
        for (const TableDef* def : exportTables()) recreate(outbox, *def, scratch, files);
        files.removeTree(scratch);
        files.remove(marker);
        return;
    }
    for (const TableDef* def : exportTables()) {
        if (!findFileIgnoringCase(outbox, def->fileName, files)) {
            recreate(outbox, *def, scratch, files);
            continue;
        }
        std::string problem = readWhole(outbox, *def, files);
        if (problem.empty()) continue;
        // Keep the damaged files, and go on with what can be read of them.
        const std::string damaged = db::joinPath(db::joinPath(outbox, kDamagedFolder), stamp());
        files.createFolders(damaged);
        for (const auto& f : tableFiles(outbox, *def, files)) files.rename(f, db::joinPath(damaged, db::fileNameOf(f)));
        recreate(outbox, *def, scratch, files);
        int salvaged = 0;
        std::vector<std::string> lost;
        const std::string first = readWhole(damaged, *def, files);
        try {
            // Without its index, the table may open where it did not.
            if (auto cdx =
                    findFileIgnoringCase(damaged, def->fileName.substr(0, def->fileName.size() - 3) + "CDX", files);
                cdx && !first.empty())
                files.rename(*cdx, *cdx + ".damaged");
            auto from = db::Table::open(damaged, def->fileName, through(files, false, true));
            auto to = db::Table::open(outbox, def->fileName, through(files, true));
            salvaged = copyRecords(*from, *to, lost);
            to->close();
        } catch (const db::Error& e) {
            lost.push_back(e.what());
        }
        result.notes.push_back("The export table " + def->fileName + " was damaged (" + problem + "); it was kept in " +
                               damaged + " and " + std::to_string(salvaged) + " of its records go on.");
        for (const auto& l : lost) result.notes.push_back(l);
    }
}

// Step 3's start: the export tables of the staging folder, holding what the
// outbox holds.
void stageOutbox(const std::string& outbox, const std::string& staging, db::FileSystem& files, ExportResult& result) {
    files.removeTree(staging);
    files.createFolders(staging);
    for (const TableDef* def : exportTables()) {
        auto from = db::Table::open(outbox, def->fileName, through(files, true));
        db::CreateOptions create;
        create.overwrite = true;
        create.fileSystem = &files;
        db::Table::create(staging, def->fileName, from->fields(), create);
        if (from->recordCount() == 0) continue;
        auto to = db::Table::open(staging, def->fileName, through(files, true));
        copyRecords(*from, *to, result.notes);
        to->close();
    }
}

// What SHIPPED.TXT holds after this run: today's entries so far and the
// records this run shipped or left out.
ShippedFingerprints afterShipping(ShippedFingerprints shipped, db::Date today, const std::vector<StagedTable>& staged) {
    shipped.startExport(today);
    for (const StagedTable& table : staged) {
        for (const CopiedRecord& c : table.copied) shipped.shipped(table.source, c.key, c.fingerprint);
        for (const LeftOutRecord& l : table.leftOut) shipped.leftOut(table.source, l.key, l.exported);
    }
    return shipped;
}

}  // namespace

std::string fileAtLocation(const std::string& location, const std::string& fileName) {
    if (location.empty()) return fileName;
    const char last = location.back();
    if (last == '/' || last == '\\') return location + fileName;
    // A text written with backslashes only keeps to them.
    const bool windowsStyle = location.find('\\') != std::string::npos && location.find('/') == std::string::npos;
    return location + (windowsStyle ? '\\' : '/') + fileName;
}

std::string keptArchiveName(const std::string& location, std::time_t written, db::FileSystem& files) {
    const std::tm local = db::localTimeOf(written);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string("VEKEXPORT-") + text;
    std::string name = fileAtLocation(location, base + ".ZIP");
    for (int n = 2; files.exists(name); ++n) name = fileAtLocation(location, base + "-" + std::to_string(n) + ".ZIP");
    return name;
}

std::vector<ZipSource> exportArchiveSources(const std::string& exportFolder, db::FileSystem& files) {
    std::vector<ZipSource> sources;
    std::vector<std::string> names;
    try {
        names = files.list(exportFolder);
    } catch (const db::Error&) {
        return sources;
    }
    for (const std::string& name : names) {
        const std::string path = db::joinPath(exportFolder, name);
        const auto dot = name.rfind('.');
        if (dot == std::string::npos || files.isFolder(path)) continue;
        const std::string extension = upper(name.substr(dot + 1));
        if (extension.rfind("DB", 0) == 0 || extension == "FPT") sources.push_back({name, path});
    }
    std::sort(sources.begin(), sources.end(),
              [](const ZipSource& a, const ZipSource& b) { return a.entryName < b.entryName; });
    return sources;
}

static ExportResult runExportSteps(const ExportRequest& request, db::FileSystem& files, const ExportHooks& hooks) {
    ExportResult result;
    result.archivePath = fileAtLocation(request.location, kExportArchiveName);
    const std::string outbox = exportFolder(request.dataFolder);
    const auto remember = [&] {
        rememberExportLocation(request.dataFolder, request.rememberAs.empty() ? request.location : request.rememberAs,
                               files);
    };

    checkpoint(hooks, "start");
    const auto lock = FileLock::tryTake(db::joinPath(outbox, kLockFile), files);
    if (!lock) {
        result.outcome = ExportOutcome::Busy;
        result.problem = kExportBusyMessage;
        return result;
    }
    const std::string testFile = fileAtLocation(request.location, kExportTestFileName);
    if (!destinationWritable(testFile, files)) {
        result.outcome = ExportOutcome::DestinationRefused;
        result.problem = "Cannot create " + testFile + ".";
        return result;
    }

    checkpoint(hooks, "repair");
    repairOutbox(outbox, files, result);
    checkpoint(hooks, "stage");
    const std::string staging = db::joinPath(outbox, kStagingFolder);
    stageOutbox(outbox, staging, files, result);
    db::Date lastExport;
    try {
        lastExport = lastExportDate(request.dataFolder, files);
    } catch (const db::Error&) {
        // Without BKUPDATE.DBF every doubt ships; the run reports the
        // table when it stores the date.
    }
    const auto shipped = ShippedFingerprints::read(request.dataFolder, lastExport, files);
    const auto staged = stageChosenRecords(request.dataFolder, staging, request.choice, shipped, files, hooks, result);
    checkpoint(hooks, "staged");
    if (stagedRecords(staging, files) == 0) {
        // An empty archive would push the last real one aside: the
        // salesperson would carry nothing to the full edition.
        removeQuietly(files, staging, true);
        result.outcome = ExportOutcome::NothingNew;
        remember();
        return result;
    }

    if (hooks.progress) hooks.progress("Copying Files...");
    // The new archive is written beside the one it replaces, checked, and
    // only then takes its name; the earlier one keeps a dated name.
    const std::string fresh = fileAtLocation(request.location, "VEKEXPORT.NEW");
    const auto sources = exportArchiveSources(staging, files);
    try {
        if (hooks.progress)
            for (const auto& s : sources) hooks.progress("Backing Up " + s.entryName);
        writeEncryptedZip(fresh, sources, kExchangePassword, files);
        checkpoint(hooks, "archive written");
        result.problem = verifyZip(fresh, sources, kExchangePassword);
        checkpoint(hooks, "archive checked");
        const bool earlier = files.exists(result.archivePath);
        if (result.problem.empty() && earlier && files.isFolder(result.archivePath))
            result.problem = result.archivePath + " is not a file; the archive cannot take its place.";
        if (result.problem.empty() && earlier) {
            // Copied, not moved: VEKEXPORT.ZIP is there at every moment, the
            // earlier archive until the rename below puts the new one over it.
            const auto written = files.modifiedTime(result.archivePath);
            result.earlierArchive = keptArchiveName(request.location, written ? *written : std::time(nullptr), files);
            copyFileDurably(result.archivePath, result.earlierArchive, files);
            checkpoint(hooks, "earlier archive kept");
        }
        if (result.problem.empty()) files.rename(fresh, result.archivePath);
    } catch (const db::Error& e) {
        result.problem = e.what();
    }

    if (!result.problem.empty()) {
        // Nothing was marked: the records stay chosen, the outbox as it was.
        removeQuietly(files, fresh);
        removeQuietly(files, staging, true);
        result.outcome = ExportOutcome::ArchiveFailed;
        remember();
        return result;
    }
    checkpoint(hooks, "archive placed");

    // From here the archive holds every record of the outbox: should the
    // run die before the outbox is empty, the next one empties it.
    syncFolder(folderOf(result.archivePath), files);
    writeFileDurably(db::joinPath(outbox, kSentMarker), result.archivePath + '\n', files);
    checkpoint(hooks, "marker written");
    // What was shipped is on record before any record is stamped: a stop
    // in between ships again, never loses a change made later today.
    afterShipping(shipped, request.today, staged).write(request.dataFolder, files);
    checkpoint(hooks, "fingerprints written");
    markExported(request.dataFolder, staged, request.today, files, hooks, result);
    checkpoint(hooks, "marked");
    // The outbox is emptied even when the date cannot be stored: the
    // archive holds its records, and a second archive of them would
    // carry them twice.
    std::exception_ptr dateFailure;
    try {
        setLastExportDate(request.dataFolder, request.today, files);
    } catch (...) {
        dateFailure = std::current_exception();
    }
    checkpoint(hooks, "dated");
    for (const TableDef* def : exportTables()) {
        recreate(outbox, *def, db::joinPath(staging, kEmptyTables), files);
        checkpoint(hooks, "emptied");
    }
    files.remove(db::joinPath(outbox, kSentMarker));
    checkpoint(hooks, "marker removed");
    removeQuietly(files, staging, true);
    if (dateFailure) std::rethrow_exception(dateFailure);
    result.outcome = ExportOutcome::Finished;
    remember();
    checkpoint(hooks, "done");
    return result;
}

ExportResult runExport(const ExportRequest& request, const ExportHooks& hooks) {
    JournalEntry entry{"export", fileAtLocation(request.location, kExportArchiveName), {}, {}};
    db::FileSystem& files = request.fileSystem ? *request.fileSystem : db::FileSystem::local();
    try {
        ExportResult r = runExportSteps(request, files, hooks);
        entry.counts = "calls " + std::to_string(r.counts.calls) + ", traces " + std::to_string(r.counts.traces) +
                       ", tracking " + std::to_string(r.counts.tracking);
        if (r.counts.skipped) entry.counts += ", left out " + std::to_string(r.counts.skipped);
        switch (r.outcome) {
            case ExportOutcome::Finished:
                entry.result = "done";
                if (!r.earlierArchive.empty()) entry.result += "; earlier archive kept as " + r.earlierArchive;
                break;
            case ExportOutcome::DestinationRefused: entry.result = "refused: " + r.problem; break;
            case ExportOutcome::ArchiveFailed: entry.result = "failed: " + r.problem; break;
            case ExportOutcome::Busy: entry.result = "refused: another export was running"; break;
            case ExportOutcome::NothingNew: entry.result = "nothing new: no archive written"; break;
        }
        appendJournal(request.dataFolder, entry, files);
        return r;
    } catch (const std::exception& e) {
        entry.result = std::string("failed: ") + e.what();
        appendJournal(request.dataFolder, entry, files);
        throw;
    }
}

}  // namespace vv::data
