/*
 * Tests SettingsLoader start-up against DBF tables built in a temporary root that holds program/,
 * data/ and work folders. SYSPATH.DBF goes in the program folder, and SYSTEM.DBF and LOCINFO.DBF
 * go in the folder its PROG_PATH names. The loader runs with an optional callback that stands in
 * for the Locate Data dialog and may write tables before the loader tries again. Each test checks
 * which settings got filled, how many times the dialog ran, and what stays set when a read fails
 * partway through.
 */
#include "shared/settings_loader.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "db/error.h"
#include "db/table.h"
#include "shared/paths.h"
#include "support/temp_dir.h"
#include "support_qt/system_tables_fixture.h"

namespace vv::shared {
namespace {

using test::makeTable;

class SettingsLoaderTest : public ::testing::Test {
protected:
    // program_ and data_ end with a separator and work_ does not, so tests can compare DataFolder
    // and ProgramFolder with these strings exactly.
    SettingsLoaderTest()
        : program_(root_.str() + "/program/"), data_(root_.str() + "/data/"), work_(root_.str() + "/work") {
        std::filesystem::create_directories(program_);
        std::filesystem::create_directories(data_);
        std::filesystem::create_directories(work_);
    }

    void writeSysPath(const test::FieldValues& values) { makeTable(program_, "SYSPATH.DBF", values); }
    void writeSystem(const test::FieldValues& values = {{"BACKUPTO", "D"}}) { makeTable(data_, "SYSTEM.DBF", values); }
    // The names in drop are left out of the table's fields, so a test can remove a column such as
    // RESTNAME.
    void writeLocInfo(const test::FieldValues& values = {{"LOCCODE", "H01"}},
                      const std::vector<std::string>& drop = {}) {
        makeTable(data_, "LOCINFO.DBF", values, drop);
    }
    // A minimal complete setup: SYSPATH points at data_ and the other two tables hold one field
    // value each.
    void writeDataFolder() {
        writeSysPath({{"PROG_PATH", data_}});
        writeSystem();
        writeLocInfo();
    }

    // Runs start-up; `onLocate` plays the Locate Data dialog.
    void load(SettingsLoader::LocateDataFn onLocate = {}) {
        // The program folder is passed without its trailing separator, for example root/program/
        // becomes root/program.
        SettingsLoader loader(settings_, {work_, program_.substr(0, program_.size() - 1)}, std::move(onLocate));
        locateCalls_ = -1;
        // The count is recorded on both the normal and the throwing path, so tests that expect an
        // exception can still check how often the dialog ran.
        try {
            loader.run();
        } catch (...) {
            locateCalls_ = loader.locateDataCalls();
            throw;
        }
        locateCalls_ = loader.locateDataCalls();
    }

    test::TempDir root_;
    std::string program_, data_, work_;
    Settings settings_;
    int locateCalls_ = -1;
};

// Only a file named OMVI in the working folder switches the title, in any letter case. A name with
// an extension, or a folder with that name, keeps the default.
TEST_F(SettingsLoaderTest, BrandingFollowsTheMarkerFileInTheWorkingFolder) {
    struct Case {
        const char* marker;  // null: none
        bool asFolder;
        const char* title;
    } cases[] = {
        {nullptr, false, "VEK LITE"}, {"OMVI", false, "OMVI LITE"},    {"omvi", false, "OMVI LITE"},
        {"Omvi", false, "OMVI LITE"}, {"OMVI.txt", false, "VEK LITE"}, {"OMVI", true, "VEK LITE"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder, so markers from earlier cases do not pile up.
        test::TempDir work;
        if (c.marker && c.asFolder)
            std::filesystem::create_directory(work.path() / c.marker);
        else if (c.marker)
            std::ofstream(work.file(c.marker)) << "";
        EXPECT_EQ(productTitleFor(work.str()), c.title) << (c.marker ? c.marker : "(no marker)");
    }
}

TEST_F(SettingsLoaderTest, ReadsEverySettingFromTheThreeTables) {
    writeSysPath({{"PROG_PATH", data_},
                  {"REP_PATH", "c:\\vek\\reports\\"},
                  {"CONT_PATH", "/srv/contract/"},
                  {"MISC", "/srv/letters/"}});
    writeSystem({{"BACKUPTO", "D"},
                 {"USER_FLD1", "Industry"},
                 {"USER_FLD2", "Region"},
                 {"USER_FLD3", "Source"},
                 {"USER_FLD4", "Size"},
                 {"USER_FLD5", "Chain"},
                 {"KEEP_FLDS", "Y"}});
    writeLocInfo({{"LOCCODE", "H01"},
                  {"LOCNAM", "Harbour Hotel"},
                  {"RESTNAME", "Quay"},
                  {"LOCADDR", "1 Pier Rd"},
                  {"LOCCITY", "Portland"},
                  {"LOCSTATE", "ME"},
                  {"LOCZIP", "04101"},
                  {"LOC_TYPE", "FULL"}});
    std::ofstream(work_ + "/OMVI") << "";

    load();

    const Settings& s = settings_;
    EXPECT_EQ(locateCalls_, 0);
    EXPECT_EQ(s.ProductTitle, "OMVI LITE");
    EXPECT_EQ(s.ProgramFolder, program_);
    EXPECT_EQ(s.DataFolder, data_);
    // REP_PATH is compared after toNativePath, while CONT_PATH and MISC must come through exactly
    // as stored.
    EXPECT_EQ(s.ReportFolder, toNativePath("c:\\vek\\reports\\"));
    EXPECT_EQ(s.ContractFolder, "/srv/contract/");
    EXPECT_EQ(s.LettersFolder, "/srv/letters/");
    // SalesId, EngineVersion and ConnectionType are not read from the three tables written here.
    EXPECT_EQ(s.SalesId, "XXX");
    EXPECT_EQ(s.EngineVersion, db::Table::engineVersion());
    EXPECT_EQ(s.ConnectionType, "Local");
    EXPECT_EQ(s.BackupDrive, "D");
    const char* labels[] = {"Industry", "Region", "Source", "Size", "Chain"};
    // UserFieldLabels is numbered from 1, so label i sits at labels[i - 1].
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(s.UserFieldLabels[i], labels[i - 1]) << i;
    EXPECT_EQ(s.KeepFields, "Y");
    EXPECT_EQ(s.LocCode, "H01");
    EXPECT_EQ(s.LocName, "Harbour Hotel");
    EXPECT_EQ(s.RestName, "Quay");
    EXPECT_EQ(s.LocAddr, "1 Pier Rd");
    EXPECT_EQ(s.LocCity, "Portland");
    EXPECT_EQ(s.LocState, "ME");
    EXPECT_EQ(s.LocZip, "04101");
    EXPECT_EQ(s.LocType, "FULL");
    EXPECT_EQ(s.CurrentLocCode, s.LocCode) << "new records are stamped with the location read at start";
}

TEST_F(SettingsLoaderTest, EmptyFoldersAndBackupDriveTakeTheirDefaults) {
    writeDataFolder();
    // This rewrites SYSTEM.DBF with an empty BACKUPTO. The drive then becomes "A", and
    // ReportFolder gets no default.
    writeSystem({{"BACKUPTO", ""}});
    load();
    EXPECT_EQ(settings_.ContractFolder, defaultContractFolder(data_));
    EXPECT_EQ(settings_.LettersFolder, defaultLettersFolder());
    EXPECT_EQ(settings_.LettersFolder, toNativePath("c:\\vek\\letters\\"));
    EXPECT_EQ(settings_.BackupDrive, "A");
    EXPECT_EQ(settings_.ReportFolder, "");
}

TEST_F(SettingsLoaderTest, LocInfoWithoutRestNameLoadsAndLeavesItEmpty) {
    writeDataFolder();
    writeLocInfo({{"LOCCODE", "H01"}, {"LOCNAM", "Harbour Hotel"}, {"LOC_TYPE", "FULL"}}, {"RESTNAME"});
    // The stale value shows that a missing RESTNAME column clears the setting rather than leaving
    // it unchanged.
    settings_.RestName = "left over";
    load();
    EXPECT_EQ(settings_.RestName, "");
    EXPECT_EQ(settings_.LocName, "Harbour Hotel");
    EXPECT_EQ(settings_.LocType, "FULL");
}

// The callback supplies the missing tables, so one dialog call is enough for the retry to succeed.
TEST_F(SettingsLoaderTest, MissingSystemTableAsksOnceThenGoesOn) {
    writeSysPath({{"PROG_PATH", data_}});
    // The user points the dialog at the data, as Locate Data would record it.
    load([&] {
        writeSystem();
        writeLocInfo();
    });
    EXPECT_EQ(locateCalls_, 1);
    EXPECT_EQ(settings_.LocCode, "H01");
}

// With a callback that does nothing, the engine's FileNotFound naming SYSTEM.DBF reaches the
// caller. DataFolder is already set from SYSPATH, and BackupDrive is never read.
TEST_F(SettingsLoaderTest, CancelledDialogLeavesTheEngineErrorForTheCaller) {
    writeSysPath({{"PROG_PATH", data_}});
    try {
        load([] {});
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::FileNotFound);
        EXPECT_NE(std::string(e.what()).find("SYSTEM.DBF"), std::string::npos) << e.what();
    }
    EXPECT_EQ(locateCalls_, 1);
    EXPECT_EQ(settings_.DataFolder, data_);
    EXPECT_EQ(settings_.BackupDrive, "");
}

TEST_F(SettingsLoaderTest, MissingSysPathAsksAndReadsWhatTheDialogWrote) {
    writeSystem();
    writeLocInfo();
    load([&] { writeSysPath({{"PROG_PATH", data_}}); });
    EXPECT_EQ(locateCalls_, 1);
    EXPECT_EQ(settings_.DataFolder, data_);
    EXPECT_EQ(settings_.LocCode, "H01");
}

// Without SYSPATH and with every dialog cancelled, the dialog runs twice, DataFolder falls back to
// the program folder with its separator, and load still throws.
TEST_F(SettingsLoaderTest, WithoutSysPathAndCancelledTheProgramFolderIsAskedForTwice) {
    EXPECT_THROW(load([] {}), db::Error);
    EXPECT_EQ(locateCalls_, 2);
    EXPECT_EQ(settings_.DataFolder, program_);
}

// A PROG_PATH without a trailing separator makes the loader ask once. After a cancel it still
// reads SYSTEM.DBF from the bare path.
TEST_F(SettingsLoaderTest, DataFolderStoredWithoutSeparatorIsAskedForButStillUsed) {
    writeDataFolder();
    const std::string bare = data_.substr(0, data_.size() - 1);
    writeSysPath({{"PROG_PATH", bare}});
    load([] {});
    EXPECT_EQ(locateCalls_, 1);
    EXPECT_EQ(settings_.DataFolder, bare);
    EXPECT_EQ(settings_.BackupDrive, "D");
}

// LOCINFO lacks LOCADDR. Values read before the failure (BackupDrive, LocName) stay set, and later
// ones (LocCity, LocType) stay empty.
TEST_F(SettingsLoaderTest, MissingFieldEndsTheSequenceKeepingWhatWasRead) {
    writeDataFolder();
    writeLocInfo({{"LOCCODE", "H01"}, {"LOCNAM", "Harbour Hotel"}}, {"LOCADDR"});
    try {
        load();
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::FieldNotFound);
    }
    EXPECT_EQ(settings_.BackupDrive, "D");
    EXPECT_EQ(settings_.LocName, "Harbour Hotel");
    EXPECT_EQ(settings_.LocCity, "");
    EXPECT_EQ(settings_.LocType, "");
}

// SYSTEM.DBF without KEEP_FLDS stops the load after BackupDrive, before LOCINFO is read, so
// LocCode stays empty.
TEST_F(SettingsLoaderTest, SystemTableWithoutAFieldLeavesTheLocationUnread) {
    writeDataFolder();
    makeTable(data_, "SYSTEM.DBF", {{"BACKUPTO", "D"}}, {"KEEP_FLDS"});
    EXPECT_THROW(load(), db::Error);
    EXPECT_EQ(settings_.BackupDrive, "D");
    EXPECT_EQ(settings_.LocCode, "");
}

}  // namespace
}  // namespace vv::shared
