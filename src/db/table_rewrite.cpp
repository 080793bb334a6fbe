/*
 * Replaces a table's files all at once through staged copies named target plus ".vvnew" and a
 * commit marker named after the DBF plus ".vvcommit". commit writes and syncs the marker, renames
 * each staged file over its target, then removes the marker. recover rolls forward when the marker
 * exists and rolls back when it does not. recoverFolder scans a folder for every kind of working
 * file, groups them by table, and runs recover only for tables it can lock exclusively; it deletes
 * scratch files and the leftovers of vanished tables.
 */
#include "db/table_rewrite.h"

#include <map>

#include "db/error.h"
#include "db/file_name.h"
#include "db/lock_layout.h"

namespace vv::db::table_rewrite {

std::string stagedPath(const std::string& target) { return target + ".vvnew"; }
std::string markerPath(const std::string& dbfPath) { return dbfPath + ".vvcommit"; }

void commit(FileSystem& fs, const std::string& folder, const std::string& dbfPath,
            const std::vector<Replacement>& files) {
    {
        // The marker must exist before the first rename, because its presence alone makes recover
        // finish the renames instead of deleting the staged files; its text is never read back.
        auto marker = fs.open(markerPath(dbfPath), OpenMode::CreateTruncate);
        const char text[] = "vvcommit\n";
        marker->writeAt(0, text, sizeof text - 1);
        marker->sync();
    }
    // Syncing the folder makes the marker's entry durable before any rename. Without it, a crash
    // could keep some renames but lose the marker, and recover would then delete the remaining
    // staged files, leaving a mix of old and new.
    fs.syncFolder(folder);
    // The DBF goes last: until it is replaced, a reader finds the old table whole.
    for (const auto& f : files) fs.rename(f.staged, f.target);
    fs.syncFolder(folder);
    // The marker is removed only after the renames have been made durable.
    fs.remove(markerPath(dbfPath));
    fs.syncFolder(folder);
}

bool pending(FileSystem& fs, const std::string& dbfPath, const std::vector<std::string>& companions) {
    // A staged DBF with no marker still counts, so that a later recover can delete it.
    if (fs.exists(markerPath(dbfPath)) || fs.exists(stagedPath(dbfPath))) return true;
    for (const auto& c : companions)
        if (fs.exists(stagedPath(c))) return true;
    return false;
}

bool recover(FileSystem& fs, const std::string& folder, const std::string& dbfPath,
             const std::vector<std::string>& companions) {
    if (!pending(fs, dbfPath, companions)) return false;
    std::vector<std::string> targets = companions;
    targets.push_back(dbfPath);  // last, as in commit
    // Rolling forward renames only the staged files that are still present; the ones commit
    // already renamed before a crash are gone, so running recover again changes nothing.
    if (fs.exists(markerPath(dbfPath))) {
        for (const auto& t : targets)
            if (fs.exists(stagedPath(t))) fs.rename(stagedPath(t), t);
        fs.syncFolder(folder);
        fs.remove(markerPath(dbfPath));
    } else {
        // With no marker, commit never reached the renames and the old files are whole, so the
        // staged copies are dropped.
        for (const auto& t : targets) fs.remove(stagedPath(t));
    }
    fs.syncFolder(folder);
    return true;
}

namespace {

bool endsWithIgnoringCase(const std::string& s, std::string_view suffix) {
    // For example, "T.DBF.VVNEW" matches ".vvnew".
    return s.size() >= suffix.size() && upperAscii(s.substr(s.size() - suffix.size())) == upperAscii(suffix);
}

std::vector<std::string> companionsOf(FileSystem& fs, const std::string& folder, const std::string& dbfName) {
    std::vector<std::string> out;
    for (const char* ext : {".FPT", ".DBT", ".CDX"})
        if (auto p = fs.findIgnoringCase(folder, replaceExtension(dbfName, ext))) out.push_back(*p);
    return out;
}

constexpr std::string_view kWorkingSuffixes[] = {".vvnew", ".vvcommit", ".vvbuild", ".vvfix"};

}  // namespace

bool isWorkingFileName(const std::string& name) {
    for (const std::string_view suffix : kWorkingSuffixes)
        if (endsWithIgnoringCase(name, suffix)) return true;
    return false;
}

int recoverFolder(FileSystem& fs, const std::string& folder) {
    struct Leftovers {
        std::vector<std::string> staged;   // of a conversion (.vvnew, .vvcommit)
        std::vector<std::string> scratch;  // of an index build or repair (.vvbuild, .vvfix)
    };
    std::map<std::string, Leftovers> tables;  // by upper-case base name
    for (const std::string& name : fs.list(folder)) {
        for (const std::string_view suffix : kWorkingSuffixes) {
            if (!endsWithIgnoringCase(name, suffix)) continue;
            // The working suffix is stripped, then the extension is dropped and the rest
            // upper-cased, so "Calls.dbf.vvnew" and "calls.FPT.vvnew" fall under one key and are
            // handled together.
            Leftovers& found = tables[upperAscii(replaceExtension(name.substr(0, name.size() - suffix.size()), ""))];
            (suffix == ".vvnew" || suffix == ".vvcommit" ? found.staged : found.scratch).push_back(name);
        }
    }
    int repaired = 0;
    for (const auto& [base, found] : tables) {
        const auto dbf = fs.findIgnoringCase(folder, base + ".DBF");
        if (!dbf) {
            // Nothing to finish: leftovers of a table that is gone.
            for (const auto* names : {&found.staged, &found.scratch})
                for (const std::string& name : *names) fs.remove(joinPath(folder, name));
            continue;
        }
        // A conversion or build may be running right now: only a table nobody has open is touched.
        auto probe = fs.open(*dbf, OpenMode::ReadWrite);
        // The probe keeps this lock until it is destroyed at the end of the iteration, so recovery
        // runs while no one else can open the table. A table held by anyone is skipped and not
        // counted.
        if (!probe->tryLock(lock_layout::kTableOpen, 1, LockType::Exclusive)) continue;
        const std::string dbfName = fileNameOf(*dbf);
        // Scratch files are deleted even when there is nothing staged, but only under the same
        // lock.
        if (!found.staged.empty() && recover(fs, folder, *dbf, companionsOf(fs, folder, dbfName))) ++repaired;
        for (const std::string& name : found.scratch) fs.remove(joinPath(folder, name));
    }
    return repaired;
}

}  // namespace vv::db::table_rewrite
