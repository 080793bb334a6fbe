// vekvoro-admin export and import, end to end through the program.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/command_run.h"
#include "support/temp_dir.h"

namespace {

using Outcome = vv::test::CommandRun;
using vv::test::admin;

Outcome run(const std::string& command) { return vv::test::runCommand(command); }

// The demo folder is exported in full and the archive is restored into a second, empty folder.
// Once the archive is written, the test expects the EXPCALLS table in the source's Export folder
// to hold no records (count prints 0).
TEST(AdminExchange, ExportThenImportTheArchiveElsewhere) {
    vv::test::TempDir dir;
    const std::string data = dir.file("data"), out = dir.file("out"), other = dir.file("other");
    std::filesystem::create_directories(out);
    ASSERT_EQ(admin("create-data '" + data + "' --demo").status, 0);
    ASSERT_EQ(admin("create-data '" + other + "'").status, 0);

    const Outcome exported = admin("export '" + data + "' --to '" + out + "' --all");
    ASSERT_EQ(exported.status, 0) << exported.out;
    EXPECT_NE(exported.out.find("Calls Exported: "), std::string::npos);
    EXPECT_EQ(admin("count '" + data + "/Export' EXPCALLS").out, "0\n");
    // The archive is checked with unzip only where that tool exists. Its -t mode tests every entry
    // with the archive's password, so status 0 means each entry decrypts and its checksum holds.
    // The listing must also name EXPCALLS.DBF.
    if (std::filesystem::exists("/usr/bin/unzip")) {
        const Outcome listed = run("/usr/bin/unzip -P qmv472815 -t '" + out + "/VEKEXPORT.ZIP'");
        EXPECT_EQ(listed.status, 0) << listed.out;
        EXPECT_NE(listed.out.find("EXPCALLS.DBF"), std::string::npos);
    }
    // Nothing changed since: a second export of new records finds none and
    // leaves the archive as it was.
    EXPECT_NE(admin("export '" + data + "' --to '" + out + "'").out.find("There is nothing new to export."),
              std::string::npos);

    // The import must list each file it restores. Afterwards, info must report ACCOUNT in the
    // other folder as encrypted.
    const Outcome imported = admin("import '" + other + "' '" + out + "/VEKEXPORT.ZIP'");
    ASSERT_EQ(imported.status, 0) << imported.out;
    EXPECT_NE(imported.out.find("Restoring File EXPCALLS.DBF"), std::string::npos);
    EXPECT_NE(admin("info '" + other + "' ACCOUNT").out.find("Encrypted:   yes"), std::string::npos);
}

// Status 2 marks a malformed command line, such as export without --to or import without an
// archive. Status 1 marks a well-formed command that fails while running: a destination folder
// that does not exist, or an archive file that is missing and is named in the output.
TEST(AdminExchange, WrongArgumentsAndBadDestinationsSaySo) {
    vv::test::TempDir dir;
    EXPECT_EQ(admin("export '" + dir.str() + "'").status, 2);
    EXPECT_EQ(admin("import '" + dir.str() + "'").status, 2);
    ASSERT_EQ(admin("create-data '" + dir.file("data") + "'").status, 0);
    const Outcome refused = admin("export '" + dir.file("data") + "' --to '" + dir.file("no/such") + "'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("Can Not Perform Export Process!"), std::string::npos) << refused.out;
    const Outcome missing = admin("import '" + dir.file("data") + "' '" + dir.file("none.zip") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("none.zip"), std::string::npos) << missing.out;
}

// The folder vek only supplies a full export archive. The folder data then goes through a dry run,
// a refused and a forced import, a real import with two undos, and a journal check.
TEST(AdminExchange, DryRunUndoLocalWorkAndTheJournal) {
    vv::test::TempDir dir;
    const std::string data = dir.file("data"), vek = dir.file("vek"), out = dir.file("out");
    std::filesystem::create_directories(out);
    ASSERT_EQ(admin("create-data '" + vek + "' --demo").status, 0);
    ASSERT_EQ(admin("create-data '" + data + "' --demo").status, 0);
    // The full edition's lookup files, with its own calls among them.
    ASSERT_EQ(admin("export '" + vek + "' --to '" + out + "' --all").status, 0);
    const std::string archive = out + "/VEKEXPORT.ZIP";

    // The dry run reports what each file would get, under lines such as "EXPCALLS.DBF: ". It must
    // leave the data folder without an EXPCALLS.DBF.
    const Outcome dry = admin("import '" + data + "' '" + archive + "' --dry-run");
    ASSERT_EQ(dry.status, 0) << dry.out;
    EXPECT_NE(dry.out.find("EXPCALLS.DBF: "), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("Nothing was changed (--dry-run)."), std::string::npos) << dry.out;
    EXPECT_FALSE(std::filesystem::exists(data + "/EXPCALLS.DBF"));

    // Replacing the data folder's own calls needs saying so.
    if (!std::filesystem::exists("/usr/bin/zip")) GTEST_SKIP() << "no zip to make the archive with";
    // The folder's own call table and its memo file are copied beside the folder and zipped under
    // the archive password. Importing that archive would replace calls the folder already holds.
    std::filesystem::copy_file(data + "/SALECALL.DBF", dir.file("SALECALL.DBF"));
    std::filesystem::copy_file(data + "/SALECALL.FPT", dir.file("SALECALL.FPT"));
    const std::string calls = dir.file("calls.zip");
    ASSERT_EQ(run("cd '" + dir.str() + "' && /usr/bin/zip -q -P qmv472815 calls.zip SALECALL.DBF SALECALL.FPT").status,
              0);
    // Without --replace-local-work the import stops with status 1 and names the table whose
    // records are not yet exported. With the flag, the same archive goes through with status 0.
    const Outcome asked = admin("import '" + data + "' '" + calls + "'");
    EXPECT_EQ(asked.status, 1);
    EXPECT_NE(asked.out.find("SALECALL.DBF: "), std::string::npos) << asked.out;
    EXPECT_NE(asked.out.find("records not yet exported"), std::string::npos) << asked.out;
    EXPECT_EQ(admin("import '" + data + "' '" + calls + "' --replace-local-work").status, 0);

    // A real import keeps the files it replaced and prints where. The first --undo removes the
    // EXPCALLS.DBF that import added. A second --undo has no import left to reverse and fails with
    // status 1.
    const Outcome imported = admin("import '" + data + "' '" + archive + "'");
    ASSERT_EQ(imported.status, 0) << imported.out;
    EXPECT_NE(imported.out.find("The replaced files were kept in "), std::string::npos) << imported.out;
    EXPECT_TRUE(std::filesystem::exists(data + "/EXPCALLS.DBF"));
    const Outcome undone = admin("import '" + data + "' --undo");
    ASSERT_EQ(undone.status, 0) << undone.out;
    EXPECT_FALSE(std::filesystem::exists(data + "/EXPCALLS.DBF"));
    EXPECT_EQ(admin("import '" + data + "' --undo").status, 1);

    // Each expected phrase only has to appear somewhere in the journal's output, in any order.
    // Together they cover the dry run, the cancelled import, the undo and the refused second undo.
    const Outcome journal = admin("journal '" + data + "'");
    EXPECT_EQ(journal.status, 0);
    for (const char* line : {"import --dry-run", "cancelled", "undo", "refused: There is no import to undo."})
        EXPECT_NE(journal.out.find(line), std::string::npos) << line << "\n" << journal.out;
}

}  // namespace
