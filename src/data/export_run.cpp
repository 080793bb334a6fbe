#include "data/export_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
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
#include "db/date.h"
#include "db/error.h"
#include "db/file_system.h"
#include "db/table.h"

namespace vv::data {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLockFile = "EXPORT.LCK";
constexpr const char* kSentMarker = "OUTBOX.SENT";
constexpr const char* kStagingFolder = ".outgoing";
constexpr const char* kDamagedFolder = "Damaged";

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
bool destinationWritable(const std::string& testFile) {
    std::ofstream out(testFile, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out);
}

std::vector<const TableDef*> exportTables() {
    std::vector<const TableDef*> v;
    for (const auto& def : allTables())
        if (def.folder == TableFolder::Export) v.push_back(&def);
    return v;
}

// The DBF, FPT and CDX of an export table found in `folder`, any case.
std::vector<std::string> tableFiles(const std::string& folder, const TableDef& def) {
    std::vector<std::string> files;
    const std::string stem = def.fileName.substr(0, def.fileName.size() - 3);
    for (const char* ext : {"DBF", "FPT", "CDX"})
        if (auto f = findFileIgnoringCase(folder, stem + ext)) files.push_back(*f);
    return files;
}

void removeTableFiles(const std::string& folder, const TableDef& def) {
    for (const auto& f : tableFiles(folder, def)) fs::remove(f);
}

// Makes the export table anew and empty, with the catalogue's tags, so
// that a check of the data folder finds its index as for any other table.
void recreate(const std::string& folder, const TableDef& def) {
    removeTableFiles(folder, def);
    createTable(folder, def);
    if (def.tags.empty()) return;
    db::OpenOptions exclusive;
    exclusive.exclusive = true;
    auto table = db::Table::open(folder, def.fileName, exclusive);
    for (const TagDef& tag : def.tags) table->addTag(tag.name, tag.expression, tag.descending);
}

// How many records the staged export tables hold.
uint64_t stagedRecords(const std::string& staging) {
    uint64_t records = 0;
    for (const TableDef* def : exportTables()) records += db::Table::open(staging, def->fileName)->recordCount();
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
std::string readWhole(const std::string& folder, const TableDef& def) {
    try {
        db::OpenOptions exclusive;
        exclusive.exclusive = true;
        auto t = db::Table::open(folder, def.fileName, exclusive);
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
void repairOutbox(const std::string& outbox, ExportResult& result) {
    const std::string marker = db::joinPath(outbox, kSentMarker);
    if (fs::exists(marker)) {
        // The last run had put these records into an archive and died
        // while emptying the outbox.
        for (const TableDef* def : exportTables()) recreate(outbox, *def);
        fs::remove(marker);
        return;
    }
    for (const TableDef* def : exportTables()) {
        if (!findFileIgnoringCase(outbox, def->fileName)) {
            createTable(outbox, *def);
            continue;
        }
        std::string problem = readWhole(outbox, *def);
        if (problem.empty()) continue;
        // Keep the damaged files, and go on with what can be read of them.
        const std::string damaged = db::joinPath(db::joinPath(outbox, kDamagedFolder), stamp());
        fs::create_directories(damaged);
        for (const auto& f : tableFiles(outbox, *def)) fs::rename(f, fs::path(damaged) / fs::path(f).filename());
        createTable(outbox, *def);
        int salvaged = 0;
        std::vector<std::string> lost;
        const std::string first = readWhole(damaged, *def);
        try {
            // Without its index, the table may open where it did not.
            if (auto cdx = findFileIgnoringCase(damaged, def->fileName.substr(0, def->fileName.size() - 3) + "CDX");
                cdx && !first.empty())
                fs::rename(*cdx, *cdx + ".damaged");
            db::OpenOptions readOnly;
            readOnly.readOnly = true;
            auto from = db::Table::open(damaged, def->fileName, readOnly);
            db::OpenOptions exclusive;
            exclusive.exclusive = true;
            auto to = db::Table::open(outbox, def->fileName, exclusive);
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
void stageOutbox(const std::string& outbox, const std::string& staging, ExportResult& result) {
    std::error_code ec;
    fs::remove_all(staging, ec);
    fs::create_directories(staging);
    for (const TableDef* def : exportTables()) {
        db::OpenOptions exclusive;
        exclusive.exclusive = true;
        auto from = db::Table::open(outbox, def->fileName, exclusive);
        db::CreateOptions create;
        create.overwrite = true;
        db::Table::create(staging, def->fileName, from->fields(), create);
        if (from->recordCount() == 0) continue;
        auto to = db::Table::open(staging, def->fileName, exclusive);
        copyRecords(*from, *to, result.notes);
        to->close();
    }
}

std::time_t writtenAt(const std::string& path) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec) return std::time(nullptr);
    return std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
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

std::string keptArchiveName(const std::string& location, std::time_t written) {
    const std::tm local = db::localTimeOf(written);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string("VEKEXPORT-") + text;
    std::string name = fileAtLocation(location, base + ".ZIP");
    for (int n = 2; fs::exists(name); ++n) name = fileAtLocation(location, base + "-" + std::to_string(n) + ".ZIP");
    return name;
}

std::vector<ZipSource> exportArchiveSources(const std::string& exportFolder) {
    std::vector<ZipSource> sources;
    std::error_code ec;
    for (fs::directory_iterator it(exportFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        const auto dot = name.rfind('.');
        if (dot == std::string::npos) continue;
        const std::string extension = upper(name.substr(dot + 1));
        if (extension.rfind("DB", 0) == 0 || extension == "FPT") sources.push_back({name, it->path().string()});
    }
    std::sort(sources.begin(), sources.end(),
              [](const ZipSource& a, const ZipSource& b) { return a.entryName < b.entryName; });
    return sources;
}

static ExportResult runExportSteps(const ExportRequest& request, const ExportHooks& hooks) {
    ExportResult result;
    result.archivePath = fileAtLocation(request.location, kExportArchiveName);
    const std::string outbox = exportFolder(request.dataFolder);

    checkpoint(hooks, "start");
    const auto lock = FileLock::tryTake(db::joinPath(outbox, kLockFile));
    if (!lock) {
        result.outcome = ExportOutcome::Busy;
        result.problem = kExportBusyMessage;
        return result;
    }
    const std::string testFile = fileAtLocation(request.location, kExportTestFileName);
    if (!destinationWritable(testFile)) {
        result.outcome = ExportOutcome::DestinationRefused;
        result.problem = "Cannot create " + testFile + ".";
        return result;
    }

    checkpoint(hooks, "repair");
    repairOutbox(outbox, result);
    checkpoint(hooks, "stage");
    const std::string staging = db::joinPath(outbox, kStagingFolder);
    stageOutbox(outbox, staging, result);
    const auto staged = stageChosenRecords(request.dataFolder, staging, request.choice, hooks, result);
    checkpoint(hooks, "staged");
    if (stagedRecords(staging) == 0) {
        // An empty archive would push the last real one aside: the
        // salesperson would carry nothing to the full edition.
        std::error_code ec;
        fs::remove_all(staging, ec);
        result.outcome = ExportOutcome::NothingNew;
        rememberExportLocation(request.dataFolder, request.rememberAs.empty() ? request.location : request.rememberAs);
        return result;
    }

    if (hooks.progress) hooks.progress("Copying Files...");
    // The new archive is written beside the one it replaces, checked, and
    // only then takes its name; the earlier one keeps a dated name.
    const std::string fresh = fileAtLocation(request.location, "VEKEXPORT.NEW");
    const auto sources = exportArchiveSources(staging);
    try {
        if (hooks.progress)
            for (const auto& s : sources) hooks.progress("Backing Up " + s.entryName);
        writeEncryptedZip(fresh, sources, kExchangePassword);
        checkpoint(hooks, "archive written");
        result.problem = verifyZip(fresh, sources, kExchangePassword);
        checkpoint(hooks, "archive checked");
        if (result.problem.empty() && fs::exists(result.archivePath) && !fs::is_regular_file(result.archivePath))
            result.problem = result.archivePath + " is not a file; the archive cannot take its place.";
        if (result.problem.empty() && fs::exists(result.archivePath)) {
            result.earlierArchive = keptArchiveName(request.location, writtenAt(result.archivePath));
            fs::rename(result.archivePath, result.earlierArchive);
            checkpoint(hooks, "earlier archive kept");
        }
        if (result.problem.empty()) fs::rename(fresh, result.archivePath);
    } catch (const db::Error& e) {
        result.problem = e.what();
    } catch (const fs::filesystem_error& e) {
        result.problem = e.what();
    }

    if (!result.problem.empty()) {
        // Nothing was marked: the records stay chosen, the outbox as it was.
        std::error_code ec;
        fs::remove(fresh, ec);
        fs::remove_all(staging, ec);
        result.outcome = ExportOutcome::ArchiveFailed;
        rememberExportLocation(request.dataFolder, request.rememberAs.empty() ? request.location : request.rememberAs);
        return result;
    }
    checkpoint(hooks, "archive placed");

    // From here the archive holds every record of the outbox: should the
    // run die before the outbox is empty, the next one empties it.
    syncFolder(std::filesystem::path(result.archivePath).parent_path().string());
    writeFileDurably(db::joinPath(outbox, kSentMarker), result.archivePath + '\n');
    checkpoint(hooks, "marker written");
    markExported(request.dataFolder, staged, request.today, hooks, result);
    checkpoint(hooks, "marked");
    // The outbox is emptied even when the date cannot be stored: the
    // archive holds its records, and a second archive of them would
    // carry them twice.
    std::exception_ptr dateFailure;
    try {
        setLastExportDate(request.dataFolder, request.today);
    } catch (...) {
        dateFailure = std::current_exception();
    }
    checkpoint(hooks, "dated");
    for (const TableDef* def : exportTables()) {
        recreate(outbox, *def);
        checkpoint(hooks, "emptied");
    }
    fs::remove(db::joinPath(outbox, kSentMarker));
    checkpoint(hooks, "marker removed");
    std::error_code ec;
    fs::remove_all(staging, ec);
    if (dateFailure) std::rethrow_exception(dateFailure);
    result.outcome = ExportOutcome::Finished;
    rememberExportLocation(request.dataFolder, request.rememberAs.empty() ? request.location : request.rememberAs);
    checkpoint(hooks, "done");
    return result;
}

ExportResult runExport(const ExportRequest& request, const ExportHooks& hooks) {
    JournalEntry entry{"export", fileAtLocation(request.location, kExportArchiveName), {}, {}};
    try {
        ExportResult r = runExportSteps(request, hooks);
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
        appendJournal(request.dataFolder, entry);
        return r;
    } catch (const std::exception& e) {
        entry.result = std::string("failed: ") + e.what();
        appendJournal(request.dataFolder, entry);
        throw;
    }
}

}  // namespace vv::data
