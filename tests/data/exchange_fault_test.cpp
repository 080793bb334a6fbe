// The import, its undo and the export stopped at every change they make to
// the disk in turn (a file made, written, synced, renamed or removed, a
// folder made or removed), with what was not synced lost as in a power cut:
// the next recovery finds the old files or the new ones, never a mix, every
// table whole, and no staged copy left in clear; an export leaves the last
// archive or a whole new one, and nothing it should ship is lost. No child
// processes, so this runs on every platform; the kill tests of
// import_crash_test.cpp and export_crash_test.cpp stay beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/import_fixture.h"
#include "data/archive_keys.h"
#include "data/exchange_state.h"
#include "data/index_rebuild.h"
#include "data/paths.h"
#include "support/fault_injection_file_system.h"

namespace vv::data {
namespace {

namespace fs = std::filesystem;
using test::dataFiles;
using test::stagingFolders;

// Stopping a run at each of its changes in turn, on the real disk.
struct FaultSteps {
    // The changes `run` makes to the disk when nothing stops it.
    template <typename Run>
    static uint64_t changesOf(const Run& run) {
        vv::test::FaultInjectionFileSystem files(db::FileSystem::local());
        run(files);
        return files.changeCount();
    }

    // The changes to stop at: every one, or with VV_FAULT_STRIDE=n every
    // nth and the last (the Windows run under Wine, where each stop costs
    // seconds; every change is covered on Linux).
    static std::vector<uint64_t> stopPoints(uint64_t changes) {
        const char* text = std::getenv("VV_FAULT_STRIDE");
        const uint64_t stride = text ? std::max<uint64_t>(1, std::strtoull(text, nullptr, 10)) : 1;
        std::vector<uint64_t> points;
        for (uint64_t k = 1; k <= changes; k += stride) points.push_back(k);
        if (!points.empty() && points.back() != changes) points.push_back(changes);
        return points;
    }

    // Runs `run`, stopping the program at its `k`th change; true when it got there.
    template <typename Run>
    static bool stoppedAt(uint64_t k, const Run& run) {
        vv::test::FaultInjectionFileSystem files(db::FileSystem::local());
        files.stopAtChange(k);
        try {
            run(files);
        } catch (const std::exception&) {
            // The program stopped; what it left is what the test looks at.
        }
        return files.stopped();
    }
};

class ExchangeFaultTest : public test::ImportFixture {
protected:
    ImportRequest request(db::FileSystem* files = nullptr) const {
        ImportRequest r{data, archive, {}};
        r.fileSystem = files;
        return r;
    }

    template <typename Run>
    uint64_t changesOf(const Run& run) {
        return FaultSteps::changesOf(run);
    }
    template <typename Run>
    bool stoppedAt(uint64_t k, const Run& run) {
        return FaultSteps::stoppedAt(k, run);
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
    for (const uint64_t k : FaultSteps::stopPoints(changes)) {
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
    for (const uint64_t k : FaultSteps::stopPoints(changes)) {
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
    for (const uint64_t k : FaultSteps::stopPoints(changes)) {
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

// A data folder exported at noon, then changed in the afternoon (a call
// edited, a trace completed, a call added, each stamped MODIFIED = today as
// the noon export stamped EXPORTED): the afternoon export ships those three.
class ExportFaultTest : public ::testing::Test {
protected:
    static inline const db::Date kToday = db::Date::fromYmd(2026, 3, 16);
    static inline const db::Date kLastWeek = kToday.addDays(-7);

    void SetUp() override {
        master = dir.file("master");
        masterOut = dir.file("master-out");
        createDataFolder(master, {});
        indexNewDataFolder(master, {});
        fs::create_directories(masterOut);
        setLastExportDate(master, kLastWeek);
        add("SALECALL.DBF", "CALL-EDITED", kToday.addDays(-1), kLastWeek);
        add("SALECALL.DBF", "CALL-KEPT", kToday.addDays(-1), kLastWeek);
        add("TRACES.DBF", "TRACE-DONE", kToday.addDays(-1), kLastWeek);
        add("SALES.DBF", "SALE-KEPT", kToday.addDays(-1), kLastWeek);
        ASSERT_EQ(runExport({master, masterOut, ExportChoice::New, kToday, {}}).outcome, ExportOutcome::Finished);
        noonArchive = test::readFile(masterOut + "/VEKEXPORT.ZIP");
        change("SALECALL.DBF", "CALL-EDITED", "MEMO", "Moved to Friday");
        change("TRACES.DBF", "TRACE-DONE", "STATUS", "C");
        add("SALECALL.DBF", "CALL-NEW", kToday, db::Date());
        for (const char* t : {"SALECALL.DBF", "TRACES.DBF", "SALES.DBF"})
            records[t] = db::Table::open(master, t)->recordCount();
    }

    void add(const char* table, const std::string& key, db::Date modified, db::Date exported) {
        auto t = db::Table::open(master, table);
        t->append();
        t->setText("KEY", key);
        if (t->hasField("FILE_CODE")) t->setText("FILE_CODE", key.substr(0, 10));
        t->setDate("MODIFIED", modified);
        t->setDate("EXPORTED", exported);
        t->post();
    }
    void change(const char* table, const std::string& key, const char* field, const std::string& value) {
        auto t = db::Table::open(master, table);
        for (t->first(); !t->eof() && t->getText("KEY").rfind(key, 0) != 0; t->next()) {
        }
        ASSERT_FALSE(t->eof()) << key;
        t->edit();
        t->setText(field, value);
        t->setDate("MODIFIED", kToday);
        t->post();
    }

    // A copy of the folder and the destination as the afternoon finds them.
    void fresh(uint64_t k) {
        data = dir.file("data" + std::to_string(k));
        out = dir.file("out" + std::to_string(k));
        fs::copy(master, data, fs::copy_options::recursive);
        fs::copy(masterOut, out, fs::copy_options::recursive);
    }

    ExportRequest request(db::FileSystem* files = nullptr) const {
        ExportRequest r{data, out, ExportChoice::New, kToday, {}};
        r.fileSystem = files;
        return r;
    }

    std::multiset<std::string> keysIn(const std::string& archive) {
        return test::keysInArchive(archive, dir.file("check" + std::to_string(++checks)));
    }

    // After a stop: every table whole with every record in every tag, no
    // record gone; the archive the noon one or a whole new one (its keys).
    std::multiset<std::string> checkStoppedRun(uint64_t k, int& old, int& placed) {
        for (const auto& p : checkIndexes(data))
            ADD_FAILURE() << "stop at change " << k << ": " << p.table << ": " << p.message;
        for (const auto& [table, count] : records)
            EXPECT_EQ(db::Table::open(data, table)->recordCount(), count) << table << ", stop at change " << k;
        const std::string archive = out + "/VEKEXPORT.ZIP";
        EXPECT_TRUE(fs::exists(archive)) << "no VEKEXPORT.ZIP after a stop at change " << k;
        if (test::readFile(archive) == noonArchive) {
            ++old;
            return {};
        }
        ++placed;
        const auto keys = keysIn(archive);
        EXPECT_EQ(keys, afternoon) << "a new archive but not the whole one, stop at change " << k;
        return keys;
    }

    vv::test::TempDir dir;
    std::string master, masterOut, data, out, noonArchive;
    std::map<std::string, uint32_t> records;
    const std::multiset<std::string> afternoon{"CALL-EDITED", "CALL-NEW", "TRACE-DONE"};
    int checks = 0;
};

TEST_F(ExportFaultTest, ExportStoppedAtEveryChangeLosesNothingAndLeavesAWholeArchive) {
    fresh(0);
    const auto exportRun = [&](db::FileSystem& files) {
        const auto r = runExport(request(&files));
        EXPECT_EQ(r.outcome, ExportOutcome::Finished) << r.problem;
    };
    const uint64_t changes = FaultSteps::changesOf(exportRun);
    EXPECT_EQ(keysIn(out + "/VEKEXPORT.ZIP"), afternoon) << "the afternoon's changes, each once";
    ASSERT_GT(changes, 20u);
    int old = 0, placed = 0;
    for (const uint64_t k : FaultSteps::stopPoints(changes)) {
        fresh(k);
        ASSERT_TRUE(FaultSteps::stoppedAt(k, [&](db::FileSystem& files) { runExport(request(&files)); })) << k;
        const auto shipped = checkStoppedRun(k, old, placed);
        // The next export ships what the stopped one did not, each once;
        // what went may go again, never less.
        const auto next = runExport(request());
        std::multiset<std::string> again;
        if (next.outcome == ExportOutcome::Finished)
            again = keysIn(next.archivePath);
        else
            EXPECT_EQ(next.outcome, ExportOutcome::NothingNew) << k << ": " << next.problem;
        for (const auto& key : afternoon) {
            EXPECT_LE(again.count(key), 1u) << key << " twice in one archive, stop at change " << k;
            EXPECT_TRUE(shipped.count(key) || again.count(key)) << key << " lost, stop at change " << k;
        }
        for (const auto& key : again)
            EXPECT_TRUE(afternoon.count(key)) << key << " shipped again, stop at change " << k;
        EXPECT_TRUE(checkIndexes(data).empty()) << k;
        // And then nothing is left to ship.
        EXPECT_EQ(runExport(request()).outcome, ExportOutcome::NothingNew) << k;
        fs::remove_all(data);
        fs::remove_all(out);
    }
    EXPECT_GT(old, 0);
    EXPECT_GT(placed, 0);
    std::cout << "export: " << changes << " changes, stopped at each (" << old << " with the noon archive, " << placed
              << " with the new one)\n";
}

}  // namespace
}  // namespace vv::data
