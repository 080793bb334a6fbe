// The engine on Windows paths: backslashes, a trailing separator, folders
// deeper than the old 260-character limit and paths in their \\?\ form.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/table.h"
#include "support/temp_dir.h"

using namespace vv::db;

namespace {

std::string backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Creates a table with a memo in `folder`, writes one record, reads it back
// through a second spelling of the same folder.
void roundTrip(const std::string& folder, const std::string& sameFolder) {
    Table::create(folder, "CALLS.DBF",
                  {{"CODE", FieldType::Character, 10, 0, 0, 0}, {"NOTE", FieldType::Memo, 10, 0, 0, 0}});
    {
        auto t = Table::open(folder, "CALLS.DBF", {.exclusive = true});
        t->rebuildIndex({{"CODE", "CODE", false, {}}});
        t->append();
        t->setText("CODE", "ACME");
        t->setText("NOTE", "a memo on Windows");
        t->post();
    }
    auto t = Table::open(sameFolder, "calls");
    EXPECT_EQ(t->name(), "CALLS.DBF");
    t->setIndexName("CODE");
    ASSERT_TRUE(t->seek("ACME"));
    EXPECT_EQ(t->getText("NOTE"), "a memo on Windows");
    EXPECT_TRUE(t->verifyIndex().empty());
}

TEST(WindowsPaths, FoldersWithBackslashesAndATrailingSeparator) {
    vv::test::TempDir dir;
    const std::string folder = backslashed(dir.str());
    roundTrip(folder + "\\", folder);
}

TEST(WindowsPaths, FoldersBeyondTheOld260CharacterLimit) {
    vv::test::TempDir dir;
    std::string folder = backslashed(dir.str());
    for (int i = 0; i < 8; ++i) folder += "\\a-folder-name-that-makes-the-path-long-" + std::to_string(i);
    ASSERT_GT(folder.size(), 300u);
    std::filesystem::create_directories(std::filesystem::path("\\\\?\\" + folder));
    roundTrip(folder, "\\\\?\\" + folder + "\\");
}

}  // namespace

#endif
