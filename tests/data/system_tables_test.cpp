/*
 * Tests the syspath.dbf table in the program folder. It must be created empty with eight character
 * fields, and it keeps one record of folders that readSysPath gets back with a separator added.
 * editFirstRecord must insert into it only while it is empty, and a folder longer than its field
 * must be refused.
 */
#include "data/system_tables.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "db/error.h"
#include "db/table.h"
#include "support/read_only_file_system.h"
#include "support/temp_dir.h"

namespace vv::data {
namespace {

TEST(SystemTablesTest, SysPathIsCreatedEmptyWithItsEightCharacterFieldsAndNoIndex) {
    test::TempDir program;
    EXPECT_FALSE(sysPathExists(program.str()));
    createSysPath(program.str());
    EXPECT_TRUE(sysPathExists(program.str()));

    auto table = db::Table::open(program.str(), "syspath.dbf");
    const std::pair<const char*, int> expected[] = {{"HOT_NAME", 50},  {"DRIVE", 1},     {"UNC_PATH", 50},
                                                    {"PROG_PATH", 50}, {"REP_PATH", 50}, {"CONT_PATH", 50},
                                                    {"WEB_PATH", 50},  {"MISC", 50}};
    ASSERT_EQ(table->fields().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(table->fields()[i].name, expected[i].first);
        EXPECT_EQ(table->fields()[i].type, db::FieldType::Character);
        EXPECT_EQ(table->fields()[i].width, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(table->recordCount(), 0u);
    EXPECT_FALSE(table->hasMemoFile());
    table.reset();
    // No index or memo file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program.path()), {}), 1);

    // Creating it a second time throws instead of overwriting, and reading the empty table gives
    // empty folders.
    EXPECT_THROW(createSysPath(program.str()), db::Error);
    const SysPathFolders empty = readSysPath(program.str());
    EXPECT_EQ(empty.dataFolder, "");
    EXPECT_EQ(empty.lettersFolder, "");
}

TEST(SystemTablesTest, WriteSysPathCreatesItOnceAndKeepsOneRecord) {
    test::TempDir program;
    writeSysPath(program.str(), "/srv/demo", "/srv/demo/letters/");
    writeSysPath(program.str(), "/srv/hotel\\", "/srv/hotel/letters");

    auto table = db::Table::open(program.str(), kSysPathFile);
    EXPECT_EQ(table->recordCount(), 1u);
    const SysPathFolders stored = readSysPath(program.str());
    // A folder that already ends in a separator is kept, a backslash included; one without gets a
    // trailing slash, as the letters folder shows.
    EXPECT_EQ(stored.dataFolder, "/srv/hotel\\");
    EXPECT_EQ(stored.lettersFolder, "/srv/hotel/letters/");
    // Folders not given are stored empty.
    EXPECT_EQ(stored.contractFolder, "");
    EXPECT_EQ(stored.reportFolder, "");

    writeSysPath(program.str(), "/srv/demo");
    // With no letters folder given, it becomes the data folder plus letters/, and the data folder
    // itself becomes /srv/demo/.
    EXPECT_EQ(readSysPath(program.str()).lettersFolder, "/srv/demo/letters/");

    // Read where the user may not write (a program folder under Program Files).
    test::ReadOnlyFileSystem readOnly;
    EXPECT_EQ(readSysPath(program.str(), readOnly).dataFolder, "/srv/demo/");
    // Reading makes no write that the read-only file system would refuse.
    EXPECT_EQ(readOnly.refusals(), 0);
}

TEST(SystemTablesTest, EditFirstRecordAppendsOnlyToAnEmptyTable) {
    test::TempDir program;
    createSysPath(program.str());
    auto table = db::Table::open(program.str(), kSysPathFile);
    // On an empty table editFirstRecord appends, so the state is Insert; once a record exists it
    // edits that record, and the count stays at 1.
    editFirstRecord(*table);
    EXPECT_EQ(table->state(), db::Table::State::Insert);
    table->setText("MISC", "first");
    table->post();
    editFirstRecord(*table);
    EXPECT_EQ(table->state(), db::Table::State::Edit);
    EXPECT_EQ(table->getText("MISC"), "first");
    table->post();
    EXPECT_EQ(table->recordCount(), 1u);
}

TEST(SystemTablesTest, FolderTooLongForTheFieldIsRefusedNamingTheTable) {
    test::TempDir program;
    try {
        // 61 characters go into a 50-character field, and the error text must name SYSPATH.
        writeSysPath(program.str(), "/" + std::string(60, 'x'), "/l/");
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("SYSPATH"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace vv::data
