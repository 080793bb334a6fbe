/*
 * Replaces files of the data folder so that either every replacement happens or every old file
 * comes back. replaceAllOrNothing first writes a manifest in the keep folder with state
 * "replacing", listing each file's name, source and kept name. It then moves each old file into
 * the keep folder and its new file into place, syncs both folders and marks the manifest "done".
 * On failure, rollBack walks the manifest backwards and marks it "rolled back". readManifest lets
 * a later recovery find a keep folder still marked "replacing" and roll it back the same way.
 */
#include "data/import_replace.h"

#include <algorithm>
#include <ctime>
#include <sstream>

#include "data/durable_file.h"
#include "data/exchange_state.h"
#include "db/date.h"
#include "db/error.h"
#include "db/file_name.h"

namespace vv::data {
namespace {

constexpr const char* kManifest = "MANIFEST.TXT";

void writeManifest(db::FileSystem& files, const KeptImport& kept) {
    // One tab-separated line per item: KIND, STATE, then FILE with name, source and kept name, any
    // of which may be empty.
    std::string text = "KIND\t" + kept.kind + "\nSTATE\t" + kept.state + '\n';
    for (const auto& f : kept.files) text += "FILE\t" + f.name + '\t' + f.from + '\t' + f.kept + '\n';
    writeFileDurably(db::joinPath(kept.folder, kManifest), text, files);
}

std::string readText(db::FileSystem& files, const std::string& path) {
    auto file = files.open(path, db::OpenMode::ReadOnly);
    std::string text(file->size(), '\0');
    // The file may yield fewer bytes than its size reported, so the text is cut to what was read.
    text.resize(file->readAt(0, text.data(), text.size()));
    return text;
}

}  // namespace

bool readManifest(db::FileSystem& files, const std::string& keepFolder, KeptImport& out) {
    std::string text;
    try {
        text = readText(files, db::joinPath(keepFolder, kManifest));
    } catch (const db::Error&) {
        // A missing or unreadable manifest is reported as false, and callers skip that folder.
        return false;
    }
    out = {};
    out.folder = keepFolder;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> parts;
        std::stringstream s(line);
        for (std::string part; std::getline(s, part, '\t');) parts.push_back(part);
        // getline drops a trailing empty field: "FILE\tA.DBF\tX\t" splits into three parts, and
        // this adds the empty kept name as a fourth.
        if (line.back() == '\t') parts.emplace_back();
        if (parts.size() == 2 && parts[0] == "KIND")
            out.kind = parts[1];
        else if (parts.size() == 2 && parts[0] == "STATE")
            out.state = parts[1];
        else if (parts.size() == 4 && parts[0] == "FILE")
            out.files.push_back({parts[1], parts[2], parts[3]});
    }
    // A manifest without a STATE line counts as unknown.
    return !out.state.empty();
}

void writeState(db::FileSystem& files, const KeptImport& kept, const std::string& state) {
    // Works on a copy, so the caller's struct keeps its old state.
    KeptImport k = kept;
    k.state = state;
    writeManifest(files, k);
}

std::vector<std::string> keepFolders(db::FileSystem& files, const std::string& dataFolder) {
    std::vector<std::string> folders;
    const std::string imports = db::joinPath(dataFolder, kImportsFolder);
    std::vector<std::string> names;
    try {
        names = files.list(imports);
    } catch (const db::Error&) {
        // Without an Imports folder there are no keep folders.
        return folders;
    }
    for (const auto& name : names)
        if (files.isFolder(db::joinPath(imports, name))) folders.push_back(db::joinPath(imports, name));
    // Named by time, with -2, -3 for the same second: sorts as made, but
    // for "-10" after "-9", which a second never sees.
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::string newKeepFolder(db::FileSystem& files, const std::string& dataFolder) {
    const std::time_t now = std::time(nullptr);
    const std::tm local = db::localTimeOf(now);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    const std::string base = db::joinPath(dataFolder, kImportsFolder);
    files.createFolders(base);
    std::string path = db::joinPath(base, text);
    // When a folder for this second exists, tries "-2", "-3" and so on until a name is free.
    for (int n = 2; files.exists(path); ++n) path = db::joinPath(base, std::string(text) + "-" + std::to_string(n));
    return path;
}

void rollBack(db::FileSystem& files, const std::string& dataFolder, const KeptImport& kept) {
    // A new file goes back where it came from (an undo's came from the
    // keep folder of the import it undoes), or away when that is gone.
    auto sendBack = [&](const std::string& target, const std::string& from) {
        // Moves the file back only if it had a source, that path is free and its folder still
        // exists; otherwise the file is deleted.
        if (!from.empty() && !files.exists(from) && files.isFolder(folderOf(from)))
            files.rename(target, from);
        else
            files.remove(target);
    };
    // Goes newest step first, undoing the moves in reverse.
    for (auto it = kept.files.rbegin(); it != kept.files.rend(); ++it) {
        const std::string target = db::joinPath(dataFolder, it->name);
        const std::string keptFile = db::joinPath(kept.folder, it->kept);
        // The old file still being in the keep folder means it was moved out; a file found at the
        // target is then the new one.
        if (!it->kept.empty() && files.exists(keptFile)) {
            // The old file had gone: whatever is there now is new.
            if (files.exists(target)) sendBack(target, it->from);
            // Restored under its kept name, which keeps the old file's own case.
            files.rename(keptFile, db::joinPath(dataFolder, it->kept));
        } else if (it->kept.empty() && !it->from.empty() && !files.exists(it->from) && files.exists(target)) {
            // A file the replacement added.
            sendBack(target, it->from);
        }
    }
    // Syncs before writing the state, so the manifest cannot say "rolled back" before the moves
    // are on disk.
    syncFolder(dataFolder, files);
    syncFolder(kept.folder, files);
    writeState(files, kept, "rolled back");
}

void replaceAllOrNothing(db::FileSystem& files, const std::string& dataFolder,
                         const std::vector<Replacement>& replacements, const std::string& keepFolder,
                         const std::string& kind, const std::function<void(std::string_view)>& checkpoint) {
    auto step = [&](std::string_view s) {
        if (checkpoint) checkpoint(s);
    };
    KeptImport kept;
    kept.folder = keepFolder;
    kept.kind = kind;
    // Written before any move, so a crash leaves a manifest that recovery will roll back.
    kept.state = "replacing";
    files.createFolders(keepFolder);
    for (const auto& r : replacements) {
        KeptImport::File f{r.name, r.from, {}};
        // The kept name is the existing file's actual name, whatever its case.
        if (auto existing = findFileIgnoringCase(dataFolder, r.name, files)) f.kept = db::fileNameOf(*existing);
        kept.files.push_back(std::move(f));
    }
    writeManifest(files, kept);
    step("manifest written");
    try {
        for (const auto& f : kept.files) {
            if (!f.kept.empty()) {
                // The old file leaves before the new one arrives, so the target name is free.
                files.rename(db::joinPath(dataFolder, f.kept), db::joinPath(keepFolder, f.kept));
                step("old file kept");
            }
            if (!f.from.empty()) {
                files.rename(f.from, db::joinPath(dataFolder, f.name));
                step("new file in place");
            }
        }
        syncFolder(dataFolder, files);
        syncFolder(keepFolder, files);
        // Marked "done" only after both folders are synced.
        writeState(files, kept, "done");
        step("done");
    } catch (const std::exception& e) {
        try {
            // Entries whose old file never reached the keep folder are skipped by rollBack.
            rollBack(files, dataFolder, kept);
        } catch (const std::exception& again) {
            // Names the keep folder so the user can find the old files.
            throw db::Error(db::ErrorKind::Io, std::string("Replacing the files failed (") + e.what() +
                                                   ") and putting the old ones back failed too (" + again.what() +
                                                   "): the old files are in " + keepFolder);
        }
        throw db::Error(db::ErrorKind::Io,
                        std::string("Replacing the files failed (") + e.what() + "); every old file was put back.");
    }
}

}  // namespace vv::data
