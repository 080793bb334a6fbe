#include "data/import_replace.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/durable_file.h"
#include "data/exchange_state.h"
#include "db/date.h"
#include "db/error.h"

namespace vv::data {
namespace {

namespace fs = std::filesystem;

constexpr const char* kManifest = "MANIFEST.TXT";

void writeManifest(const KeptImport& kept) {
    std::string text = "KIND\t" + kept.kind + "\nSTATE\t" + kept.state + '\n';
    for (const auto& f : kept.files) text += "FILE\t" + f.name + '\t' + f.from + '\t' + f.kept + '\n';
    writeFileDurably((fs::path(kept.folder) / kManifest).string(), text);
}

}  // namespace

bool readManifest(const std::string& keepFolder, KeptImport& out) {
    std::ifstream in(fs::path(keepFolder) / kManifest, std::ios::binary);
    if (!in) return false;
    out = {};
    out.folder = keepFolder;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> parts;
        std::stringstream s(line);
        for (std::string part; std::getline(s, part, '\t');) parts.push_back(part);
        if (line.back() == '\t') parts.emplace_back();
        if (parts.size() == 2 && parts[0] == "KIND") out.kind = parts[1];
        else if (parts.size() == 2 && parts[0] == "STATE") out.state = parts[1];
        else if (parts.size() == 4 && parts[0] == "FILE") out.files.push_back({parts[1], parts[2], parts[3]});
    }
    return !out.state.empty();
}

void writeState(const KeptImport& kept, const std::string& state) {
    KeptImport k = kept;
    k.state = state;
    writeManifest(k);
}

std::vector<std::string> keepFolders(const std::string& dataFolder) {
    std::vector<std::string> folders;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(dataFolder) / kImportsFolder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) folders.push_back(it->path().string());
    // Named by time, with -2, -3 for the same second: sorts as made, but
    // for "-10" after "-9", which a second never sees.
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::string newKeepFolder(const std::string& dataFolder) {
    const std::time_t now = std::time(nullptr);
    const std::tm local = db::localTimeOf(now);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    const fs::path base = fs::path(dataFolder) / kImportsFolder;
    fs::create_directories(base);
    fs::path path = base / text;
    for (int n = 2; fs::exists(path); ++n) path = base / (std::string(text) + "-" + std::to_string(n));
    return path.string();
}

void rollBack(const std::string& dataFolder, const KeptImport& kept) {
    // A new file goes back where it came from (an undo's came from the
    // keep folder of the import it undoes), or away when that is gone.
    auto sendBack = [](const fs::path& target, const std::string& from) {
        if (!from.empty() && !fs::exists(from) && fs::is_directory(fs::path(from).parent_path()))
            fs::rename(target, from);
        else
            fs::remove(target);
    };
    for (auto it = kept.files.rbegin(); it != kept.files.rend(); ++it) {
        const fs::path target = fs::path(dataFolder) / it->name;
        const fs::path keptFile = fs::path(kept.folder) / it->kept;
        if (!it->kept.empty() && fs::exists(keptFile)) {
            // The old file had gone: whatever is there now is new.
            if (fs::exists(target)) sendBack(target, it->from);
            fs::rename(keptFile, fs::path(dataFolder) / it->kept);
        } else if (it->kept.empty() && !it->from.empty() && !fs::exists(it->from) && fs::exists(target)) {
            // A file the replacement added.
            sendBack(target, it->from);
        }
    }
    writeState(kept, "rolled back");
}

void replaceAllOrNothing(const std::string& dataFolder, const std::vector<Replacement>& replacements,
                         const std::string& keepFolder, const std::string& kind,
                         const std::function<void(std::string_view)>& checkpoint) {
    auto step = [&](std::string_view s) {
        if (checkpoint) checkpoint(s);
    };
    KeptImport kept;
    kept.folder = keepFolder;
    kept.kind = kind;
    kept.state = "replacing";
    fs::create_directories(keepFolder);
    for (const auto& r : replacements) {
        KeptImport::File f{r.name, r.from, {}};
        if (auto existing = findFileIgnoringCase(dataFolder, r.name)) f.kept = fs::path(*existing).filename().string();
        kept.files.push_back(std::move(f));
    }
    writeManifest(kept);
    step("manifest written");
    try {
        for (const auto& f : kept.files) {
            if (!f.kept.empty()) {
                fs::rename(fs::path(dataFolder) / f.kept, fs::path(keepFolder) / f.kept);
                step("old file kept");
            }
            if (!f.from.empty()) {
                fs::rename(f.from, fs::path(dataFolder) / f.name);
                step("new file in place");
            }
        }
        syncFolder(dataFolder);
        syncFolder(keepFolder);
        writeState(kept, "done");
        step("done");
    } catch (const std::exception& e) {
        try {
            rollBack(dataFolder, kept);
        } catch (const std::exception& again) {
            throw db::Error(db::ErrorKind::Io, std::string("Replacing the files failed (") + e.what() +
                                                   ") and putting the old ones back failed too (" + again.what() +
                                                   "): the old files are in " + keepFolder);
        }
        throw db::Error(db::ErrorKind::Io, std::string("Replacing the files failed (") + e.what() +
                                               "); every old file was put back.");
    }
}

}  // namespace vv::data
