// vekvoro-admin as a user runs it: output, exit status, messages.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>
#include <cstdio>
#include <string>

#include "db/table.h"
#include "cli/command_run.h"
#include "support/temp_dir.h"

using namespace vv::db;
using vv::test::TempDir;

namespace {

using AdminRun = vv::test::CommandRun;

// Stdout only, unless `withErrors`.
AdminRun admin(const std::string& args, bool withErrors = false) { return vv::test::admin(args, withErrors); }

// CALLS.DBF has one field of each kind: character, date, numeric 7.2, logical and memo. There are
// three rows and the third is deleted, so default output shows two rows and --deleted shows three.
class AdminTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table::create(dir.str(), "CALLS.DBF",
                      {{"CODE", FieldType::Character, 8, 0, 0, 0},
                       {"DATE", FieldType::Date, 8, 0, 0, 0},
                       {"RATE", FieldType::Numeric, 7, 2, 0, 0},
                       {"OK", FieldType::Logical, 1, 0, 0, 0},
                       {"NOTES", FieldType::Memo, 10, 0, 0, 0}});
        auto t = Table::open(dir.str(), "CALLS.DBF");
        // CAFÉ checks that non-ASCII text survives the round trip. The first note holds quotes, a
        // comma and a newline to exercise CSV quoting. OK is false only for row 2.
        const char* codes[] = {"ACME", "CAFÉ", "DELTA"};
        for (int i = 0; i < 3; ++i) {
            t->append();
            t->setText("CODE", codes[i]);
            t->setDate("DATE", Date::fromYmd(2024, 3, i + 1));
            t->setNumber("RATE", 89.5 + i);
            t->setBool("OK", i != 1);
            t->setText("NOTES", i == 0 ? "said \"yes\", then\nleft" : "");
            t->post();
        }
        t->go(3);
        t->deleteRecord();
    }
    // Single quotes keep a path or a filter expression as one argument on the tool's command line.
    std::string q(const std::string& s) { return "'" + s + "'"; }
    TempDir dir;
};

// Lowercase "calls" is accepted as a table name. RATE prints with its two decimals, and OK prints
// as T or F. With --deleted, a column after RECNO marks deletion, as in "3,T,DELTA".
TEST_F(AdminTest, DumpCsvShowsVisibleRecordsWithRecnoFirst) {
    const AdminRun r = admin("dump " + q(dir.str()) + " calls");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "RECNO,CODE,DATE,RATE,OK,NOTES\n"
              "1,ACME,2024-03-01,89.50,T,\"said \"\"yes\"\", then\nleft\"\n"
              "2,CAFÉ,2024-03-02,90.50,F,\n");
    const AdminRun all = admin("dump " + q(dir.str()) + " CALLS --deleted");
    EXPECT_NE(all.out.find("3,T,DELTA,2024-03-03"), std::string::npos) << all.out;
}

// code = "CAF" matches CAFÉ, so string equality here compares only the right side's length. JSON
// prints numbers without padding and logicals as booleans, and no match prints "[]".
TEST_F(AdminTest, DumpJsonIsOneArrayKeyedByFieldName) {
    const AdminRun r = admin("dump " + q(dir.str()) + " CALLS --format json --filter " + q("code = \"CAF\""));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "[\n  {\"RECNO\": 2, \"CODE\": \"CAFÉ\", \"DATE\": \"2024-03-02\", \"RATE\": 90.5, \"OK\": false, "
              "\"NOTES\": \"\"}\n]\n");
    EXPECT_EQ(admin("dump " + q(dir.str()) + " CALLS --format json --filter " + q("code = [NONE]")).out, "[]\n");
}

// rate >= 90 counts only CAFÉ at 90.50; ACME's 89.50 fails and DELTA's 91.50 is deleted.
TEST_F(AdminTest, CountPrintsOnlyTheNumber) {
    EXPECT_EQ(admin("count " + q(dir.str()) + " CALLS").out, "2\n");
    EXPECT_EQ(admin("count " + q(dir.str()) + " CALLS --filter " + q("rate >= 90")).out, "1\n");
    EXPECT_EQ(admin("count " + q(dir.str()) + " CALLS --deleted").out, "3\n");
}

// Only substrings are checked. The record count includes the deleted row.
TEST_F(AdminTest, InfoDescribesTheTable) {
    const AdminRun r = admin("info " + q(dir.str()) + " CALLS");
    EXPECT_EQ(r.status, 0);
    for (const char* expected :
         {"0xF5", "1252", "Records:     3", "Encrypted:   no", "RATE       N   7  2", "NOTES      M  10  0"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

// Status 1 marks a data or expression failure and status 2 a usage error. withErrors adds the
// error stream to out, where the message is searched for.
TEST_F(AdminTest, FailuresSayWhatAndExitNonZero) {
    struct Case {
        std::string args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"dump " + q(dir.str()) + " NOPE", 1, "NOPE.DBF was not found"},
        {"count " + q(dir.str()) + " CALLS --filter " + q("code = "), 1, "position"},
        {"count " + q(dir.str()) + " CALLS --filter " + q("nofield = 'x'"), 1, "NOFIELD"},
        {"dump " + q(dir.str()) + " CALLS --format xml", 2, "csv or json"},
        {"frobnicate", 2, "unknown command"},
        {"dump " + q(dir.str()), 2, "expected DIR and TABLE"},
        {"count " + q(dir.str()) + " CALLS --bogus", 2, "unknown option"},
    };
    for (const auto& c : cases) {
        const AdminRun r = admin(c.args, true);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
}

}  // namespace

namespace {

// The demo folder holds 2000 accounts and encrypted CONTACTS, and check passes on it. Decrypt
// keeps the row count. After TRACES.CDX is removed, check fails with status 1 and names the table,
// and reindex of the lowercase table name alone mends it.
TEST(AdminDataFolder, CreateDataWithDemoEncryptsIndexesAndChecks) {
    TempDir dir;
    const std::string folder = "'" + dir.str() + "/hotel'";
    ASSERT_EQ(admin("create-data " + folder + " --demo").status, 0);
    EXPECT_EQ(admin("count " + folder + " ACCOUNT").out, "2000\n");
    EXPECT_NE(admin("info " + folder + " CONTACTS").out.find("Encrypted:   yes"), std::string::npos);
    const AdminRun checked = admin("check " + folder);
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out, "Every index agrees with its table\n");
    // A second create refuses to overwrite the folder.
    EXPECT_EQ(admin("create-data " + folder).status, 1);
    ASSERT_EQ(admin("decrypt " + folder).status, 0);
    EXPECT_NE(admin("info " + folder + " ACCOUNT").out.find("Encrypted:   no"), std::string::npos);
    EXPECT_EQ(admin("count " + folder + " ACCOUNT").out, "2000\n");
    // Every demo call already has its key: the key update has nothing to do.
    EXPECT_EQ(admin("update-keys " + folder).out, "0 sales calls and 0 traces got a key\n");

    // A lost index is found by check and mended by reindex of that table alone.
    std::filesystem::remove(dir.str() + "/hotel/TRACES.CDX");
    const AdminRun broken = admin("check " + folder);
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.out, "TRACES.DBF: the index file is missing; \"Index Files\" rebuilds it\n");
    EXPECT_EQ(admin("reindex " + folder + " traces", true).out, "Indexing Traces...\nAll Finished...Click Close...\n");
    EXPECT_EQ(admin("check " + folder).status, 0);
}

TEST(AdminDataFolder, DumpInATagsOrderAndSeek) {
    TempDir dir;
    Table::create(dir.str(), "CALLS.DBF",
                  {{"CODE", FieldType::Character, 6, 0, 0, 0}, {"DATE", FieldType::Date, 8, 0, 0, 0}});
    {
        // The block destroys the table, closing it before the tool reads the file.
        auto t = Table::open(dir.str(), "CALLS.DBF", {.exclusive = true});
        for (const auto& [code, day] :
             std::vector<std::pair<const char*, int>>{{"ACME", 3}, {"BETA", 1}, {"ACME", 1}, {"ACMEX", 2}}) {
            t->append();
            t->setText("CODE", code);
            t->setDate("DATE", Date::fromYmd(2026, 1, day));
            t->post();
        }
        t->rebuildIndex({{"CODE", "CODE+DTOS(DATE)", false, {}}, {"DATEDESC", "DTOS(DATE)", true, {}}});
    }
    const std::string d = "'" + dir.str() + "'";
    struct Case {
        std::string args, out;
    };
    // DATEDESC orders by date descending and keeps record order on ties (3 before 2 on 01-01).
    // Seeking ACME leaves out ACMEX, so the seek value is matched as the whole CODE part, and a
    // comma adds the date part. Tag names are accepted in any case.
    for (const Case& c :
         std::vector<Case>{{"--tag DATEDESC",
                            "RECNO,CODE,DATE\n1,ACME,2026-01-03\n4,ACMEX,2026-01-02\n3,ACME,2026-01-01\n"
                            "2,BETA,2026-01-01\n"},
                           {"--tag code --seek ACME", "RECNO,CODE,DATE\n3,ACME,2026-01-01\n1,ACME,2026-01-03\n"},
                           {"--tag CODE --seek ACME,20260103", "RECNO,CODE,DATE\n1,ACME,2026-01-03\n"},
                           {"--tag CODE --seek NONE", "RECNO,CODE,DATE\n"}}) {
        SCOPED_TRACE(c.args);
        const AdminRun r = admin("dump " + d + " CALLS " + c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
    }
    // Seeking without a tag is a usage error, status 2.
    EXPECT_EQ(admin("dump " + d + " CALLS --seek ACME").status, 2);
    const AdminRun missing = admin("dump " + d + " CALLS --tag NOSUCH", true);
    EXPECT_EQ(missing.status, 1);
    // The engine names what is missing; the admin tool says how to mend it, in its own commands.
    EXPECT_NE(missing.out.find("NOSUCH"), std::string::npos) << missing.out;
    EXPECT_NE(missing.out.find("vekvoro-admin reindex DIR"), std::string::npos) << missing.out;
}

}  // namespace
