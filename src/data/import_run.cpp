#include "data/open_table.h"
#include "data/import_run.h"


#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>

#include "data/catalogue.h"
#include "data/exchange_journal.h"
#include "data/exchange_state.h"
#include "data/export_run.h"
#include "data/folder_lock.h"
#include "data/import_replace.h"
#include "data/zip_archive.h"
#include "db/error.h"
#include "db/table.h"

namespace vv::data {
namespace {

namespace fs = std::filesystem;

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
// folders of runs that died are removed when the next run starts.
class StagingFolder {
public:
    explicit StagingFolder(const std::string& dataFolder) {
        removeLeftovers(dataFolder);
        for (int n = 0;; ++n) {
            path_ = fs::path(dataFolder) / (kStagingPrefix + std::to_string(std::random_device{}() % 1000000) + "-" + std::to_string(n));
            if (fs::create_directory(path_)) break;
        }
        lock_ = FileLock::tryTake((path_ / kStagingLock).string());
    }
    ~StagingFolder() {
        lock_.reset();  // a file still open cannot go on Windows, nor its folder
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    std::string path() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    static void removeLeftovers(const std::string& dataFolder) {
        std::error_code ec;
        for (fs::directory_iterator it(dataFolder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind(kStagingPrefix, 0) != 0 || !it->is_directory()) continue;
            // A folder without its lock file yet may be another run's, just made.
            const fs::path lockFile = it->path() / kStagingLock;
            std::error_code ignored;
            if (!fs::exists(lockFile) &&
                fs::last_write_time(it->path(), ignored) > fs::file_time_type::clock::now() - std::chrono::hours(1))
                continue;
            const auto lock = FileLock::tryTake(lockFile.string());
            if (!lock) continue;  // another import is using it
            fs::remove_all(it->path(), ignored);
        }
    }

private:
    fs::path path_;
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

struct PlannedEntry {
    std::size_t index = 0;
    std::string name;
};

// Step 1: the bare names, refusing what cannot be a file of the data folder.
std::vector<PlannedEntry> planEntries(const ZipReader& reader, const ImportRequest& request) {
    std::vector<PlannedEntry> plan;
    uint64_t total = 0;
    const std::string archive = request.archivePath;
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
            throw ImportRefused("The archive " + archive + " holds an entry whose name cannot be a file: " + entry.name);
        for (const auto& p : plan)
            if (sameName(p.name, target.fileName))
                throw ImportRefused("The archive " + archive + " holds " + target.fileName + " twice (" +
                                    reader.entries()[p.index].name + " and " + entry.name + ").");
        if (fs::is_directory(fs::path(request.dataFolder) / target.fileName) ||
            std::any_of(fs::directory_iterator(request.dataFolder), fs::directory_iterator(),
                        [&](const fs::directory_entry& e) {
                            return e.is_directory() && sameName(e.path().filename().string(), target.fileName);
                        }))
            throw ImportRefused("The archive " + archive + " holds a file named " + target.fileName +
                                ", which is the name of a folder of the data folder.");
        if (entry.size > request.limits.maxEntryBytes)
            throw ImportRefused("The archive " + archive + " holds " + entry.name + " of " + megabytes(entry.size) +
                                ", more than the " + megabytes(request.limits.maxEntryBytes) + " a file may have.");
        total += entry.size;
        plan.push_back({i, target.fileName});
    }
    if (total > request.limits.maxTotalBytes)
        throw ImportRefused("The files of the archive " + archive + " come to " + megabytes(total) + ", more than " +
                            megabytes(request.limits.maxTotalBytes) + ".");
    std::error_code ec;
    const auto space = fs::space(request.dataFolder, ec);
    if (!ec && total + request.limits.keepFreeBytes > space.available)
        throw ImportRefused("The files of the archive " + archive + " need " + megabytes(total) +
                            " and the disk of the data folder has " + megabytes(space.available) + " free.");
    return plan;
}

// Reads every record (and memo) of a staged table, so a table cut short or
// with a broken memo file is found before anything is replaced.
void checkTable(const std::string& folder, const std::string& name) {
    try {
        db::OpenOptions options;
        options.readOnly = true;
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
// use, of the same kind.
void checkLayout(const std::string& folder, const std::string& name) {
    const TableDef* def = nullptr;
    try {
        def = &tableDef(name);
    } catch (const db::Error&) {
        return;  // not one of the program's tables
    }
    db::OpenOptions options;
    options.readOnly = true;
    auto t = db::Table::open(folder, name, options);
    std::string missing;
    for (const auto& f : def->fields) {
        const int at = t->fieldIndex(f.name);
        const bool fits = at >= 0 && typeLetter(t->fields()[static_cast<std::size_t>(at)].type) == typeLetter(f.type);
        if (!fits) missing += (missing.empty() ? "" : ", ") + f.name;
    }
    if (!missing.empty())
        throw ImportRefused("The table " + name + " of the archive lacks fields the program needs: " + missing + ".");
}

void encryptStaged(const std::string& folder, const std::string& name) {
    try {
        db::OpenOptions options;
        options.exclusive = true;
        auto t = db::Table::open(folder, name, options);
        t->enableEncryption(kTablePassword);
        t->encryptTable(kTablePassword);
        t->close();
    } catch (const db::Error& e) {
        throw ImportRefused("The table " + name + " of the archive cannot be encrypted: " + e.what());
    }
}

// Tables whose records are this program's own work.
const char* const kLocalWork[] = {"SALECALL", "TRACES", "SALES", "EXPCALLS", "EXPTRACE", "EXPSALES", "BKUPDATE"};

std::vector<LocalWork> localWorkReplaced(const std::string& dataFolder, const std::vector<PlannedEntry>& plan) {
    std::vector<LocalWork> found;
    for (const auto& p : plan) {
        const std::string stem = stemOf(p.name);
        if (std::none_of(std::begin(kLocalWork), std::end(kLocalWork), [&](const char* w) { return stem == w; }))
            continue;
        const std::string table = stem + ".DBF";
        auto existing = findFileIgnoringCase(dataFolder, table);
        if (!existing) continue;
        if (std::any_of(found.begin(), found.end(), [&](const LocalWork& w) { return w.table == table; })) continue;
        LocalWork w;
        w.table = table;
        try {
            db::OpenOptions options;
            options.readOnly = true;
            auto t = db::Table::open(dataFolder, table, options);
            const int modified = t->fieldIndex("MODIFIED"), exported = t->fieldIndex("EXPORTED");
            if (stem.rfind("EXP", 0) == 0) w.notExported = t->recordCount();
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
std::vector<std::unique_ptr<db::Table>> holdTables(const std::string& dataFolder,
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
        if (!findFileIgnoringCase(dataFolder, table)) continue;
        try {
            db::OpenOptions exclusive;
            exclusive.exclusive = true;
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

std::unique_ptr<FileLock> takeImportLock(const std::string& dataFolder) {
    auto lock = FileLock::tryTake((fs::path(dataFolder) / kImportLock).string());
    if (!lock)
        throw ImportRefused("An import or an undo is running on another computer. Try again when it has finished; "
                            "nothing was changed.");
    return lock;
}

// The keep folders of the last three imports stay, with the undo folders
// made since; older ones go.
void pruneKeepFolders(const std::string& dataFolder) {
    const auto folders = keepFolders(dataFolder);
    std::size_t imports = 0;
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        KeptImport kept;
        const bool known = readManifest(*it, kept);
        if (known && kept.state == "replacing") continue;
        if (imports >= kKeptImports) {
            std::error_code ec;
            fs::remove_all(*it, ec);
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
        if (isSeparator(c)) part.clear();
        else part += c;
    }
    if (part == "..") target.refused = true;
    else if (part != ".") target.fileName = part;
    return target;
}

// Under the import lock, which the caller holds.
static bool rollBackInterrupted(const std::string& dataFolder) {
    bool recovered = false;
    for (const auto& folder : keepFolders(dataFolder)) {
        KeptImport kept;
        if (!readManifest(folder, kept) || kept.state != "replacing") continue;
        rollBack(dataFolder, kept);
        recovered = true;
    }
    return recovered;
}

bool recoverInterruptedImport(const std::string& dataFolder) {
    // A replacement under way on another computer is no crash.
    const auto lock = FileLock::tryTake((fs::path(dataFolder) / kImportLock).string());
    return lock && rollBackInterrupted(dataFolder);
}

static ImportResult runImportSteps(const ImportRequest& request, const ImportHooks& hooks) {
    ImportResult result;
    {
        const auto lock = takeImportLock(request.dataFolder);
        rollBackInterrupted(request.dataFolder);
    }
    std::unique_ptr<ZipReader> reader;
    try {
        reader = std::make_unique<ZipReader>(request.archivePath, kExchangePassword);
    } catch (const db::Error& e) {
        if (e.kind() == db::ErrorKind::FileNotFound) throw;
        throw ImportRefused("The file " + request.archivePath + " cannot be read as an archive: " + e.what());
    }
    const auto plan = planEntries(*reader, request);

    StagingFolder staging(request.dataFolder);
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
            reader->extract(p.index, staging.file(p.name), [&](uint64_t bytes) {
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
        checkTable(staging.path(), t);
        checkLayout(staging.path(), t);
    }
    for (const auto& t : tables)
        if (stemOf(t) == "ACCOUNT" || stemOf(t) == "CONTACTS") encryptStaged(staging.path(), t);

    // What replaces what: the staged files, and the index left from a table
    // a new one replaces, which describes records that are gone: it goes
    // with the old files, and the rebuild the user is offered makes a true
    // one. Worked out under the import lock.
    auto replacementsNow = [&] {
        std::vector<Replacement> replacements;
        for (const auto& p : plan) replacements.push_back({p.name, staging.file(p.name)});
        for (const auto& t : tables) {
            const std::string index = t.substr(0, t.size() - 3) + "CDX";
            if (std::none_of(plan.begin(), plan.end(), [&](const PlannedEntry& p) { return sameName(p.name, index); }))
                if (auto stale = findFileIgnoringCase(request.dataFolder, index))
                    replacements.push_back({fs::path(*stale).filename().string(), {}});
        }
        return replacements;
    };

    // The data folder is read under the import lock, so that no other
    // import replaces its tables in the middle; the questions come after.
    std::vector<LocalWork> localWork;
    {
        const auto lock = takeImportLock(request.dataFolder);
        try {
            localWork = localWorkReplaced(request.dataFolder, plan);
            result.preview = previewChanges(request.dataFolder, staging.path(), tables);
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
    const auto lock = takeImportLock(request.dataFolder);
    const auto replacements = replacementsNow();
    auto held = holdTables(request.dataFolder, replacements);
    step(hooks, "tables held");
    result.keptIn = newKeepFolder(request.dataFolder);
    try {
        replaceAllOrNothing(request.dataFolder, replacements, result.keptIn, "import", hooks.checkpoint);
    } catch (...) {
        closeAll(held);
        throw;
    }
    closeAll(held);
    for (const auto& r : replacements)
        if (!r.from.empty()) result.restored.push_back(r.name);

    // Tables the archive did not bring stay as they were, but must be
    // encrypted all the same.
    for (const char* table : {"ACCOUNT.DBF", "CONTACTS.DBF"}) {
        if (std::any_of(tables.begin(), tables.end(), [&](const std::string& t) { return sameName(t, table); }))
            continue;
        try {
            if (!findFileIgnoringCase(request.dataFolder, table)) continue;
            db::OpenOptions exclusive;
            exclusive.exclusive = true;
            auto t = db::Table::open(request.dataFolder, table, exclusive);
            if (!t->isEncrypted()) {
                t->enableEncryption(kTablePassword);
                t->encryptTable(kTablePassword);
                if (hooks.progress) hooks.progress(std::string("Encrypted ") + table);
            }
            t->close();
        } catch (const db::Error& e) {
            result.notes.push_back(std::string(table) + " could not be encrypted: " + e.what());
        }
    }
    pruneKeepFolders(request.dataFolder);
    rememberImportArchive(request.dataFolder, request.rememberAs.empty() ? request.archivePath : request.rememberAs);
    return result;
}

static std::vector<std::string> undoSteps(const std::string& dataFolder, const ImportHooks& hooks) {
    const auto lock = takeImportLock(dataFolder);
    rollBackInterrupted(dataFolder);
    KeptImport last;
    bool found = false;
    const auto folders = keepFolders(dataFolder);
    for (auto it = folders.rbegin(); it != folders.rend() && !found; ++it) {
        KeptImport kept;
        if (!readManifest(*it, kept)) continue;
        if (kept.kind == "import" && kept.state == "done") {
            last = kept;
            found = true;
        } else if (kept.kind == "import" && kept.state == "undone") {
            break;  // the last import was undone already
        }
    }
    if (!found) throw ImportRefused("There is no import to undo.");

    std::vector<Replacement> back;
    std::vector<std::string> restored;
    for (const auto& f : last.files) {
        if (!f.kept.empty()) {
            const std::string from = (fs::path(last.folder) / f.kept).string();
            if (!fs::exists(from)) throw ImportRefused("The kept file " + from + " is missing; nothing was changed.");
            back.push_back({f.kept, from});
            restored.push_back(f.kept);
        } else if (!f.from.empty()) {
            back.push_back({f.name, {}});  // added by the import
        }
    }
    auto held = holdTables(dataFolder, back);
    const std::string keep = newKeepFolder(dataFolder);
    try {
        replaceAllOrNothing(dataFolder, back, keep, "undo", hooks.checkpoint);
    } catch (...) {
        closeAll(held);
        throw;
    }
    closeAll(held);
    writeState(last, "undone");
    return restored;
}

ImportResult runImport(const ImportRequest& request, const ImportHooks& hooks) {
    JournalEntry entry{request.dryRun ? "import --dry-run" : "import", request.archivePath, {}, {}};
    try {
        ImportResult r = runImportSteps(request, hooks);
        for (const auto& t : r.preview.tables)
            entry.counts += (entry.counts.empty() ? "" : ", ") + t.table + " +" + std::to_string(t.added) + " ~" +
                            std::to_string(t.changed) + " -" + std::to_string(t.removed);
        entry.result = r.cancelled ? "cancelled" : request.dryRun ? "nothing changed" : "done; old files in " + r.keptIn;
        appendJournal(request.dataFolder, entry);
        return r;
    } catch (const ImportRefused& e) {
        entry.result = std::string("refused: ") + e.what();
        appendJournal(request.dataFolder, entry);
        throw;
    } catch (const std::exception& e) {
        entry.result = std::string("failed: ") + e.what();
        appendJournal(request.dataFolder, entry);
        throw;
    }
}

std::vector<std::string> undoLastImport(const std::string& dataFolder, const ImportHooks& hooks) {
    JournalEntry entry{"undo", {}, {}, {}};
    try {
        auto back = undoSteps(dataFolder, hooks);
        entry.counts = std::to_string(back.size()) + " files put back";
        entry.result = "done";
        appendJournal(dataFolder, entry);
        return back;
    } catch (const std::exception& e) {
        entry.result = std::string(dynamic_cast<const ImportRefused*>(&e) ? "refused: " : "failed: ") + e.what();
        appendJournal(dataFolder, entry);
        throw;
    }
}

}  // namespace vv::data
