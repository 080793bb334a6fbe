#include "data/import_run.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "data/catalogue.h"
#include "data/exchange_journal.h"
#include "data/exchange_state.h"
#include "data/export_run.h"
#include "data/folder_lock.h"
#include "data/durable_file.h"
#include "data/import_replace.h"
#include "data/index_rebuild.h"
#include "data/lookup_files.h"
#include "data/open_table.h"
#include "data/zip_archive.h"
#include "db/error.h"
#include "db/file_name.h"
#include "db/table.h"
#include "db/table_rewrite.h"

namespace vv::data {
namespace {

constexpr const char* kStagingPrefix = ".import-";
constexpr const char* kStagingLock = "STAGING.LCK";
constexpr const char* kImportLock = "IMPORT.LCK";
constexpr std::size_t kKeptImports = 3;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

bool sameName(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

std::string extensionOf(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : upper(name.substr(dot + 1));
}

std::string stemOf(const std::string& name) {
    const auto dot = name.rfind('.');
    return upper(dot == std::string::npos ? name : name.substr(0, dot));
}

std::string megabytes(uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

void step(const ImportHooks& hooks, std::string_view s) {
    if (hooks.checkpoint) hooks.checkpoint(s);
}

// This run's own staging folder, marked in use by a lock inside it; the
// folders of runs that died are removed by the next run or recovery. Both
// happen under the import lock, so a folder whose lock file is missing or
// free belongs to a run that died: its lock file, never synced, may be gone
// with it.
class StagingFolder {
public:
    // The caller holds the import lock.
    StagingFolder(db::FileSystem& files, const std::string& dataFolder) : files_(files) {
        removeLeftovers(files, dataFolder);
        for (int n = 0;; ++n) {
            path_ = db::joinPath(dataFolder, kStagingPrefix + std::to_string(std::random_device{}() % 1000000) + "-" +
                                                 std::to_string(n));
            if (files.createFolder(path_)) break;
        }
        lock_ = FileLock::tryTake(db::joinPath(path_, kStagingLock), files);
    }
    ~StagingFolder() {
        lock_.reset();  // a file still open cannot go on Windows, nor its folder
        try {
            files_.removeTree(path_);
        } catch (const db::Error&) {
            // Left for the next run's removeLeftovers.
        }
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    std::string path() const { return path_; }
    std::string file(const std::string& name) const { return db::joinPath(path_, name); }

    // The caller holds the import lock.
    static void removeLeftovers(db::FileSystem& files, const std::string& dataFolder) {
        std::vector<std::string> names;
        try {
            names = files.list(dataFolder);
        } catch (const db::Error&) {
            return;
        }
        for (const auto& name : names) {
            const std::string folder = db::joinPath(dataFolder, name);
            if (name.rfind(kStagingPrefix, 0) != 0 || !files.isFolder(folder)) continue;
            auto lock = FileLock::tryTake(db::joinPath(folder, kStagingLock), files);
            if (!lock) continue;  // another import is using it
            // An open file cannot go on Windows, nor its folder; the import
            // lock keeps every other run out meanwhile.
            lock.reset();
            files.removeTree(folder);
        }
    }

private:
    db::FileSystem& files_;
    std::string path_;
    std::unique_ptr<FileLock> lock_;
};

// A name Windows keeps for a device (CON, NUL, COM1...), with any
// extension, or one with characters no file name may hold.
bool cannotBeAFileName(const std::string& name) {
    if (std::any_of(name.begin(), name.end(), [](char c) {
            return static_cast<unsigned char>(c) < 32 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
        }))
        return true;
    const std::string stem = upper(name.substr(0, name.find('.')));
    for (const char* device : {"CON", "PRN", "AUX", "NUL"})
        if (stem == device) return true;
    return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' &&
           stem[3] <= '9';
}

// A name the program or its engine gives its own files in the data folder:
// the engine's working files beside a table, the journal, the lock files,
// the manifests and markers written through a ".new" file, the staging and
// keep folders. An archive naming one could replace the program's own
// state (a planted conversion that the next open would finish, a forged
// journal, a swapped lock) without any of the import's checks.
bool isProgramFileName(const std::string& name) {
    const std::string u = upper(name);
    if (db::table_rewrite::isWorkingFileName(name) || u == upper(kJournalFileName)) return true;
    if (extensionOf(u) == "LCK" || extensionOf(u) == "NEW" || u.front() == '.') return true;
    for (const char* own : {"MANIFEST.TXT", "OUTBOX.SENT", "SHIPPED.TXT", "IMPORTS", "EXPORT", "DAMAGED"})
        if (u == own) return true;
    return false;
}

struct PlannedEntry {
    std::size_t index = 0;
    std::string name;
};

struct Plan {
    std::vector<PlannedEntry> entries;  // what is extracted
    std::vector<std::string> leftOut;   // entry names of no file the import takes
};

// Step 1: the bare names, refusing what cannot be a file of the data folder
// and leaving out what is no file of a table the import takes.
Plan planEntries(db::FileSystem& files, const ZipReader& reader, const ImportRequest& request) {
    Plan taken;
    std::vector<PlannedEntry>& plan = taken.entries;
    uint64_t total = 0;
    const std::string archive = request.archivePath;
    std::vector<PlannedEntry> indexes;  // never extracted
    std::vector<std::string> folders;
    for (const auto& name : files.list(request.dataFolder))
        if (files.isFolder(db::joinPath(request.dataFolder, name))) folders.push_back(name);
    for (std::size_t i = 0; i < reader.entries().size(); ++i) {
        const auto& entry = reader.entries()[i];
        if (entry.isLink)
            throw ImportRefused("The archive " + archive + " holds a link instead of a file: " + entry.name);
        if (entry.isSpecial)
            throw ImportRefused("The archive " + archive + " holds a device instead of a file: " + entry.name);
        if (entry.name.empty()) throw ImportRefused("The archive " + archive + " holds an entry without a name.");
        const EntryTarget target = entryTarget(entry.name);
        if (target.refused) throw ImportRefused("The archive " + archive + " holds an entry named " + entry.name);
        if (entry.isFolder) continue;
        if (target.fileName.empty())
            throw ImportRefused("The archive " + archive + " holds an entry without a file name: " + entry.name);
        if (cannotBeAFileName(target.fileName))
            throw ImportRefused("The archive " + archive +
                                " holds an entry whose name cannot be a file: " + entry.name);
        if (isProgramFileName(target.fileName))
            throw ImportRefused("The archive " + archive + " holds " + entry.name +
                                ", a name the program keeps for its own files; nothing was changed.");
        if (std::any_of(folders.begin(), folders.end(),
                        [&](const std::string& folder) { return sameName(folder, target.fileName); }))
            throw ImportRefused("The archive " + archive + " holds a file named " + target.fileName +
                                ", which is the name of a folder of the data folder.");
        const ArchiveFileUse use = archiveFileUse(target.fileName);
        if (use == ArchiveFileUse::Index) {
            indexes.push_back({i, target.fileName});
            continue;
        }
        if (use == ArchiveFileUse::LeftOut) {
            taken.leftOut.push_back(entry.name);
            continue;
        }
        for (const auto& p : plan)
            if (sameName(p.name, target.fileName))
                throw ImportRefused("The archive " + archive + " holds " + target.fileName + " twice (" +
                                    reader.entries()[p.index].name + " and " + entry.name + ").");
        if (entry.size > request.limits.maxEntryBytes)
            throw ImportRefused("The archive " + archive + " holds " + entry.name + " of " + megabytes(entry.size) +
                                ", more than the " + megabytes(request.limits.maxEntryBytes) + " a file may have.");
        total += entry.size;
        plan.push_back({i, target.fileName});
    }
    // A memo file without its table would go beside records it does not
    // belong to; an index is built anew for each table that comes, and one
    // without its table is no more use.
    std::vector<std::string> tables;
    for (const auto& p : plan)
        if (archiveFileUse(p.name) == ArchiveFileUse::Table) tables.push_back(stemOf(p.name));
    std::erase_if(plan, [&](const PlannedEntry& p) {
        if (archiveFileUse(p.name) != ArchiveFileUse::Memo) return false;
        if (std::find(tables.begin(), tables.end(), stemOf(p.name)) != tables.end()) return false;
        taken.leftOut.push_back(reader.entries()[p.index].name);
        total -= reader.entries()[p.index].size;
        return true;
    });
    for (const auto& index : indexes)
        if (std::find(tables.begin(), tables.end(), stemOf(index.name)) == tables.end())
            taken.leftOut.push_back(reader.entries()[index.index].name);
    if (plan.empty())
        throw ImportRefused("The archive " + archive +
                            " holds no lookup file of the full edition; nothing was changed." +
                            (taken.leftOut.empty() ? std::string() : " " + leftOutMessage(taken.leftOut)));
    if (total > request.limits.maxTotalBytes)
        throw ImportRefused("The files of the archive " + archive + " come to " + megabytes(total) + ", more than " +
                            megabytes(request.limits.maxTotalBytes) + ".");
    const auto space = files.freeSpace(request.dataFolder);
    if (space && total + request.limits.keepFreeBytes > *space)
        throw ImportRefused("The files of the archive " + archive + " need " + megabytes(total) +
                            " and the disk of the data folder has " + megabytes(*space) + " free.");
    return taken;
}

// Reads every record (and memo) of a staged table, so a table cut short or
// with a broken memo file is found before anything is replaced.
void checkTable(db::FileSystem& files, const std::string& folder, const std::string& name) {
    try {
        db::OpenOptions options;
        options.readOnly = true;
        options.fileSystem = &files;
        auto t = openTable(folder, name, options);
        const int fields = static_cast<int>(t->fields().size());
        for (t->first(); !t->eof(); t->next())
            for (int i = 0; i < fields; ++i)
                if (t->fields()[static_cast<std::size_t>(i)].isMemoLike()) (void)t->getText(i);
        t->close();
    } catch (const db::Error& e) {
        throw ImportRefused("The table " + name + " of the archive cannot be read: " + e.what());
    }
}

char typeLetter(db::FieldType type) {
    switch (type) {
        case db::FieldType::Character: return 'C';
        case db::FieldType::Date: return 'D';
        case db::FieldType::Logical: return 'L';
        case db::FieldType::Memo: return 'M';
        default: return 'N';
    }
}

// A catalogue table must have every field the program's tags and windows
// use, of the same kind, and text and number fields of the catalogue's
// width: the windows, reports and export copy values at those widths, and
// a wider field would be cut without a word.
void checkLayout(db::FileSystem& files, const std::string& folder, const std::string& name) {
    const TableDef* def = nullptr;
    try {
        def = &tableDef(name);
    } catch (const db::Error&) {
        return;  // not one of the program's tables
    }
    db::OpenOptions options;
    options.readOnly = true;
    options.fileSystem = &files;
    auto t = db::Table::open(folder, name, options);
    std::string missing, widths;
    for (const auto& f : def->fields) {
        const int at = t->fieldIndex(f.name);
        const bool fits = at >= 0 && typeLetter(t->fields()[static_cast<std::size_t>(at)].type) == typeLetter(f.type);
        if (!fits) {
            missing += (missing.empty() ? "" : ", ") + f.name;
            continue;
        }
        const db::FieldDef& got = t->fields()[static_cast<std::size_t>(at)];
        const char kind = typeLetter(f.type);
        if ((kind == 'C' || kind == 'N') && (got.width != f.width || (kind == 'N' && got.decimals != f.decimals)))
            widths += (widths.empty() ? "" : ", ") + f.name + " is " + std::to_string(got.width) +
                      (kind == 'N' && got.decimals ? "." + std::to_string(got.decimals) : "") + " wide instead of " +
                      std::to_string(f.width) + (kind == 'N' && f.decimals ? "." + std::to_string(f.decimals) : "");
    }
    if (!missing.empty())
        throw ImportRefused("The table " + name + " of the archive lacks fields the program needs: " + missing + ".");
    if (!widths.empty())
        throw ImportRefused("The table " + name +
                            " of the archive has fields of other widths than the program's: " + widths + ".");
}

void encryptStaged(db::FileSystem& files, const std::string& folder, const std::string& name) {
    try {
        db::OpenOptions options;
        options.exclusive = true;
        options.fileSystem = &files;
        auto t = db::Table::open(folder, name, options);
        t->enableEncryption(kTablePassword);
        t->encryptTable(kTablePassword);
        t->close();
    } catch (const db::Error& e) {
        throw ImportRefused("The table " + name + " of the archive cannot be encrypted: " + e.what());
    }
}

// The index of a staged table, built from the catalogue's tags: one that
// came in the archive is never used, as it may be damaged (pages that
// loop) or describe other records.
void indexStaged(db::FileSystem& files, const std::string& folder, const std::string& name) {
    const TableDef& def = tableDef(name);
    if (def.tags.empty()) return;
    try {
        db::OpenOptions options;
        options.exclusive = true;
        options.fileSystem = &files;
        auto t = openTable(folder, name, options);
        t->rebuildIndex(tagDefinitions(def));
        t->close();
    } catch (const db::Error& e) {
        throw ImportRefused("The table " + name + " of the archive cannot be indexed: " + e.what());
    }
}

std::vector<LocalWork> localWorkReplaced(db::FileSystem& files, const std::string& dataFolder,
                                         const std::vector<PlannedEntry>& plan) {
    std::vector<LocalWork> found;
    for (const auto& p : plan) {
        if (!holdsLocalWork(p.name)) continue;
        const std::string stem = stemOf(p.name);
        const std::string table = stem + ".DBF";
        auto existing = findFileIgnoringCase(dataFolder, table, files);
        if (!existing) continue;
        if (std::any_of(found.begin(), found.end(), [&](const LocalWork& w) { return w.table == table; })) continue;
        LocalWork w;
        w.table = table;
        try {
            db::OpenOptions options;
            options.readOnly = true;
            options.fileSystem = &files;
            auto t = db::Table::open(dataFolder, table, options);
            const int modified = t->fieldIndex("MODIFIED"), exported = t->fieldIndex("EXPORTED");
            if (stem.rfind("EXP", 0) == 0)
                w.notExported = t->recordCount();
            else if (modified >= 0 && exported >= 0)
                for (t->first(); !t->eof(); t->next())
                    if (chosenForExport(t->getDate(modified), t->getDate(exported), ExportChoice::New)) ++w.notExported;
        } catch (const db::Error&) {
            // A table that does not open holds nothing we can count.
        }
        found.push_back(w);
    }
    return found;
}

// Opens exclusively every table of the data folder the replacement touches.
std::vector<std::unique_ptr<db::Table>> holdTables(db::FileSystem& files, const std::string& dataFolder,
                                                   const std::vector<Replacement>& replacements) {
    std::vector<std::string> tables;
    for (const auto& r : replacements) {
        const std::string table = stemOf(r.name) + ".DBF";
        const std::string ext = extensionOf(r.name);
        if (ext != "DBF" && ext != "FPT" && ext != "CDX") continue;
        if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
    }
    std::vector<std::unique_ptr<db::Table>> held;
    for (const auto& table : tables) {
        if (!findFileIgnoringCase(dataFolder, table, files)) continue;
        try {
            db::OpenOptions exclusive;
            exclusive.exclusive = true;
            exclusive.fileSystem = &files;
            held.push_back(db::Table::open(dataFolder, table, exclusive));
        } catch (const db::Error& e) {
            if (e.kind() == db::ErrorKind::ExclusiveConflict || e.kind() == db::ErrorKind::LockConflict)
                throw ImportRefused("The table " + table +
                                    " is in use by another user or window. Close it everywhere and try again; "
                                    "nothing was changed.");
            // A damaged table is what the import replaces: nobody can be using it.
        }
    }
    return held;
}

std::unique_ptr<FileLock> takeImportLock(db::FileSystem& files, const std::string& dataFolder) {
    auto lock = FileLock::tryTake(db::joinPath(dataFolder, kImportLock), files);
    if (!lock)
        throw ImportRefused(
            "An import or an undo is running on another computer. Try again when it has finished; "
            "nothing was changed.");
    return lock;
}

// The keep folders of the last three imports stay, with the undo folders
// made since; older ones go.
void pruneKeepFolders(db::FileSystem& files, const std::string& dataFolder) {
    const auto folders = keepFolders(files, dataFolder);
    std::size_t imports = 0;
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        KeptImport kept;
        const bool known = readManifest(files, *it, kept);
        if (known && kept.state == "replacing") continue;
        if (imports >= kKeptImports) {
            files.removeTree(*it);
            continue;
        }
        if (known && kept.kind == "import") ++imports;
    }
}

void closeAll(std::vector<std::unique_ptr<db::Table>>& held) {
    for (auto& t : held) {
        try {
            t->close();
        } catch (const db::Error&) {
            // Only reading was done through them.
        }
    }
    held.clear();
}

}  // namespace

EntryTarget entryTarget(std::string_view entryName) {
    EntryTarget target;
    // A drive letter and the folders before the bare name are dropped.
    if (entryName.size() >= 2 && entryName[1] == ':' &&
        ((entryName[0] >= 'A' && entryName[0] <= 'Z') || (entryName[0] >= 'a' && entryName[0] <= 'z')))
        entryName.remove_prefix(2);
    std::string part;
    for (const char c : entryName) {
        if (isSeparator(c))
            part.clear();
        else
            part += c;
    }
    if (part == "..")
        target.refused = true;
    else if (part != ".")
        target.fileName = part;
    return target;
}

// The import an undo put back: the keep folder its files came from.
static std::string importUndoneBy(const KeptImport& undo) {
    for (const auto& f : undo.files)
        if (!f.from.empty()) return folderOf(f.from);
    return {};
}

// Under the import lock, which the caller holds. A replacement cut short
// is rolled back; an undo that finished its replacement but stopped before
// marking its import undone is rolled forward.
static bool rollBackInterrupted(db::FileSystem& files, const std::string& dataFolder) {
    bool recovered = false;
    for (const auto& folder : keepFolders(files, dataFolder)) {
        KeptImport kept;
        if (!readManifest(files, folder, kept)) continue;
        if (kept.state == "replacing") {
            rollBack(files, dataFolder, kept);
            recovered = true;
        } else if (kept.kind == "undo" && kept.state == "done") {
            KeptImport undone;
            if (readManifest(files, importUndoneBy(kept), undone) && undone.kind == "import" &&
                undone.state == "done") {
                writeState(files, undone, "undone");
                recovered = true;
            }
        }
    }
    return recovered;
}

bool importUnderWay(const std::string& dataFolder, db::FileSystem& files) {
    try {
        return !FileLock::tryTake(db::joinPath(dataFolder, kImportLock), files);
    } catch (const db::Error&) {
        return false;  // a folder the user may only read has no import running from here
    }
}

bool recoverInterruptedImport(const std::string& dataFolder, db::FileSystem& files) {
    // A replacement under way on another computer is no crash; a folder the
    // user may only read cannot be put right from here.
    std::unique_ptr<FileLock> lock;
    try {
        lock = FileLock::tryTake(db::joinPath(dataFolder, kImportLock), files);
    } catch (const db::Error&) {
        return false;
    }
    if (!lock) return false;
    const bool recovered = rollBackInterrupted(files, dataFolder);
    StagingFolder::removeLeftovers(files, dataFolder);
    return recovered;
}

static ImportResult runImportSteps(const ImportRequest& request, const ImportHooks& hooks) {
    db::FileSystem& files = request.fileSystem ? *request.fileSystem : db::FileSystem::local();
    ImportResult result;
    {
        const auto lock = takeImportLock(files, request.dataFolder);
        rollBackInterrupted(files, request.dataFolder);
    }
    std::unique_ptr<ZipReader> reader;
    try {
        reader = std::make_unique<ZipReader>(request.archivePath, kExchangePassword);
    } catch (const db::Error& e) {
        if (e.kind() == db::ErrorKind::FileNotFound) throw;
        throw ImportRefused("The file " + request.archivePath + " cannot be read as an archive: " + e.what());
    }
    const Plan planned = planEntries(files, *reader, request);
    const std::vector<PlannedEntry>& plan = planned.entries;

    std::optional<StagingFolder> staged;
    {
        const auto lock = takeImportLock(files, request.dataFolder);
        staged.emplace(files, request.dataFolder);
    }
    const StagingFolder& staging = *staged;
    uint64_t total = 0, done = 0;
    for (const auto& p : plan) total += reader->entries()[p.index].size;
    int lastPercent = -1;
    auto report = [&](uint64_t bytes) {
        if (!hooks.percent) return;
        const int percent = total == 0 ? 100 : static_cast<int>((std::min(bytes, total) * 100) / total);
        if (percent != lastPercent) hooks.percent(lastPercent = percent);
    };
    report(0);
    for (const auto& p : plan) {
        const auto& entry = reader->entries()[p.index];
        if (hooks.fileStarting) hooks.fileStarting(entry.name);
        try {
            reader->extract(p.index, staging.file(p.name), files, [&](uint64_t bytes) {
                // The declared size is what the limits were held against.
                if (bytes > entry.size || bytes > request.limits.maxEntryBytes)
                    throw ImportRefused("The archive " + request.archivePath + " holds " + entry.name +
                                        ", which grows past the size it declares.");
                report(done + bytes);
            });
        } catch (const ImportRefused&) {
            throw;
        } catch (const db::Error& e) {
            if (e.kind() == db::ErrorKind::WrongPassword)
                throw ImportRefused("The archive's password was not accepted: " + request.archivePath +
                                    " was not made by the full edition for this program. Nothing was changed.");
            throw;
        }
        done += entry.size;
        report(done);
    }

    // Step 3: every check on the staged copies.
    std::vector<std::string> tables;
    for (const auto& p : plan)
        if (extensionOf(p.name) == "DBF") tables.push_back(p.name);
    for (const auto& t : tables) {
        checkTable(files, staging.path(), t);
        checkLayout(files, staging.path(), t);
    }
    for (const auto& t : tables)
        if (stemOf(t) == "ACCOUNT" || stemOf(t) == "CONTACTS") encryptStaged(files, staging.path(), t);
    for (const auto& t : tables) indexStaged(files, staging.path(), t);

    // What replaces what: the staged files with the index built for each
    // table, and the index of a table without tags that a new one
    // replaces, which describes records that are gone: it goes with the
    // old files. Worked out under the import lock.
    auto replacementsNow = [&] {
        std::vector<Replacement> replacements;
        for (const auto& p : plan) replacements.push_back({p.name, staging.file(p.name)});
        for (const auto& t : tables) {
            const std::string index = t.substr(0, t.size() - 3) + "CDX";
            if (auto built = findFileIgnoringCase(staging.path(), index, files))
                replacements.push_back({db::fileNameOf(*built), *built});
            else if (auto stale = findFileIgnoringCase(request.dataFolder, index, files))
                replacements.push_back({db::fileNameOf(*stale), {}});
        }
        return replacements;
    };

    // The data folder is read under the import lock, so that no other
    // import replaces its tables in the middle; the questions come after.
    std::vector<LocalWork> localWork;
    {
        const auto lock = takeImportLock(files, request.dataFolder);
        try {
            localWork = localWorkReplaced(files, request.dataFolder, plan);
            result.preview = previewChanges(request.dataFolder, staging.path(), tables);
            result.preview.leftOut = planned.leftOut;
            for (const auto& r : replacementsNow())
                if (extensionOf(r.name) != "DBF") result.preview.otherFiles.push_back(r.name);
        } catch (const db::Error& e) {
            if (e.kind() != db::ErrorKind::ExclusiveConflict && e.kind() != db::ErrorKind::LockConflict) throw;
            throw ImportRefused(std::string(e.what()) +
                                ": a table is in use by another user or window. Close it everywhere and try again; "
                                "nothing was changed.");
        }
    }
    result.localWork = localWork;
    if (!request.dryRun && !localWork.empty() && !(hooks.replaceLocalWork && hooks.replaceLocalWork(localWork))) {
        result.cancelled = true;
        return result;
    }
    if (request.dryRun) return result;
    if (hooks.confirm && !hooks.confirm(result.preview)) {
        result.cancelled = true;
        return result;
    }

    // Step 4.
    const auto lock = takeImportLock(files, request.dataFolder);
    const auto replacements = replacementsNow();
    auto held = holdTables(files, request.dataFolder, replacements);
    // Tables the archive does not bring stay as they are, but must be
    // encrypted all the same: held now, so that one in use stops the import
    // before anything changes rather than stay in clear after it.
    std::vector<std::unique_ptr<db::Table>> toEncrypt;
    for (const char* table : {"ACCOUNT.DBF", "CONTACTS.DBF"}) {
        if (std::any_of(tables.begin(), tables.end(), [&](const std::string& t) { return sameName(t, table); }))
            continue;
        if (!findFileIgnoringCase(request.dataFolder, table, files)) continue;
        try {
            db::OpenOptions exclusive;
            exclusive.exclusive = true;
            exclusive.fileSystem = &files;
            auto t = db::Table::open(request.dataFolder, table, exclusive);
            if (!t->isEncrypted()) toEncrypt.push_back(std::move(t));
        } catch (const db::Error& e) {
            closeAll(held);
            if (e.kind() == db::ErrorKind::ExclusiveConflict || e.kind() == db::ErrorKind::LockConflict)
                throw ImportRefused(std::string("The table ") + table +
                                    " is in use by another user or window and must be encrypted after the import. "
                                    "Close it everywhere and try again; nothing was changed.");
            throw;
        }
    }
    step(hooks, "tables held");
    result.keptIn = newKeepFolder(files, request.dataFolder);
    try {
        replaceAllOrNothing(files, request.dataFolder, replacements, result.keptIn, "import", hooks.checkpoint);
    } catch (...) {
        closeAll(held);
        closeAll(toEncrypt);
        throw;
    }
    closeAll(held);
    for (const auto& r : replacements)
        if (!r.from.empty()) result.restored.push_back(r.name);
    for (auto& t : toEncrypt) {
        const std::string table = t->name();
        try {
            t->enableEncryption(kTablePassword);
            t->encryptTable(kTablePassword);
            t->close();
            if (hooks.progress) hooks.progress("Encrypted " + table);
        } catch (const db::Error& e) {
            // The conversion is all-or-nothing: the table stays whole, in clear.
            result.notes.push_back(table + " could not be encrypted: " + e.what());
        }
    }
    toEncrypt.clear();
    pruneKeepFolders(files, request.dataFolder);
    rememberImportArchive(request.dataFolder, request.rememberAs.empty() ? request.archivePath : request.rememberAs,
                          files);
    return result;
}

// The import an undo would put back, or why there is none.
static std::optional<std::string> importToUndo(db::FileSystem& files, const std::string& dataFolder, KeptImport& last) {
    const auto folders = keepFolders(files, dataFolder);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        KeptImport kept;
        if (!readManifest(files, *it, kept)) continue;
        if (kept.kind == "import" && kept.state == "done") {
            last = kept;
            return std::nullopt;
        } else if (kept.kind == "import" && kept.state == "undone") {
            break;  // the last import was undone already
        } else if (kept.kind == "import" && kept.state == "rolled back") {
            // The last import stopped half way and was put back: the folder
            // is as it was before it, and the import before it stays.
            return "The last import did not finish and was rolled back: the tables are as they were "
                   "before it. There is no import to undo.";
        }
    }
    return "There is no import to undo.";
}

static std::vector<std::string> undoSteps(db::FileSystem& files, const std::string& dataFolder,
                                          const ImportHooks& hooks) {
    const auto lock = takeImportLock(files, dataFolder);
    rollBackInterrupted(files, dataFolder);
    KeptImport last;
    if (const auto none = importToUndo(files, dataFolder, last)) throw ImportRefused(*none);

    std::vector<Replacement> back;
    std::vector<std::string> restored;
    for (const auto& f : last.files) {
        if (!f.kept.empty()) {
            const std::string from = db::joinPath(last.folder, f.kept);
            if (!files.exists(from)) throw ImportRefused("The kept file " + from + " is missing; nothing was changed.");
            back.push_back({f.kept, from});
            restored.push_back(f.kept);
        } else if (!f.from.empty()) {
            back.push_back({f.name, {}});  // added by the import
        }
    }
    auto held = holdTables(files, dataFolder, back);
    const std::string keep = newKeepFolder(files, dataFolder);
    try {
        replaceAllOrNothing(files, dataFolder, back, keep, "undo", hooks.checkpoint);
    } catch (...) {
        closeAll(held);
        throw;
    }
    closeAll(held);
    writeState(files, last, "undone");
    return restored;
}

ImportResult runImport(const ImportRequest& request, const ImportHooks& hooks) {
    db::FileSystem& files = request.fileSystem ? *request.fileSystem : db::FileSystem::local();
    JournalEntry entry{request.dryRun ? "import --dry-run" : "import", request.archivePath, {}, {}};
    try {
        ImportResult r = runImportSteps(request, hooks);
        for (const auto& t : r.preview.tables)
            entry.counts += (entry.counts.empty() ? "" : ", ") + t.table + " +" + std::to_string(t.added) + " ~" +
                            std::to_string(t.changed) + " -" + std::to_string(t.removed);
        if (!r.preview.leftOut.empty())
            entry.counts += (entry.counts.empty() ? "" : ", ") + std::to_string(r.preview.leftOut.size()) + " left out";
        entry.result = r.cancelled      ? "cancelled"
                       : request.dryRun ? "nothing changed"
                                        : "done; old files in " + r.keptIn;
        appendJournal(request.dataFolder, entry, files);
        return r;
    } catch (const ImportRefused& e) {
        entry.result = std::string("refused: ") + e.what();
        appendJournal(request.dataFolder, entry, files);
        throw;
    } catch (const std::exception& e) {
        entry.result = std::string("failed: ") + e.what();
        appendJournal(request.dataFolder, entry, files);
        throw;
    }
}

std::optional<std::string> nothingToUndo(const std::string& dataFolder, db::FileSystem& files) {
    KeptImport last;
    return importToUndo(files, dataFolder, last);
}

std::vector<std::string> undoLastImport(const std::string& dataFolder, const ImportHooks& hooks,
                                        db::FileSystem& files) {
    JournalEntry entry{"undo", {}, {}, {}};
    try {
        auto back = undoSteps(files, dataFolder, hooks);
        entry.counts = std::to_string(back.size()) + " files put back";
        entry.result = "done";
        appendJournal(dataFolder, entry, files);
        return back;
    } catch (const std::exception& e) {
        entry.result = std::string(dynamic_cast<const ImportRefused*>(&e) ? "refused: " : "failed: ") + e.what();
        appendJournal(dataFolder, entry, files);
        throw;
    }
}

}  // namespace vv::data
