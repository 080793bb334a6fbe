// The path rules with Windows paths, as a Windows build uses them: drive
// letters, backslashes, shares, and stored texts that pass unchanged.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "shared/paths.h"
#include "support/temp_dir.h"

namespace vv::shared {
namespace {

// On Windows stored texts pass as they stand; the separator added matches the text's own, and an
// empty text gets a backslash.
TEST(WindowsPaths, StoredTextsAreUsedAsTheyStandAndFoldersDeriveFromThem) {
    struct Case {
        std::string what, got, expected;
    };
    const Case cases[] = {
        {"stored folder", toNativePath("c:\\vek\\data\\"), "c:\\vek\\data\\"},
        {"share", toNativePath("\\\\server\\share\\data\\"), "\\\\server\\share\\data\\"},
        {"separator added", withTrailingSeparator("d:\\vekdata"), "d:\\vekdata\\"},
        {"separator kept", withTrailingSeparator("d:\\vekdata\\"), "d:\\vekdata\\"},
        {"slash ends a folder too", withTrailingSeparator("d:/vekdata/"), "d:/vekdata/"},
        {"empty", withTrailingSeparator(""), "\\"},
        {"contract folder", defaultContractFolder("d:\\vekdata\\"), "d:\\vek\\contract\\"},
        {"contract folder on a share", defaultContractFolder("\\\\srv\\hotel\\data\\"),
         "\\\\srv\\hotel\\vek\\contract\\"},
        {"letters folder", defaultLettersFolder(), "c:\\vek\\letters\\"},
        {"on the drive of", onDriveOf("e:\\hotel\\data\\", "contract\\"), "e:\\contract\\"},
        {"on the share of", onDriveOf("\\\\srv\\hotel\\data\\", "letters\\"), "\\\\srv\\hotel\\letters\\"},
        {"folder of a file", folderOfFile("c:\\vek\\prog\\vekvoro.exe"), "c:\\vek\\prog\\"},
        {"folder of a file on a share", folderOfFile("\\\\srv\\hotel\\vek\\vekvoro.exe"), "\\\\srv\\hotel\\vek\\"},
    };
    // Each case is computed when the array is built; the loop only compares them.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(WindowsPaths, FileExistsIgnoresCaseAndTakesEitherSeparator) {
    test::TempDir dir;
    std::ofstream(dir.file("ACCOUNT.DBF")) << "x";
    std::string folder = dir.str();
    // The temporary folder is turned into backslash form to test paths as a Windows user types
    // them.
    for (char& c : folder)
        if (c == '/') c = '\\';
    EXPECT_TRUE(fileExists(folder + "\\account.dbf"));
    EXPECT_TRUE(fileExists(folder + "\\ACCOUNT.DBF"));
    // A forward slash and a mixed-case name are accepted too.
    EXPECT_TRUE(fileExists(folder + "/Account.Dbf"));
    // The missing separator puts the folder's name and the file's together, naming nothing.
    EXPECT_FALSE(fileExists(folder + "account.dbf"));  // the folder's name and the file's run together
    EXPECT_FALSE(fileExists(folder + "\\"));
    EXPECT_FALSE(fileExists(folder + "\\missing\\account.dbf"));
}

}  // namespace
}  // namespace vv::shared

#endif
