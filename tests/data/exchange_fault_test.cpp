// The import and its undo stopped at every change they make to the disk in
// turn (a file made, written, synced, renamed or removed, a folder made or
// removed), with what was not synced lost as in a power cut: the next
// recovery finds the old files or the new ones, never a mix, every table
// whole, and no staged copy left in clear. No child processes, so this runs
// on every platform; the kill tests of import_crash_test.cpp stay beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "data/import_fixture.h"
#include "data/index_rebuild.h"
#include "support/fault_injection_file_system.h"

namespace vv::data {
namespace {

namespace fs = std::filesystem;
using test::dataFiles;
using test::stagingFolders;

class ExchangeFaultTest : public test::ImportFixture {
protected:
    ImportRequest request(db::FileSystem* files = nullptr) const {
        ImportRequest r{data, archive, {}};
        r.fileSystem = files;
        return r;
    }

    // The changes `run` makes to the disk when nothing stops it.
    template <typename Run>
    uint64_t changesOf(const Run& run) {
        vv::test::FaultInjectionFileSystem files(db::FileSystem::local());
        run(files);
        return files.changeCount();
    }

    // Runs `run`, stopping the program at its `k`th change; true when it got there.
    template <typename Run>
    bool stoppedAt(uint64_t k, const Run& run) {
        vv::test::FaultInjectionFileSystem files(db::FileSystem::local());
        files.stopAtChange(k);
        try {
            run(files);
        } catch (const std::exception&) {
            // The program stopped; what it left is what the test looks at.
        }
        return files.stopped();
    }

    // What the next start finds, after it recovered: the old files or the
    // new, whole, and nothing in clear outside the encrypted tables.
    std::string recoveredState(uint64_t k) {
        recoverInterruptedImport(data);
        EXPECT_EQ(stagingFolders(data), 0) << "a staged copy outlived the run stopped at change " << k;
        const auto now = dataFiles(data);
        if (now == oldFiles) return "old";
        if (now == newFiles) return "new";
        ADD_FAILURE() << "a mix after a stop at change " << k;
        return "mixed";
    }
};

TEST_F(ExchangeFaultTest, ImportStoppedAtEveryChangeLeavesTheOldFilesOrTheNew) {
    fresh(1);
    const auto import = [&](db::FileSystem& files) { runImport(request(&files)); };
    const uint64_t changes = changesOf(import);
    ASSERT_GT(changes, 10u);
    int old = 0, fresh_ = 0;
    for (uint64_t k = 1; k <= changes; ++k) {
        fresh(static_cast<int>(100 + k));
        ASSERT_TRUE(stoppedAt(k, import)) << k;
        const std::string state = recoveredState(k);
        (state == "new" ? fresh_ : old) += 1;
        // And the folder takes the import as if nothing had happened.
        runImport(request());
        EXPECT_TRUE(dataFiles(data) == newFiles) << k;
        fs::remove_all(data);
    }
    EXPECT_GT(old, 0);
    EXPECT_GT(fresh_, 0);
    std::cout << "import: " << changes << " changes, stopped at each (" << old << " old, " << fresh_ << " new)\n";
}

TEST_F(ExchangeFaultTest, UndoStoppedAtEveryChangeLeavesTheImportOrItsUndoing) {
    fresh(1);
    runImport(request());
    const auto undo = [&](db::FileSystem& files) { undoLastImport(data, {}, files); };
    const uint64_t changes = changesOf(undo);
    ASSERT_EQ(dataFiles(data), oldFiles);
    ASSERT_GT(changes, 5u);
    for (uint64_t k = 1; k <= changes; ++k) {
        fresh(static_cast<int>(300 + k));
        runImport(request());
        ASSERT_TRUE(stoppedAt(k, undo)) << k;
        if (recoveredState(k) == "new") {
            // The undo did not happen: it can be done now, exactly once.
            undoLastImport(data);
            EXPECT_TRUE(dataFiles(data) == oldFiles) << k;
        }
        // Whether the undo finished or was rolled back, the import is undone at most once.
        try {
            undoLastImport(data);
            ADD_FAILURE() << "undone twice after a stop at change " << k;
        } catch (const ImportRefused& e) {
            EXPECT_STREQ(e.what(), "There is no import to undo.") << k;
        }
        fs::remove_all(data);
    }
    std::cout << "undo: " << changes << " changes, stopped at each\n";
}

// An import stopped half way and rolled back leaves the import before it
// in place; the undo that follows takes back only what the stopped import
// had finished, never the import before it.
TEST_F(ExchangeFaultTest, UndoAfterAStoppedImportRestoresTheStateBeforeIt) {
    const std::string vek2 = dir.file("vek2");
    fs::copy(vek, vek2, fs::copy_options::recursive);
    {
        auto t = db::Table::open(vek2, "MASTPER.DBF");
        t->append();
        t->setText(t->fields()[0].name, "ZZ");
        t->post();
    }
    const std::string second = dir.file("SECOND.ZIP");
    writeEncryptedZip(second, {{"MASTPER.DBF", vek2 + "/MASTPER.DBF"}}, kExchangePassword);
    const auto importSecond = [&](db::FileSystem& files) {
        ImportRequest r{data, second, {}};
        r.fileSystem = &files;
        runImport(r);
    };
    // Keep folders with a manifest: replacements that began.
    auto keepFolderCount = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(data + "/Imports"))
            n += e.is_directory() && fs::exists(e.path() / "MANIFEST.TXT") ? 1 : 0;
        return n;
    };
    fresh(1);
    runImport(request());
    const uint64_t changes = changesOf(importSecond);
    ASSERT_GT(changes, 5u);
    for (uint64_t k = 1; k <= changes; ++k) {
        fresh(static_cast<int>(500 + k));
        runImport(request());
        const int keptBefore = keepFolderCount();
        ASSERT_TRUE(stoppedAt(k, importSecond)) << k;
        recoverInterruptedImport(data);
        EXPECT_EQ(stagingFolders(data), 0) << k;
        const bool reachedTheReplacement = keepFolderCount() > keptBefore;
        try {
            undoLastImport(data);
        } catch (const ImportRefused& e) {
            // Rolled back: nothing of it to undo.
            EXPECT_TRUE(reachedTheReplacement) << k << ": " << e.what();
        }
        // Stopped before it changed anything, the second import never
        // happened and the undo takes back the first; once it had begun the
        // replacement, the state before it is the first import's.
        EXPECT_TRUE(dataFiles(data) == (reachedTheReplacement ? newFiles : oldFiles)) << k;
        fs::remove_all(data);
    }
    std::cout << "second import: " << changes << " changes, stopped at each, then undone\n";
}

// The folder is left half replaced (old files in the keep folder, some new
// ones in place) until something takes it up: whatever does, the program's
// start, a check, a rebuild, the encryption, puts it back first.
TEST_F(ExchangeFaultTest, EveryTakeUpOfTheFolderPutsAStoppedImportRight) {
    const struct {
        const char* what;
        std::function<void()> takeUp;
    } cases[] = {
        {"the program's start", [&] { finishInterruptedConversions(data); }},
        {"check",
         [&] {
             for (const auto& p : checkIndexes(data, {}))
                 EXPECT_EQ(p.message.find("the table is missing"), std::string::npos) << p.table << ": " << p.message;
         }},
        {"reindex", [&] { rebuildIndexes(data, {}, {}); }},
        {"encrypt", [&] { encryptTables(data); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        fresh(700 + n++);
        vv::test::FaultInjectionFileSystem files(db::FileSystem::local());
        ImportHooks hooks;
        int kept = 0;
        hooks.checkpoint = [&](std::string_view step) {
            if (step == "old file kept" && ++kept == 2) files.stopAtChange(1);
        };
        try {
            runImport(request(&files), hooks);
        } catch (const std::exception&) {
            // Stopped half way through the replacement.
        }
        ASSERT_TRUE(files.stopped()) << c.what;
        c.takeUp();
        // A rebuild makes index files anew: the tables are compared.
        auto withoutIndexes = [](std::map<std::string, std::string> files) {
            std::erase_if(files, [](const auto& f) { return f.first.ends_with(".CDX"); });
            return files;
        };
        EXPECT_TRUE(withoutIndexes(dataFiles(data)) == withoutIndexes(oldFiles)) << c.what;
        EXPECT_EQ(stagingFolders(data), 0) << c.what;
        fs::remove_all(data);
    }
}

}  // namespace
}  // namespace vv::data
