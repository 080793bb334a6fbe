// A data folder with encrypted tables and an archive of lookup tables from
// a demo folder of the full edition, with what the folder holds before and
// after the whole import: the ground the import's crash and fault tests
// stand on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "data/data_folder.h"
#include "data/export_run.h"
#include "data/import_run.h"
#include "data/open_table.h"
#include "data/table_encryption_commands.h"
#include "data/zip_archive.h"
#include "db/table.h"
#include "support/temp_dir.h"

namespace vv::data::test {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A table by its records, every field as text.
inline std::string tableRecords(const std::string& folder, const std::string& name) {
    auto t = openTable(folder, name);
    std::string records;
    for (t->first(); !t->eof(); t->next())
        for (std::size_t i = 0; i < t->fields().size(); ++i) records += t->getText(static_cast<int>(i)) + '|';
    return records;
}

// An index by what it holds: its tags, and each tag's disagreements with
// the records (none for a sound index); a file that is no index by its bytes.
inline std::string indexContents(const std::string& folder, const std::string& name) {
    try {
        db::OpenOptions readOnly;
        readOnly.readOnly = true;
        auto t = openTable(folder, name.substr(0, name.size() - 3) + "DBF", readOnly);
        if (t->hasIndex()) {
            std::string text = "tags";
            for (const auto& tag : t->tags()) text += " " + tag.name;
            for (const auto& problem : t->verifyIndex()) text += "; " + problem;
            return text;
        }
    } catch (const db::Error&) {
        // No table to read it with, or no index: its bytes say what it is.
    }
    return readFile(folder + "/" + name);
}

// The data files of a folder (no keep folders, staging, journal, locks or
// the remembered archive), each table by its records, read whole, and each
// index by what it holds: encryption salts every table and its index anew,
// so bytes would differ.
inline std::map<std::string, std::string> dataFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name == "EXCHANGE.LOG" || name == "IMPORT.LCK" || name == "LITEEXP.DBF") continue;
        if (name.ends_with(".DBF")) {
            files[name] = tableRecords(folder, name);
        } else if (name.ends_with(".CDX")) {
            files[name] = indexContents(folder, name);
        } else if (name.ends_with(".FPT")) {
            files[name] = "memos, compared with the records";
        } else {
            files[name] = readFile(e.path().string());
        }
    }
    return files;
}

// Staging folders of the data folder: the only place tables stand in clear.
inline int stagingFolders(const std::string& folder) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_directory() && e.path().filename().string().rfind(".import-", 0) == 0) ++n;
    return n;
}

class ImportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        master = dir.file("master");
        vek = dir.file("vek");
        createDataFolder(master, {});
        encryptTables(master);
        std::ofstream(master + "/MASTPER.CDX") << "index of the old table";
        createDataFolder(vek, {});
        fillDemoData(vek, db::Date::fromYmd(2026, 3, 16), {});
        archive = dir.file("RADUVAVFILES.ZIP");
        writeEncryptedZip(archive,
                          {{"ACCOUNT.DBF", vek + "/ACCOUNT.DBF"},
                           {"ACCOUNT.FPT", vek + "/ACCOUNT.FPT"},
                           {"MASTPER.DBF", vek + "/MASTPER.DBF"},
                           {"SALECODE.DBF", vek + "/SALECODE.DBF"},
                           {"NOTE.TXT", vek + "/TITLES.DBF"}},  // left out
                          kExchangePassword);
        fresh(0);
        oldFiles = dataFiles(data);
        runImport({data, archive, {}});
        newFiles = dataFiles(data);
        ASSERT_NE(oldFiles, newFiles);
    }

    // A copy of the folder as it was before any import, as `data`.
    void fresh(int n) {
        data = dir.file("data" + std::to_string(n));
        std::filesystem::copy(master, data, std::filesystem::copy_options::recursive);
    }

    vv::test::TempDir dir;
    std::string master, vek, data, archive;
    std::map<std::string, std::string> oldFiles, newFiles;
};

}  // namespace vv::data::test
