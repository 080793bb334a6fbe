// The import and its undo killed at every step of the replacement in a
// child process: afterwards the data folder holds the old files or the new
// ones, never a mix. Two imports at once while a third user holds a table.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/import_fixture.h"

namespace vv::data {
namespace {

namespace fs = std::filesystem;
using test::dataFiles;
using test::tableRecords;

class ImportCrashTest : public test::ImportFixture {
protected:
    // Runs `work` in a child killed at its `stopAt`th checkpoint.
    template <typename Work>
    bool killedAt(int stopAt, const Work& work) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int seen = 0;
            ImportHooks hooks;
            hooks.checkpoint = [&](std::string_view) {
                if (++seen == stopAt) ::kill(::getpid(), SIGKILL);
            };
            try {
                work(hooks);
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
};

TEST_F(ImportCrashTest, KilledAtEveryStepTheFolderHoldsTheOldFilesOrTheNew) {
    fresh(1);
    int steps = 0;
    ImportHooks counting;
    counting.checkpoint = [&](std::string_view) { ++steps; };
    runImport({data, archive, {}}, counting);
    ASSERT_GT(steps, 8);
    for (int k = 1; k <= steps; ++k) {
        fresh(100 + k);
        ASSERT_TRUE(killedAt(k, [&](const ImportHooks& hooks) { runImport({data, archive, {}}, hooks); })) << k;
        // The next import (or undo, or the window's opening) finishes the story.
        recoverInterruptedImport(data);
        const auto now = dataFiles(data);
        EXPECT_TRUE(now == oldFiles || now == newFiles) << "a mix after a kill at step " << k;
        // And the folder takes the import as if nothing happened.
        runImport({data, archive, {}});
        const auto after = dataFiles(data);
        std::string differ;
        for (const auto& [name, bytes] : after)
            if (!newFiles.count(name) || newFiles.at(name) != bytes) differ += " " + name;
        for (const auto& [name, bytes] : newFiles)
            if (!after.count(name)) differ += " -" + name;
        EXPECT_EQ(differ, "") << k;
    }
}

TEST_F(ImportCrashTest, UndoKilledAtEveryStepLeavesTheImportOrItsUndoing) {
    fresh(1);
    runImport({data, archive, {}});
    int steps = 0;
    ImportHooks counting;
    counting.checkpoint = [&](std::string_view) { ++steps; };
    undoLastImport(data, counting);
    EXPECT_TRUE(dataFiles(data) == oldFiles);
    ASSERT_GT(steps, 4);
    for (int k = 1; k <= steps; ++k) {
        fresh(200 + k);
        runImport({data, archive, {}});
        ASSERT_TRUE(killedAt(k, [&](const ImportHooks& hooks) { undoLastImport(data, hooks); })) << k;
        recoverInterruptedImport(data);
        const auto now = dataFiles(data);
        EXPECT_TRUE(now == oldFiles || now == newFiles) << "a mix after a kill at step " << k;
        if (now == newFiles) {
            undoLastImport(data);
            EXPECT_TRUE(dataFiles(data) == oldFiles) << k;
        }
    }
}

TEST_F(ImportCrashTest, TwoImportsWhileAThirdUserHoldsATable) {
    // A second archive whose tables differ from the first one's.
    const std::string vek2 = dir.file("vek2");
    fs::copy(vek, vek2, fs::copy_options::recursive);
    for (const char* table : {"MASTPER.DBF", "SALECODE.DBF"}) {
        auto t = db::Table::open(vek2, table);
        t->append();
        t->setText(t->fields()[0].name, "ZZ");
        t->post();
    }
    const std::string archive2 = dir.file("SECOND.ZIP");
    writeEncryptedZip(archive2, {{"MASTPER.DBF", vek2 + "/MASTPER.DBF"}, {"SALECODE.DBF", vek2 + "/SALECODE.DBF"}},
                      kExchangePassword);
    writeEncryptedZip(archive, {{"MASTPER.DBF", vek + "/MASTPER.DBF"}, {"SALECODE.DBF", vek + "/SALECODE.DBF"}},
                      kExchangePassword);
    fresh(1);
    const auto before = dataFiles(data);

    auto importInChild = [&](const std::string& from) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                runImport({data, from, {}});
            } catch (const ImportRefused&) {
                ::_exit(1);
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        return pid;
    };
    auto exitCode = [](pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
    };

    {
        auto third = db::Table::open(data, "SALECODE.DBF");  // another user's window
        const pid_t a = importInChild(archive), b = importInChild(archive2);
        EXPECT_EQ(exitCode(a), 1);
        EXPECT_EQ(exitCode(b), 1);
        EXPECT_TRUE(dataFiles(data) == before);
    }
    for (int round = 0; round < 3; ++round) {
        const pid_t a = importInChild(archive), b = importInChild(archive2);
        const int ca = exitCode(a), cb = exitCode(b);
        EXPECT_TRUE((ca == 0 || ca == 1) && (cb == 0 || cb == 1) && (ca == 0 || cb == 0)) << ca << " " << cb;
        // By the records: the import gives each table an index, which the header notes.
        const auto tables = [](const std::string& folder) {
            return tableRecords(folder, "MASTPER.DBF") + tableRecords(folder, "SALECODE.DBF");
        };
        const bool first = tables(data) == tables(vek);
        const bool second = tables(data) == tables(vek2);
        EXPECT_TRUE(first || second) << "tables of two archives mixed in round " << round;
    }
}

}  // namespace
}  // namespace vv::data
