/*
 * Tests the import of an encrypted archive of lookup tables into a data folder. It covers mapping
 * entry names to bare file names and sorting files into tables, memos, indexes and left-out files.
 * It covers restoring and re-encrypting tables with freshly built indexes and refusing broken or
 * hostile archives. It also covers asking before local work is replaced, the dry-run preview, undo
 * with its kept history, and the journal. ImportTest builds an encrypted data folder and a plain
 * demo folder whose files pack() zips under the exchange password. Each test then calls runImport,
 * often with ImportHooks that watch checkpoints and progress or answer questions. snapshot takes
 * the whole folder before and after, to prove that a refused run changed nothing.
 */
#include "data/import_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "data/catalogue.h"
#include "data/data_folder.h"
#include "data/exchange_journal.h"
#include "data/exchange_state.h"
#include "data/export_run.h"
#include "data/folder_lock.h"
#include "data/index_rebuild.h"
#include "data/login_name.h"
#include "data/lookup_files.h"
#include "data/open_table.h"
#include "data/table_encryption_commands.h"
#include "data/zip_archive.h"
#include "db/error.h"
#include "db/table.h"
#include "support/temp_dir.h"

namespace vv::data {
namespace {

namespace fs = std::filesystem;

TEST(ImportEntryNames, OnlyTheBareFileNameIsUsed) {
    struct Case {
        const char* entry;
        bool refused;
        const char* fileName;
    } cases[] = {
        {"ACCOUNT.DBF", false, "ACCOUNT.DBF"},
        {"RADUVAV/DATA/ACCOUNT.DBF", false, "ACCOUNT.DBF"},
        {"RADUVAV\\DATA\\contacts.fpt", false, "contacts.fpt"},
        {"./a/./MASTPER.DBF", false, "MASTPER.DBF"},
        {"..name.dbf", false, "..name.dbf"},
        {"DATA/", false, ""},
        // Archives made "with paths on".
        {"C:\\RADUVAV\\DATA\\ACCOUNT.DBF", false, "ACCOUNT.DBF"},
        {"\\RADUVAV\\DATA\\SALES.DBF", false, "SALES.DBF"},
        {"/RADUVAV/DATA/SALECODE.DBF", false, "SALECODE.DBF"},
        {"c:ACCOUNT.DBF", false, "ACCOUNT.DBF"},
        // Climbing names only ever give a bare name inside the data folder.
        {"../ACCOUNT.DBF", false, "ACCOUNT.DBF"},
        {"DATA\\..\\ACCOUNT.DBF", false, "ACCOUNT.DBF"},
        {"DATA/..", true, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        // Each case checks the refusal flag and the bare name separately, so an entry can be
        // accepted with an empty name.
        const EntryTarget t = entryTarget(c.entry);
        EXPECT_EQ(t.refused, c.refused) << c.entry;
        EXPECT_EQ(t.fileName, c.fileName) << c.entry;
    }
}

// Which files of an archive the import takes: the lookup tables of the full
// edition and the tables of local work, with their memo files; their index
// files are built anew; nothing else.
TEST(ImportEntryNames, OnlyTheFilesOfTheTablesTheImportTakes) {
    // Names match in any case ("account.dbf" is a table). Only the exact extensions count, so
    // "ACCOUNT.DBF.DBF", "ACCOUNT.DBF.vvnew" or a bare "ACCOUNT" are left out. A .DBF outside the
    // known tables, such as JUNK.DBF or SYSTEM.DBF, is left out too. A .CDX is classed as an index
    // even though the import builds its own.
    const struct {
        const char* name;
        ArchiveFileUse use;
    } cases[] = {
        {"account.dbf", ArchiveFileUse::Table},       {"ACCOUNT.FPT", ArchiveFileUse::Memo},
        {"GROUPS.DBF", ArchiveFileUse::Table},        {"UFILE5.DBF", ArchiveFileUse::Table},
        {"SALECODE.CDX", ArchiveFileUse::Index},      {"SALECALL.DBF", ArchiveFileUse::Table},
        {"EXPCALLS.FPT", ArchiveFileUse::Memo},       {"SYSTEM.DBF", ArchiveFileUse::LeftOut},
        {"LOCINFO.DBF", ArchiveFileUse::LeftOut},     {"LITEEXP.DBF", ArchiveFileUse::LeftOut},
        {"SYSPATH.DBF", ArchiveFileUse::LeftOut},     {"ACCOUNT", ArchiveFileUse::LeftOut},
        {"ACCOUNT.TXT", ArchiveFileUse::LeftOut},     {"ACCOUNT.DBF.vvnew", ArchiveFileUse::LeftOut},
        {"ACCOUNT.DBF.DBF", ArchiveFileUse::LeftOut}, {"JUNK.DBF", ArchiveFileUse::LeftOut},
    };
    for (const auto& c : cases) EXPECT_EQ(archiveFileUse(c.name), c.use) << c.name;
}

// Reads the whole file as bytes; a file that cannot be opened reads as the empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every file of a folder (below it too) with its bytes.
// (The journal and the lock files are no data.)
std::map<std::string, std::string> snapshot(const std::string& folder) {
    // Keys are paths relative to the folder, so files inside kept or staging subfolders count too.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        // A failed run still appends a journal line, and the runs take lock files, so comparing
        // these would flag every refusal as a change.
        if (name == "EXCHANGE.LOG" || name == "IMPORT.LCK" || name == "EXPORT.LCK") continue;
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = readFile(e.path().string());
    }
    return files;
}

// The table's index holds the catalogue's tags, each listing every record
// under its key and nothing else.
void expectSoundIndex(const std::string& folder, const std::string& table) {
    // Opened read-only so that checking the index cannot itself rebuild or alter the files being
    // judged.
    db::OpenOptions readOnly;
    readOnly.readOnly = true;
    auto t = openTable(folder, table, readOnly);
    // Compares the tag count with the catalogue's definition of the table. An empty problem list
    // from verifyIndex means every record sits under its key.
    EXPECT_EQ(t->tags().size(), tableDef(table).tags.size()) << table;
    EXPECT_EQ(t->verifyIndex(), std::vector<std::string>{}) << table;
}

// A data folder to restore into, and the full edition's side: a second
// folder whose lookup tables (plain, as they travel) go into archives.
class ImportTest : public ::testing::Test {
protected:
    // data is created and then encrypted as a user's folder would be. vek is filled with demo data
    // and stays plain, the form in which lookup tables travel.
    void SetUp() override {
        data = dir.file("data");
        vek = dir.file("vek");
        createDataFolder(data, {});
        encryptTables(data);
        createDataFolder(vek, {});
        fillDemoData(vek, db::Date::fromYmd(2026, 3, 16), {});
        archive = dir.file("in/RADUVAVFILES.ZIP");
        // The archive sits under "in", outside the data folder, and writeEncryptedZip needs that
        // folder to exist.
        fs::create_directories(dir.file("in"));
    }

    // The entry name defaults to the file name. A second argument stores a vek file under another
    // name, such as one with a path or "../TITLES.DBF".
    ZipSource fromVek(const std::string& name, const std::string& entryName = {}) {
        return {entryName.empty() ? name : entryName, vek + "/" + name};
    }
    // Each call rewrites the whole archive, so a test can pack several times.
    void pack(const std::vector<ZipSource>& sources) { writeEncryptedZip(archive, sources, kExchangePassword); }

    uint32_t records(const std::string& table) {
        // openTable reads encrypted tables too, so counts come from the data folder as it stands.
        auto t = openTable(data, table);
        return t->recordCount();
    }

    test::TempDir dir;
    std::string data, vek, archive;
};

TEST_F(ImportTest, RestoresIntoTheDataFolderAndEncryptsAccountsAgain) {
    // Two entries carry a path and three are bare, so both forms must land as bare names in the
    // data folder.
    pack({fromVek("ACCOUNT.DBF", "RADUVAV/DATA/ACCOUNT.DBF"), fromVek("ACCOUNT.FPT", "RADUVAV/DATA/ACCOUNT.FPT"),
          fromVek("CONTACTS.DBF"), fromVek("CONTACTS.FPT"), fromVek("MASTPER.DBF")});
    ASSERT_EQ(records("ACCOUNT.DBF"), 0u);
    // Planted index texts: the replaced table's must end up in the kept folder, and the other
    // table's must stay untouched.
    std::ofstream(data + "/MASTPER.CDX") << "an index of the replaced table";
    std::ofstream(data + "/TITLES.CDX") << "an index of a table the archive leaves alone";
    std::vector<std::string> started;
    std::vector<int> percents;
    ImportHooks hooks;
    hooks.fileStarting = [&](const std::string& name) { started.push_back(name); };
    hooks.percent = [&](int p) { percents.push_back(p); };
    // The third request field is the archive's name as the user gave it; readLastExchange returns
    // it later unchanged.
    const auto r = runImport({data, archive, "A:\\RADUVAVFILES.ZIP"}, hooks);

    // The five files, and the index built for each table.
    EXPECT_EQ(r.restored.size(), 8u);
    // 8 restored names are the five archive files plus one built index for each of the three
    // tables.
    EXPECT_EQ(records("ACCOUNT.DBF"), db::Table::open(vek, "ACCOUNT.DBF")->recordCount());
    EXPECT_GT(records("CONTACTS.DBF"), 0u);
    EXPECT_EQ(records("MASTPER.DBF"), db::Table::open(vek, "MASTPER.DBF")->recordCount());
    EXPECT_TRUE(db::Table::open(data, "ACCOUNT.DBF")->isEncrypted());
    EXPECT_TRUE(db::Table::open(data, "CONTACTS.DBF")->isEncrypted());
    // fileStarting gets the entry name as stored, path included, not the bare name.
    EXPECT_EQ(started.front(), "RADUVAV/DATA/ACCOUNT.DBF");
    EXPECT_EQ(percents.back(), 100);
    // Progress never goes back, and it ends at 100.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(readLastExchange(data).importArchive, "A:\\RADUVAVFILES.ZIP");
    EXPECT_FALSE(fs::exists(data + "/RADUVAV"));  // no folders recreated
    // No ".import-" staging folder is left behind after a finished run.
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_NE(e.path().filename().string().rfind(".import-", 0), 0u) << e.path();
    EXPECT_FALSE(r.keptIn.empty());
    EXPECT_EQ(readFile(r.keptIn + "/MASTPER.CDX"), "an index of the replaced table");  // kept for Undo
    EXPECT_EQ(readFile(data + "/TITLES.CDX"), "an index of a table the archive leaves alone");
    // The indexes must be sound: built from the restored records, not carried over from the old
    // folder.
    for (const char* table : {"ACCOUNT.DBF", "CONTACTS.DBF", "MASTPER.DBF"}) expectSoundIndex(data, table);
}

TEST_F(ImportTest, ATableOfTheSameNameInAnotherCaseIsReplaced) {
    // Only the case of the stored name differs from the name the archive brings.
    fs::rename(data + "/MASTPER.DBF", data + "/mastper.dbf");
    pack({fromVek("MASTPER.DBF")});
    runImport({data, archive, {}});
    // By the stored names: where file names ignore case both spellings "exist".
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(std::count(names.begin(), names.end(), "mastper.dbf"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "MASTPER.DBF"), 1);
    // The table that now stands under the upper-case name holds the imported records.
    EXPECT_GT(records("MASTPER.DBF"), 0u);
}

TEST_F(ImportTest, ClimbingEntryNamesLandInsideTheDataFolder) {
    // This is where "../TITLES.DBF" resolves from the data folder; the second name is this
    // absolute path itself.
    const std::string evil = dir.file("TITLES.DBF");
    for (const std::string& name : {std::string("../TITLES.DBF"), evil}) {
        // The data folder's TITLES.DBF is removed first, so the record count below proves the
        // import wrote it there.
        fs::remove(data + "/TITLES.DBF");
        pack({fromVek("MASTPER.DBF"), fromVek("TITLES.DBF", name)});
        runImport({data, archive, {}});
        EXPECT_FALSE(fs::exists(evil)) << name;
        EXPECT_EQ(records("TITLES.DBF"), db::Table::open(vek, "TITLES.DBF")->recordCount()) << name;
    }
}

TEST_F(ImportTest, BrokenArchiveLeavesTheDataFolderAsItWas) {
    const auto before = snapshot(data);
    // A table that does not open (cut short) after good ones.
    const std::string cut = dir.file("cut/SALECODE.DBF");
    fs::create_directories(dir.file("cut"));
    std::ofstream(cut, std::ios::binary) << readFile(vek + "/SALECODE.DBF").substr(0, 20);
    pack({fromVek("ACCOUNT.DBF"), fromVek("ACCOUNT.FPT"), {"SALECODE.DBF", cut}});
    // A table that fails to open throws db::Error even after good entries were taken, and nothing
    // of them remains.
    EXPECT_THROW(runImport({data, archive, {}}), db::Error);
    EXPECT_EQ(snapshot(data), before);

    // Damaged archive bytes: a checksum fails while extracting.
    pack({fromVek("ACCOUNT.DBF"), fromVek("MASTPER.DBF")});
    std::string bytes = readFile(archive);
    // One byte a fixed distance past the end of the first copy of the 11-character entry name is
    // flipped, damaging the stored data.
    bytes[bytes.find("MASTPER.DBF") + 11 + 12 + 40] ^= 0x5A;
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_THROW(runImport({data, archive, {}}), db::Error);
    EXPECT_EQ(snapshot(data), before);

    // A missing archive also throws and leaves the folder alone.
    EXPECT_THROW(runImport({data, dir.file("in/none.zip"), {}}), db::Error);
    EXPECT_EQ(snapshot(data), before);
}

// An archive a hostile or careless sender might make, and how the import
// takes it: accepted, or refused with a message and the folder untouched.
TEST_F(ImportTest, HostileArchivesAreRefusedBeforeAnythingChanges) {
    const std::string files = dir.file("files");
    fs::create_directories(files);
    // 4 << 20 is 4 MiB of zeros, which compresses to almost nothing: the body of the bomb cases.
    std::ofstream(files + "/zeros", std::ios::binary) << std::string(4 << 20, '\0');
    // Its bytes serve as the body of every entry whose content does not matter.
    std::ofstream(files + "/target") << "/etc/passwd";
    // An account table of the wrong layout (and records too short to encrypt).
    db::Table::create(files, "ACCOUNT.DBF",
                      {{"NAME", db::FieldType::Character, 2, 0}, {"X", db::FieldType::Numeric, 1, 0}});
    {
        // One record whose two-byte NAME field is filled.
        auto t = db::Table::open(files, "ACCOUNT.DBF");
        t->append();
        t->setText("NAME", "AB");
        t->post();
    }
    // A code table of the catalogue's fields, one of them wider.
    const std::string wide = dir.file("wide");
    fs::create_directories(wide);
    {
        // Starts from the catalogue's own fields so that width is the only difference the import
        // can find.
        db::FieldList fields = tableDef("SALECODE.DBF").fields;
        for (auto& f : fields)
            if (f.name == "SALE_DESC") f.width = 30;
        db::Table::create(wide, "SALECODE.DBF", fields);
    }
    const std::string cut = files + "/SALECODE.DBF";
    std::ofstream(cut, std::ios::binary) << readFile(vek + "/SALECODE.DBF").substr(0, 20);
    // A real folder in the data folder, which an entry must not replace.
    fs::create_directories(data + "/Letters");
    // The index of the full edition's call types with every single-page
    // tree (root and leaf at once) made its own right sibling.
    const std::string loop = dir.file("loop");
    fs::create_directories(loop);
    // Builds vek's indexes for these two tables, so there is a SALECODE.CDX to damage.
    rebuildIndexes(vek, {}, {"SALECODE", "TITLES"});
    {
        std::string bytes = readFile(vek + "/SALECODE.CDX");
        int looped = 0;
        // Scans 512-byte pages from offset 1024. A page qualifies when its first two bytes are 3
        // and 0 and its eight bytes from offset 4 are all 0xFF.
        for (std::size_t at = 1024; at + 512 <= bytes.size(); at += 512)
            if (bytes[at] == '\x03' && bytes[at + 1] == '\0' && bytes.compare(at + 4, 8, std::string(8, '\xFF')) == 0) {
                const auto self = static_cast<uint32_t>(at);
                // The page's own offset goes into the four bytes at offset 8, in the host's byte
                // order, so the page names itself as its right sibling.
                std::memcpy(&bytes[at + 8], &self, 4);
                ++looped;
            }
        // Without at least one patched page this case would test nothing.
        ASSERT_GT(looped, 0);
        std::ofstream(loop + "/SALECODE.CDX", std::ios::binary) << bytes;
        fs::copy_file(vek + "/SALECODE.DBF", loop + "/SALECODE.DBF");
        bool unreadable = false;
        try {
            // Either verifyIndex finds problems or opening throws. Both prove that the engine
            // reads the index as damaged, so an accepted import below shows the archive's index
            // was never used.
            unreadable = !db::Table::open(loop, "SALECODE.DBF")->verifyIndex().empty();
        } catch (const db::Error&) {
            unreadable = true;
        }
        ASSERT_TRUE(unreadable) << "the looping index is read as sound";
    }
    // Many files that are no lookup files.
    std::vector<ZipSource> junk = {fromVek("MASTPER.DBF")};
    // 10000 entries named JUNK00000.TXT to JUNK09999.TXT, each 13 characters, which fit the
    // 16-byte buffer.
    for (int i = 0; i < 10000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "JUNK%05d.TXT", i);
        junk.push_back({name, files + "/target"});
    }
    // Kept to show that an archive's SYSTEM.DBF never replaces the folder's.
    const std::string systemTable = readFile(data + "/SYSTEM.DBF");
    // Only tables are checked, since the restored list also holds memo files and built indexes.
    auto indexesSound = [&](const ImportResult& r) {
        for (const auto& name : r.restored)
            if (name.ends_with(".DBF")) expectSoundIndex(data, name);
    };

    // One archive per case. A null message means the import must accept it, and then the optional
    // callback checks the result. Otherwise it must be refused with that text in the message.
    struct Case {
        const char* what;
        // A third figure in a ZipSource, as in the link and device cases, is a Unix mode stored
        // with the entry: 0120777 carries the symbolic-link type bits, 0020666 the
        // character-device bits.
        std::vector<ZipSource> sources;
        const char* password;
        // Left at its default in most cases. The two bomb cases put the 4 MiB DEPTS.DBF against {1
        // MiB, 1 GiB, 0} and against {8 MiB, 2 MiB, 0}. By their names, these test refusal by an
        // entry's declared size and by the total.
        ImportLimits limits;
        const char* message;  // in the refusal; null: accepted
        std::function<void(const ImportResult&)> accepted = {};
    } cases[] = {
        {"paths on",
         {fromVek("ACCOUNT.DBF", "C:\\RADUVAV\\DATA\\ACCOUNT.DBF"),
          fromVek("ACCOUNT.FPT", "C:\\RADUVAV\\DATA\\ACCOUNT.FPT"),
          fromVek("SALECODE.DBF", "\\RADUVAV\\DATA\\SALECODE.DBF")},
         kExchangePassword,
         {},
         nullptr,
         indexesSound},
        // The archive's index is never installed: the import builds its own.
        {"an index whose pages loop",
         {fromVek("SALECODE.DBF"), {"SALECODE.CDX", loop + "/SALECODE.CDX"}},
         kExchangePassword,
         {},
         nullptr,
         indexesSound},
        {"many files that are no lookup files",
         junk,
         kExchangePassword,
         {},
         nullptr,
         [&](const ImportResult& r) {
             // Every one of the 10000 names is recorded as left out, even though the message shows
             // only a few.
             EXPECT_EQ(r.preview.leftOut.size(), 10000u);
             const auto lines = previewLines(r.preview);
             ASSERT_FALSE(lines.empty());
             // The last preview line names the first five and counts the rest: 10000 − 5 = 9995.
             EXPECT_EQ(lines.back(),
                       "Left out 10000 files that are no lookup files of the full edition: JUNK00000.TXT, "
                       "JUNK00001.TXT, JUNK00002.TXT, JUNK00003.TXT, JUNK00004.TXT and 9995 more.");
             for (const auto& e : fs::directory_iterator(data))
                 EXPECT_NE(e.path().filename().string().rfind("JUNK", 0), 0u) << e.path();
             // The journal line for the run notes the count left out.
             EXPECT_NE(readJournal(data).back().find("10000 left out"), std::string::npos);
         }},
        {"unknown names beside good ones",
         {{"README.TXT", files + "/target"},
          fromVek("MASTPER.DBF", "DATA/MASTPER.DBF"),
          fromVek("SYSTEM.DBF", "DATA/SYSTEM.DBF"),
          fromVek("CONTACTS.FPT"),
          fromVek("TITLES.CDX")},
         kExchangePassword,
         {},
         nullptr,
         [&](const ImportResult& r) {
             // A memo file or an index without its table is left out too: it belongs to other records.
             EXPECT_EQ(r.preview.leftOut,
                       (std::vector<std::string>{"README.TXT", "DATA/SYSTEM.DBF", "CONTACTS.FPT", "TITLES.CDX"}));
             // Only the table and the index the import built for it; TITLES.CDX from the archive
             // is not installed.
             EXPECT_EQ(r.restored, (std::vector<std::string>{"MASTPER.DBF", "MASTPER.CDX"}));
             EXPECT_EQ(records("MASTPER.DBF"), db::Table::open(vek, "MASTPER.DBF")->recordCount());
             EXPECT_FALSE(fs::exists(data + "/README.TXT"));
             // The folder's SYSTEM.DBF stays byte for byte, although the archive held one under
             // DATA/.
             EXPECT_EQ(readFile(data + "/SYSTEM.DBF"), systemTable);
         }},
        {"nothing but unknown names",
         {{"README.TXT", files + "/target"}, fromVek("SYSTEM.DBF")},
         kExchangePassword,
         {},
         "holds no lookup file of the full edition; nothing was changed. Left out 2 files"},
        {"link", {fromVek("MASTPER.DBF"), {"TITLES.DBF", files + "/target", 0120777}}, kExchangePassword, {}, "a link"},
        {"device",
         {fromVek("MASTPER.DBF"), {"TITLES.DBF", files + "/target", 0020666}},
         kExchangePassword,
         {},
         "a device"},
        {"a device's name",
         {fromVek("MASTPER.DBF"), {"DATA/nul.txt", files + "/target"}},
         kExchangePassword,
         {},
         "cannot be a file"},
        {"same bare name twice",
         {fromVek("MASTPER.DBF", "A/MASTPER.DBF"), fromVek("MASTPER.DBF", "B/mastper.dbf")},
         kExchangePassword,
         {},
         "twice"},
        {"bomb (declared size)",
         {fromVek("MASTPER.DBF"), {"DEPTS.DBF", files + "/zeros"}},
         kExchangePassword,
         {1 << 20, 1 << 30, 0},
         "more than"},
        {"bomb (total)",
         {fromVek("MASTPER.DBF"), {"DEPTS.DBF", files + "/zeros"}},
         kExchangePassword,
         {8 << 20, 2 << 20, 0},
         "more than"},
        {"wrong password", {fromVek("MASTPER.DBF")}, "letmein", {}, "password was not accepted"},
        {"damaged table", {fromVek("ACCOUNT.DBF"), {"SALECODE.DBF", cut}}, kExchangePassword, {}, "cannot be read"},
        {"wrong layout",
         {fromVek("MASTPER.DBF"), {"ACCOUNT.DBF", files + "/ACCOUNT.DBF"}},
         kExchangePassword,
         {},
         "FILE_CODE"},
        {"wrong width",
         {fromVek("MASTPER.DBF"), {"SALECODE.DBF", wide + "/SALECODE.DBF"}},
         kExchangePassword,
         {},
         "SALE_DESC is 30 wide instead of 20"},
        {"named like a folder",
         {fromVek("ACCOUNT.DBF"), {"Letters", files + "/target"}},
         kExchangePassword,
         {},
         "name of a folder"},
        {"named like the export folder",
         {fromVek("ACCOUNT.DBF"), {"Export", files + "/target"}},
         kExchangePassword,
         {},
         "its own files"},
        {"named like a folder in another case",
         {fromVek("ACCOUNT.DBF"), {"LETTERS", files + "/target"}},
         kExchangePassword,
         {},
         "name of a folder"},
        // The program's own files: a planted conversion the next open would
        // finish, a forged journal, a swapped lock, a forged manifest.
        {"an engine conversion",
         {fromVek("MASTPER.DBF", "SALECODE.DBF.vvnew"), {"SALECODE.DBF.VVCOMMIT", files + "/target"}},
         kExchangePassword,
         {},
         "its own files"},
        {"an index repair",
         {fromVek("MASTPER.DBF"), {"ACCOUNT.CDX.vvfix", files + "/target"}},
         kExchangePassword,
         {},
         "its own files"},
        {"the journal",
         {fromVek("MASTPER.DBF"), {"exchange.log", files + "/target"}},
         kExchangePassword,
         {},
         "its own files"},
        {"the import lock",
         {fromVek("MASTPER.DBF"), {"IMPORT.LCK", files + "/target"}},
         kExchangePassword,
         {},
         "its own files"},
        {"a staging name",
         {fromVek("MASTPER.DBF"), {"DATA/.outgoing", files + "/target"}},
         kExchangePassword,
         {},
         "its own files"},
        {"a manifest",
         {fromVek("MASTPER.DBF"), {"MANIFEST.TXT", files + "/target"}},
         kExchangePassword,
         {},
         "its own files"},
        {"the outbox marker",
         {fromVek("MASTPER.DBF"), {"OUTBOX.SENT.new", files + "/target"}},
         kExchangePassword,
         {},
         "its own files"},
    };
    for (const auto& c : cases) {
        // Each case writes its own archive with its own password, and the snapshot is taken
        // afresh, because accepted cases change the folder.
        writeEncryptedZip(archive, c.sources, c.password);
        const auto before = snapshot(data);
        ImportRequest request{data, archive, {}};
        request.limits = c.limits;
        if (!c.message) {
            SCOPED_TRACE(c.what);
            ImportResult r;
            // Accepted cases still need the folder's own tables to be in place afterwards.
            EXPECT_NO_THROW(r = runImport(request));
            EXPECT_TRUE(fs::exists(data + "/ACCOUNT.DBF"));
            EXPECT_GT(records("SALECODE.DBF"), 0u);
            if (c.accepted) c.accepted(r);
            continue;
        }
        // A refusal must be an ImportRefused whose message contains the case's text. Any other
        // exception escapes the test and fails it.
        try {
            runImport(request);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ImportRefused& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
        // Refused or accepted by mistake, the folder must match its snapshot.
        EXPECT_EQ(snapshot(data), before) << c.what;
    }

    // A bomb that declares 1 KB and holds 4 MB: extraction stops at the
    // declared size.
    pack({fromVek("MASTPER.DBF"), {"DEPTS.DBF", files + "/zeros"}});
    {
        std::string bytes = readFile(archive);
        auto patchSize = [&](const std::string& signature, std::size_t sizeAt) {
            // Every occurrence of the signature is visited; the name comparison picks out the
            // headers of DEPTS.DBF.
            for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
                // Fixed header parts hold 46 bytes before the name in a central directory header
                // ("PK\1\2") and 30 in a local header ("PK\3\4").
                const std::size_t nameAt = signature[2] == '\x01' ? at + 46 : at + 30;
                if (bytes.compare(nameAt, 9, "DEPTS.DBF") != 0) continue;
                const uint32_t declared = 1024;
                std::memcpy(&bytes[at + sizeAt], &declared, 4);
            }
        };
        // The uncompressed size sits at offset 22 of a local header and at 24 of a central header.
        // Both are set to 1024, so the stored size agrees everywhere while the data holds 4 MiB.
        patchSize(std::string("PK\x03\x04", 4), 22);
        patchSize(std::string("PK\x01\x02", 4), 24);
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
        const auto before = snapshot(data);
        try {
            runImport({data, archive, {}});
            ADD_FAILURE() << "bomb accepted";
        } catch (const ImportRefused& e) {
            EXPECT_NE(std::string(e.what()).find("grows past the size it declares"), std::string::npos) << e.what();
        }
        EXPECT_EQ(snapshot(data), before);
    }

    // A truncated archive.
    pack({fromVek("ACCOUNT.DBF"), fromVek("MASTPER.DBF")});
    const std::string whole = readFile(archive);
    // Only the first half of the archive remains, so its central directory is gone.
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    const auto before = snapshot(data);
    // A cut archive throws db::Error and leaves the folder as it was.
    EXPECT_THROW(runImport({data, archive, {}}), db::Error);
    EXPECT_EQ(snapshot(data), before);
}

TEST_F(ImportTest, LeftoverStagingFoldersOfCrashedRunsAreRemoved) {
    // A dead run's folder with its lock file, and one whose lock file died
    // with its run (never synced): both go, as staging folders are made
    // under the import lock. One a running import holds stays.
    for (const char* name : {"/.import-99999-0", "/.import-99999-1", "/.import-99999-2"}) {
        // Three staging folders with a half-written table each, under a pid that is not running.
        fs::create_directories(data + name);
        std::ofstream(data + name + "/ACCOUNT.DBF") << "half written";
    }
    // This lock file exists, but nothing holds it.
    std::ofstream(data + "/.import-99999-0/STAGING.LCK");
    // Held for the test's whole length, as a running import holds its staging folder.
    const auto running = FileLock::tryTake(data + "/.import-99999-2/STAGING.LCK");
    ASSERT_TRUE(running);
    pack({fromVek("MASTPER.DBF")});
    runImport({data, archive, {}});
    // Both dead runs' folders go, with or without their lock file; only the held one stays.
    EXPECT_FALSE(fs::exists(data + "/.import-99999-0"));
    EXPECT_FALSE(fs::exists(data + "/.import-99999-1"));
    EXPECT_TRUE(fs::exists(data + "/.import-99999-2"));
}

TEST_F(ImportTest, ATableInUseStopsTheImportNamingItAndNothingChanges) {
    pack({fromVek("ACCOUNT.DBF"), fromVek("ACCOUNT.FPT"), fromVek("MASTPER.DBF")});
    const auto before = snapshot(data);
    // An open table counts as in use by another user, which blocks its replacement.
    auto other = db::Table::open(data, "MASTPER.DBF");  // another user's window
    try {
        runImport({data, archive, {}});
        // FAIL returns from the test, so an import that goes through is not followed by the checks
        // below.
        FAIL() << "imported over a table in use";
    } catch (const ImportRefused& e) {
        EXPECT_NE(std::string(e.what()).find("MASTPER.DBF"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("nothing was changed"), std::string::npos) << e.what();
    }
    EXPECT_EQ(snapshot(data), before);
    // Once the table is closed, the same archive imports without trouble.
    other->close();
    EXPECT_NO_THROW(runImport({data, archive, {}}));
}

// ACCOUNT left in clear (a folder decrypted for a repair) must be encrypted
// by the import even when the archive does not bring it: held by another
// user, it stops the import before anything changes.
TEST_F(ImportTest, APlainAccountTableInUseStopsTheImportBeforeAnythingChanges) {
    // ACCOUNT is now in clear, while the archive below does not bring it.
    decryptTables(data);
    pack({fromVek("MASTPER.DBF")});
    const auto before = snapshot(data);
    {
        // Closed at the end of the block, so the run after it can encrypt ACCOUNT.
        auto other = db::Table::open(data, "ACCOUNT.DBF");  // another user's window
        try {
            runImport({data, archive, {}});
            ADD_FAILURE() << "imported while ACCOUNT could not be encrypted";
        } catch (const ImportRefused& e) {
            EXPECT_NE(std::string(e.what()).find("ACCOUNT.DBF"), std::string::npos) << e.what();
        }
        EXPECT_EQ(snapshot(data), before);
    }
    const ImportResult r = runImport({data, archive, {}});
    // No notes: the retried run had nothing it could not do.
    EXPECT_TRUE(r.notes.empty());
    EXPECT_TRUE(db::Table::open(data, "ACCOUNT.DBF")->isEncrypted());
}

TEST_F(ImportTest, ATableHoldingLocalWorkIsReplacedOnlyWhenTheUserAgrees) {
    {
        auto t = db::Table::open(data, "SALECALL.DBF");
        // Three appended records with a MODIFIED date; the import counts them as local work not
        // yet exported.
        for (int i = 0; i < 3; ++i) {
            t->append();
            t->setDate("MODIFIED", db::Date::fromYmd(2026, 3, 15));
            t->post();
        }
    }
    pack({fromVek("MASTPER.DBF"), fromVek("SALECALL.DBF"), fromVek("SALECALL.FPT")});
    const auto before = snapshot(data);
    std::vector<LocalWork> asked;
    ImportHooks hooks;
    // Records what it was asked about and declines, as a user answering no.
    hooks.replaceLocalWork = [&](const std::vector<LocalWork>& work) {
        asked = work;
        return false;
    };
    EXPECT_TRUE(runImport({data, archive, {}}, hooks).cancelled);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].table, "SALECALL.DBF");
    EXPECT_EQ(asked[0].notExported, 3u);
    EXPECT_EQ(snapshot(data), before);
    // With no replaceLocalWork hook, the import takes the answer as no and cancels again.
    EXPECT_TRUE(runImport({data, archive, {}}).cancelled);  // nobody to ask: no
    hooks.replaceLocalWork = [](const std::vector<LocalWork>&) { return true; };
    // Once the hook agrees, the run goes through, and SALECALL holds the archive's records.
    EXPECT_FALSE(runImport({data, archive, {}}, hooks).cancelled);
    EXPECT_EQ(records("SALECALL.DBF"), db::Table::open(vek, "SALECALL.DBF")->recordCount());
}

TEST_F(ImportTest, PreviewListsWhatChangesAndADryRunChangesNothing) {
    // The data folder holds yesterday's lookup files...
    for (const char* f : {"ACCOUNT.DBF", "ACCOUNT.FPT", "MASTPER.DBF"}) {
        fs::remove(data + "/" + f);  // not overwrite_existing: MinGW's library refuses it
        fs::copy_file(vek + "/" + f, data + "/" + f);
    }
    // ACCOUNT is left without an index file after the copy.
    fs::remove(data + "/ACCOUNT.CDX");
    // Encrypts the copied tables, so the folder holds them as a user's folder would.
    encryptTables(data);
    // ...and the full edition changed one account, dropped one, added one.
    std::string changed, dropped;
    {
        auto t = db::Table::open(vek, "ACCOUNT.DBF");
        // First record renamed, second deleted, and NEW001 appended: one of each change the
        // preview must count.
        t->first();
        changed = t->getText("FILE_CODE");
        t->edit();
        t->setText("ACCT_NAME", "Renamed Inc.");
        t->post();
        t->next();
        dropped = t->getText("FILE_CODE");
        t->deleteRecord();
        t->append();
        t->setText("FILE_CODE", "NEW001");
        t->setText("ACCT_NAME", "Newcomer Ltd.");
        t->post();
    }
    // Key fields come back padded with spaces, while the preview's examples are trimmed.
    const auto trim = [](std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    pack({fromVek("ACCOUNT.DBF"), fromVek("ACCOUNT.FPT"), fromVek("MASTPER.DBF"), fromVek("TITLES.DBF")});
    const auto before = snapshot(data);
    ImportRequest request{data, archive, {}};
    // A dry run reads and compares but must leave the folder unchanged.
    request.dryRun = true;
    const auto r = runImport(request);
    EXPECT_EQ(snapshot(data), before);
    // The memo file is no table, so three entries remain: ACCOUNT, MASTPER and TITLES, in the
    // order packed.
    ASSERT_EQ(r.preview.tables.size(), 3u);
    const TableChanges& accounts = r.preview.tables[0];
    EXPECT_EQ(accounts.table, "ACCOUNT.DBF");
    EXPECT_EQ(accounts.matchedBy, "FILE_CODE");
    EXPECT_EQ(accounts.added, 1u);
    EXPECT_EQ(accounts.changed, 1u);
    EXPECT_EQ(accounts.removed, 1u);
    EXPECT_EQ(accounts.addedExamples, (std::vector<std::string>{"NEW001"}));
    EXPECT_EQ(accounts.changedExamples, (std::vector<std::string>{trim(changed)}));
    EXPECT_EQ(accounts.removedExamples, (std::vector<std::string>{trim(dropped)}));
    EXPECT_EQ(r.preview.tables[1].matchedBy, "SALES_ID");
    // MASTPER is unchanged in vek, so its counts sum to zero.
    EXPECT_EQ(r.preview.tables[1].added + r.preview.tables[1].changed + r.preview.tables[1].removed, 0u);
    // Every vek TITLES record counts as added, since the data folder's TITLES holds none of them.
    EXPECT_EQ(r.preview.tables[2].added, db::Table::open(vek, "TITLES.DBF")->recordCount());
    const auto lines = previewLines(r.preview);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("ACCOUNT.DBF: 1 added, 1 changed, 1 removed", 0), 0u) << lines[0];

    // The user sees the same list and cancels: nothing changes.
    ImportHooks hooks;
    int shown = 0;
    // The confirm hook sees the same preview the dry run returned, and refuses.
    hooks.confirm = [&](const ImportPreview& p) {
        ++shown;
        EXPECT_EQ(p.tables.size(), 3u);
        return false;
    };
    EXPECT_TRUE(runImport({data, archive, {}}, hooks).cancelled);
    // The preview is shown once, and refusing leaves the folder unchanged.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(snapshot(data), before);
}

TEST_F(ImportTest, UndoPutsBackWhatTheLastImportReplacedAndTheLastThreeAreKept) {
    std::ofstream(data + "/MASTPER.CDX") << "the old index";
    const auto before = snapshot(data);
    EXPECT_EQ(nothingToUndo(data), "There is no import to undo.");
    // NOTE.TXT is left out by its name even though its bytes are a table.
    pack({fromVek("MASTPER.DBF"), fromVek("ACCOUNT.DBF"), fromVek("ACCOUNT.FPT"), {"NOTE.TXT", vek + "/MASTPER.DBF"}});
    runImport({data, archive, {}});
    EXPECT_NE(snapshot(data), before);
    // nullopt means there is an import to undo; otherwise the message explains why not.
    EXPECT_EQ(nothingToUndo(data), std::nullopt);
    const auto back = undoLastImport(data);
    EXPECT_TRUE(nothingToUndo(data).has_value());
    EXPECT_FALSE(back.empty());
    auto now = snapshot(data);
    std::map<std::string, std::string> withoutKept;
    // Strips the Imports folder, where replaced files are kept, and LITEEXP.DBF, which undo does
    // not put back.
    for (const auto& [name, bytes] : now)
        if (name.rfind("Imports", 0) != 0 && name != "LITEEXP.DBF") withoutKept[name] = bytes;
    auto beforeWithoutLiteExp = before;
    beforeWithoutLiteExp.erase("LITEEXP.DBF");  // remembers the archive
    EXPECT_TRUE(withoutKept == beforeWithoutLiteExp);
    EXPECT_FALSE(fs::exists(data + "/NOTE.TXT"));
    // The import is already undone, so a second undo is refused.
    EXPECT_THROW(undoLastImport(data), ImportRefused);

    // Four more imports leave only three kept folders under Imports.
    for (int i = 0; i < 4; ++i) runImport({data, archive, {}});
    int imports = 0;
    for (const auto& e : fs::directory_iterator(data + "/Imports")) imports += e.is_directory();
    EXPECT_EQ(imports, 3);
}

TEST_F(ImportTest, AnImportUnderWayElsewhereIsNoCrashToRecoverFrom) {
    pack({fromVek("MASTPER.DBF"), fromVek("SALECODE.DBF")});
    ImportHooks hooks;
    int tried = 0;
    // Runs at each checkpoint of the import, but only the first "new file in place" tries a
    // recovery.
    hooks.checkpoint = [&](std::string_view step) {
        // Another computer opens the Import window half way.
        if (step == "new file in place" && tried++ == 0) {
            // The running import holds the lock, so recovery must report nothing to recover and
            // change nothing.
            EXPECT_FALSE(recoverInterruptedImport(data));
        }
    };
    runImport({data, archive, {}}, hooks);
    // Four = two tables plus the index built for each.
    EXPECT_EQ(tried, 4);  // each table and the index built for it
    EXPECT_EQ(records("MASTPER.DBF"), db::Table::open(vek, "MASTPER.DBF")->recordCount());
    EXPECT_EQ(records("SALECODE.DBF"), db::Table::open(vek, "SALECODE.DBF")->recordCount());
}

TEST_F(ImportTest, TheJournalHasALinePerRun) {
    pack({fromVek("MASTPER.DBF")});
    runImport({data, archive, {}});
    // A failed run also appends a line to the journal, marked failed.
    EXPECT_THROW(runImport({data, dir.file("in/none.zip"), {}}), db::Error);
    const auto lines = readJournal(data);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("import"), std::string::npos);
    // The line lists each table brought in, followed by "+".
    EXPECT_NE(lines[0].find("MASTPER.DBF +"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("done"), std::string::npos);
    EXPECT_NE(lines[1].find("failed"), std::string::npos) << lines[1];
}

// The user column names the account even where no variable of the
// environment does (a service, a scheduled task, a bare Wine prefix).
TEST_F(ImportTest, TheJournalNamesTheUserWithoutTheEnvironmentsHelp) {
    std::vector<std::pair<std::string, std::string>> saved;
    // Saves the variables that are set and clears all three; on Windows an empty value given to
    // _putenv_s removes the variable.
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        if (const char* v = std::getenv(variable)) saved.emplace_back(variable, v);
#ifdef _WIN32
        _putenv_s(variable, "");
#else
        unsetenv(variable);
#endif
    }
    pack({fromVek("MASTPER.DBF")});
    runImport({data, archive, {}});
    // Only the variables that were set are put back, after the run has written its line.
    for (const auto& [variable, value] : saved) {
#ifdef _WIN32
        _putenv_s(variable.c_str(), value.c_str());
#else
        setenv(variable.c_str(), value.c_str(), 1);
#endif
    }
    const auto lines = readJournal(data);
    ASSERT_EQ(lines.size(), 1u);
    // The journal as read shows its columns two spaces apart.
    EXPECT_NE(lines[0].find("  " + loginName() + "  "), std::string::npos) << lines[0];
    // loginName must find the account name without the environment, not fall back to "unknown".
    EXPECT_NE(loginName(), "unknown");
}

}  // namespace
}  // namespace vv::data
