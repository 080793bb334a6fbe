/*
 * Creates a data folder's tables from the catalogue and repairs work a stopped program left
 * behind. createDataFolder first scans for existing tables unless told to overwrite, then makes
 * the export folder and each Data or Export table through createTable, which hands the field list
 * to db::Table::create. createWorkingDataFolder runs creation, then demo data or sample letters,
 * then encryption, then indexing, in that order. finishInterruptedConversions recovers an import
 * before it recovers table rewrites.
 */
#include "data/data_folder.h"

#include "data/import_run.h"
#include "data/index_rebuild.h"
#include "data/paths.h"
#include "data/table_encryption_commands.h"
#include "db/error.h"
#include "db/file_system.h"
#include "db/table.h"
#include "db/table_rewrite.h"

namespace vv::data {

namespace {

// True for Data and Export tables; Program tables such as SYSPATH are never created here.
bool createdHere(const TableDef& t) { return t.folder == TableFolder::Data || t.folder == TableFolder::Export; }

}  // namespace

std::string folderOf(const TableDef& table, const std::string& dataFolder, const std::string& programFolder) {
    switch (table.folder) {
        case TableFolder::Data: return dataFolder;
        case TableFolder::Export: return exportFolder(dataFolder);
        case TableFolder::Program: return programFolder;
    }
    // Reached only for a folder value outside the three named cases.
    return dataFolder;
}

void createTable(const std::string& folder, const TableDef& table, bool overwrite, db::FileSystem& files) {
    db::CreateOptions options;
    options.overwrite = overwrite;
    options.fileSystem = &files;
    db::Table::create(folder, table.fileName, table.fields, options);
}

void createDataFolder(const std::string& dataFolder, const ProgressFn& progress, bool overwrite) {
    const std::string exports = exportFolder(dataFolder);
    if (!overwrite) {
        // Look at every table before making any, so a refusal leaves the folder as it was.
        std::string found;
        auto& fs = db::FileSystem::local();
        for (const auto& t : allTables()) {
            if (!createdHere(t)) continue;
            // An empty program folder is enough here because createdHere has already skipped every
            // Program table.
            const std::string folder = folderOf(t, dataFolder, {});
            if (fs.isFolder(folder) && fs.findIgnoringCase(folder, t.fileName))
                found += (found.empty() ? "" : ", ") + t.fileName;
        }
        if (!found.empty())
            throw db::Error(db::ErrorKind::InvalidArgument,
                            "The data folder " + dataFolder + " already holds " + found + "; nothing was created");
    }
    // The export folder path is created once before any table, so each createTable below finds its
    // folder in place.
    db::FileSystem::local().createFolders(exports);
    for (const auto& t : allTables()) {
        if (!createdHere(t)) continue;
        if (progress) progress("Creating " + t.fileName + "...");
        createTable(folderOf(t, dataFolder, {}), t, overwrite);
    }
}

void finishInterruptedConversions(const std::string& dataFolder) {
    db::FileSystem& fs = db::FileSystem::local();
    if (fs.isFolder(dataFolder)) recoverInterruptedImport(dataFolder, fs);
    for (const std::string& folder : {dataFolder, exportFolder(dataFolder)})
        if (fs.exists(folder)) db::table_rewrite::recoverFolder(fs, folder);
}

DemoSummary createWorkingDataFolder(const std::string& dataFolder, bool demo, const ProgressFn& progress) {
    createDataFolder(dataFolder, progress);
    DemoSummary summary;
    // Demo data must be written before encryptTables, as it opens the tables without a password;
    // without demo the summary keeps its zero counts.
    if (demo)
        summary = fillDemoData(dataFolder, db::Date::today(), progress, kFullDemo);
    else
        addSampleLetters(dataFolder);
    encryptTables(dataFolder, progress);
    indexNewDataFolder(dataFolder, progress);
    return summary;
}

}  // namespace vv::data
