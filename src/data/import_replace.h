// Replacing files of the data folder all-or-nothing: the old files move
// into a keep folder and the new ones take their place, following a
// manifest written first, so that a failure, or a crash, half way can put
// every old file back. Used by the import and by its undo. Internal to
// vv_data.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/file_system.h"

namespace vv::data {

// One file of the data folder: `name` gets the file `from` (moved there),
// or, with `from` empty, is only taken away.
struct Replacement {
    std::string name;
    std::string from;
};

// The folder below the data folder that holds the keep folders.
inline constexpr const char* kImportsFolder = "Imports";

// Carries out `replacements` in `dataFolder`, keeping the old files (any
// case of the name) in `keepFolder` (made here) with a manifest of kind
// `kind` ("import" or "undo"). On a failure every old file is put back and
// the error is thrown again; should that fail too, the message says which
// files are where.
void replaceAllOrNothing(db::FileSystem& files, const std::string& dataFolder,
                         const std::vector<Replacement>& replacements, const std::string& keepFolder,
                         const std::string& kind, const std::function<void(std::string_view)>& checkpoint);

// The manifest of a keep folder.
struct KeptImport {
    std::string folder;
    std::string kind;   // "import" or "undo"
    std::string state;  // "replacing", "done", "undone"
    struct File {
        std::string name, from, kept;  // kept: the old file's name in the keep folder, empty when there was none
    };
    std::vector<File> files;
};
bool readManifest(db::FileSystem& files, const std::string& keepFolder, KeptImport& out);
void writeState(db::FileSystem& files, const KeptImport& kept, const std::string& state);

// Keep folders in the order made, oldest first.
std::vector<std::string> keepFolders(db::FileSystem& files, const std::string& dataFolder);

// Puts back the old files of a replacement cut short; throws when it cannot.
void rollBack(db::FileSystem& files, const std::string& dataFolder, const KeptImport& kept);

// A new keep folder name in dataFolder/Imports: yyyymmdd-hhmmss, with -2...
std::string newKeepFolder(db::FileSystem& files, const std::string& dataFolder);

}  // namespace vv::data
