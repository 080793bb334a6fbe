// The export killed at chosen and at random moments, in a child process:
// whatever moment it dies at, every changed record is afterwards in an
// archive, in the outbox or still chosen by "Export New", and the next run
// puts every one of them into an archive. Two exports at once: one waits
// for nothing and changes nothing.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "data/catalogue.h"
#include "data/data_folder.h"
#include "data/exchange_state.h"
#include "data/import_run.h"
#include "data/export_run.h"
#include "data/paths.h"
#include "data/zip_archive.h"
#include "db/error.h"
#include "db/table.h"
#include "support/temp_dir.h"

namespace vv::data {
namespace {

namespace fs = std::filesystem;
using db::Date;

const Date kToday = Date::fromYmd(2026, 3, 16);
const Date kLastWeek = kToday.addDays(-7);
const Date kYesterday = kToday.addDays(-1);

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void addRecords(const std::string& data, const char* table, int count, int changedEvery, const std::string& prefix) {
    auto t = db::Table::open(data, table);
    for (int i = 0; i < count; ++i) {
        t->append();
        if (t->hasField("FILE_CODE")) t->setText("FILE_CODE", "F" + std::to_string(i));
        t->setText("KEY", prefix + std::to_string(i));
        if (t->hasField("DATE")) t->setDate("DATE", kToday.addDays(-i));
        if (t->hasField("MEMO")) t->setText("MEMO", "Notes of " + prefix + std::to_string(i));
        const bool changed = i % changedEvery != 0;
        t->setDate("MODIFIED", changed ? kYesterday : kLastWeek);
        t->setDate("EXPORTED", kLastWeek);
        t->post();
    }
}

// Keys of the records of `folder`'s export tables (or of a data folder's
// sources); `chosenOnly` keeps those "Export New" would take.
std::set<std::string> keysOf(const std::string& folder, const std::vector<const char*>& tables, bool chosenOnly) {
    std::set<std::string> keys;
    for (const char* name : tables) {
        auto t = db::Table::open(folder, name);
        for (t->first(); !t->eof(); t->next()) {
            if (chosenOnly && !chosenForExport(t->getDate("MODIFIED"), t->getDate("EXPORTED"), ExportChoice::New))
                continue;
            keys.insert(trimmed(t->getText("KEY")));
        }
    }
    return keys;
}

const std::vector<const char*> kSources = {"SALECALL.DBF", "TRACES.DBF", "SALES.DBF"};
const std::vector<const char*> kOutbox = {"EXPCALLS.DBF", "EXPTRACE.DBF", "EXPSALES.DBF"};

class ExportCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A template folder, copied afresh for every run.
        master = dir.file("master");
        createDataFolder(master, {});
        setLastExportDate(master, kLastWeek);
        addRecords(master, "SALECALL.DBF", 8, 3, "C");
        addRecords(master, "TRACES.DBF", 6, 3, "T");
        addRecords(master, "SALES.DBF", 5, 4, "S");
        // Left in the outbox by an earlier run whose archive failed.
        auto t = db::Table::open(exportFolder(master), "EXPCALLS.DBF");
        t->append();
        t->setText("KEY", "CARRIED");
        t->setText("MEMO", "from before");
        t->post();
        t->close();
        mustGo = keysOf(master, kSources, true);
        mustGo.insert("CARRIED");
    }

    // A fresh copy of the template and an empty destination.
    void fresh(int n) {
        data = dir.file("data" + std::to_string(n));
        out = dir.file("out" + std::to_string(n));
        fs::copy(master, data, fs::copy_options::recursive);
        fs::create_directories(out);
    }

    std::set<std::string> archived() {
        std::set<std::string> keys;
        for (const auto& e : fs::directory_iterator(out)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("VEKEXPORT", 0) != 0 || e.path().extension() != ".ZIP") continue;
            const std::string check = dir.file("check" + std::to_string(++checks));
            fs::create_directories(check);
            ZipReader reader(e.path().string(), kExchangePassword);
            for (std::size_t i = 0; i < reader.entries().size(); ++i)
                reader.extract(i, check + "/" + reader.entries()[i].name);
            for (const auto& k : keysOf(check, kOutbox, false)) keys.insert(k);
        }
        return keys;
    }

    // The invariant right after a run ended however it ended.
    // What is in an archive, in the outbox or chosen now.
    std::set<std::string> accountedFor() {
        std::set<std::string> somewhere = archived();
        // While OUTBOX.SENT is there the outbox's records are in an archive,
        // and the outbox may be half made anew.
        if (!fs::exists(exportFolder(data) + "OUTBOX.SENT"))
            for (const auto& k : keysOf(exportFolder(data), kOutbox, false)) somewhere.insert(k);
        for (const auto& k : keysOf(data, kSources, true)) somewhere.insert(k);
        return somewhere;
    }

    void expectNothingLost(const std::string& when) { expectNothingLost(mustGo, when); }
    void expectNothingLost(const std::set<std::string>& expected, const std::string& when) {
        const std::set<std::string> somewhere = accountedFor();
        for (const auto& k : expected) EXPECT_EQ(somewhere.count(k), 1u) << k << " lost " << when;
        // And the next run, undisturbed, puts every one into an archive.
        // (Nothing new when the stopped run had already placed its archive.)
        const auto r = runExport({data, out, ExportChoice::New, kToday, {}});
        ASSERT_TRUE(r.outcome == ExportOutcome::Finished || r.outcome == ExportOutcome::NothingNew)
            << r.problem << " " << when;
        const auto keys = archived();
        for (const auto& k : expected) EXPECT_EQ(keys.count(k), 1u) << k << " not in any archive " << when;
        EXPECT_TRUE(keysOf(data, kSources, true).empty()) << when;
        EXPECT_TRUE(keysOf(exportFolder(data), kOutbox, false).empty()) << when;
    }

    // Runs the export in a child killed at its `stopAt`th checkpoint;
    // true when the child was killed there.
    bool killedAtCheckpoint(int stopAt) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int seen = 0;
            ExportHooks hooks;
            hooks.checkpoint = [&](std::string_view) {
                if (++seen == stopAt) ::kill(::getpid(), SIGKILL);
            };
            try {
                runExport({data, out, ExportChoice::New, kToday, {}}, hooks);
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    test::TempDir dir;
    std::string master, data, out;
    std::set<std::string> mustGo;
    int checks = 0;
};

TEST_F(ExportCrashTest, KilledAtEveryStepNoRecordIsLost) {
    // How many checkpoints a whole run passes.
    fresh(0);
    std::vector<std::string> steps;
    ExportHooks counting;
    counting.checkpoint = [&](std::string_view step) { steps.emplace_back(step); };
    ASSERT_EQ(runExport({data, out, ExportChoice::New, kToday, {}}, counting).outcome, ExportOutcome::Finished);
    ASSERT_GT(steps.size(), 30u);
    for (const char* step : {"start", "staged", "archive written", "archive placed", "marked", "emptied", "done"})
        EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << step;

    for (int k = 1; k <= static_cast<int>(steps.size()); ++k) {
        fresh(k);
        if (k % 2 == 0) {
            // Every other time a run before this one left an archive, which
            // must survive too, and every record has changed again since.
            ASSERT_EQ(runExport({data, out, ExportChoice::New, kToday, {}}).outcome, ExportOutcome::Finished);
            for (const char* name : kSources) {
                auto t = db::Table::open(data, name);
                for (t->first(); !t->eof(); t->next()) {
                    t->edit();
                    t->setDate("MODIFIED", kYesterday);
                    t->setDate("EXPORTED", kLastWeek);
                    t->post();
                }
            }
        }
        const std::set<std::string> expected = accountedFor();
        ASSERT_GE(expected.size(), mustGo.size());
        const std::string when =
            "killed at step " + std::to_string(k) + " (" + steps[static_cast<std::size_t>(k - 1)] + ")";
        ASSERT_TRUE(killedAtCheckpoint(k)) << when;
        expectNothingLost(expected, when);
        if (HasFailure()) break;
        std::error_code ec;
        fs::remove_all(data, ec);
        fs::remove_all(out, ec);
    }
}

TEST_F(ExportCrashTest, KilledAtRandomMomentsNoRecordIsLost) {
    fresh(0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runExport({data, out, ExportChoice::New, kToday, {}}).outcome, ExportOutcome::Finished);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::mt19937 random(16);
    for (int n = 1; n <= 20; ++n) {
        fresh(n);
        const auto delay = std::chrono::microseconds(random() % static_cast<unsigned>(whole.count() + 1));
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                runExport({data, out, ExportChoice::New, kToday, {}});
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        expectNothingLost("killed after " + std::to_string(delay.count()) + " us");
        if (HasFailure()) break;
    }
}

TEST_F(ExportCrashTest, TwoProcessesExportingAtOnce) {
    fresh(1);
    const std::string out2 = dir.file("out-b");
    fs::create_directories(out2);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The first user's run stops half way, holding its lock...
    const pid_t first = ::fork();
    if (first == 0) {
        ExportHooks hooks;
        hooks.checkpoint = [&](std::string_view step) {
            if (step != "staged") return;
            const char c = 'x';
            (void)!::write(ready[1], &c, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        };
        const auto r = runExport({data, out, ExportChoice::New, kToday, {}}, hooks);
        ::_exit(r.outcome == ExportOutcome::Finished ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // ...while the second user's run is refused and changes nothing.
    const pid_t second = ::fork();
    if (second == 0) {
        const auto r = runExport({data, out2, ExportChoice::New, kToday, {}});
        ::_exit(r.outcome == ExportOutcome::Busy ? 0 : 1);
    }
    int status = 0;
    ::waitpid(second, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second export was not refused";
    EXPECT_TRUE(fs::is_empty(out2));
    ::waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first export did not finish";
    ::close(ready[0]);
    ::close(ready[1]);
    const auto keys = archived();
    for (const auto& k : mustGo) EXPECT_EQ(keys.count(k), 1u) << k;
    EXPECT_TRUE(keysOf(exportFolder(data), kOutbox, false).empty());
}

// The demo folder's records go to the full edition and arrive there, with
// the export and the import each killed at a random moment on the way.
TEST(ExportImportRoundTrip, DemoFolderUnderRandomKillsLosesNoRecord) {
    test::TempDir dir;
    const std::string master = dir.file("master");
    createDataFolder(master, {});
    fillDemoData(master, kToday, {});
    // The records changed since the last export; the killed run exports all.
    const std::set<std::string> all = keysOf(master, kSources, true);
    ASSERT_GT(all.size(), 20u);
    // How long each takes undisturbed, to kill within that time.
    const std::string timing = dir.file("timing");
    fs::copy(master, timing, fs::copy_options::recursive);
    fs::create_directories(timing + "/out");
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runExport({timing, timing + "/out", ExportChoice::All, kToday, {}}).outcome, ExportOutcome::Finished);
    const auto exportMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    start = std::chrono::steady_clock::now();
    ImportHooks yes;  // the export tables of the last archive are no local work here
    yes.replaceLocalWork = [](const std::vector<LocalWork>&) { return true; };
    runImport({timing, timing + "/out/VEKEXPORT.ZIP", {}}, yes);
    const auto importMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::mt19937 random(7);
    for (int n = 0; n < 8; ++n) {
        const std::string data = dir.file("data" + std::to_string(n)), out = dir.file("out" + std::to_string(n));
        const std::string vek = dir.file("vek" + std::to_string(n));
        fs::copy(master, data, fs::copy_options::recursive);
        fs::create_directories(out);
        createDataFolder(vek, {});
        auto killAfter = [&](const std::function<void()>& work, std::chrono::milliseconds within) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                try {
                    work();
                } catch (...) {
                    ::_exit(3);
                }
                ::_exit(0);
            }
            std::this_thread::sleep_for(
                std::chrono::milliseconds(random() % static_cast<unsigned>(within.count() + 1)));
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        };
        killAfter([&] { runExport({data, out, ExportChoice::All, kToday, {}}); }, exportMs);
        // Killed after it had stamped every record (while emptying the
        // outbox), the run leaves nothing new; its archive holds them all.
        const auto next = runExport({data, out, ExportChoice::New, kToday, {}}).outcome;
        ASSERT_TRUE(next == ExportOutcome::Finished || next == ExportOutcome::NothingNew) << static_cast<int>(next);

        // The full edition imports every archive it was sent; one import
        // dies half way and is taken again.
        std::set<std::string> arrived;
        std::vector<std::string> archives;
        for (const auto& e : fs::directory_iterator(out))
            if (e.path().extension() == ".ZIP") archives.push_back(e.path().string());
        std::sort(archives.begin(), archives.end());
        for (const auto& archive : archives) {
            killAfter([&] { runImport({vek, archive, {}}, yes); }, importMs);
            recoverInterruptedImport(vek);
            ASSERT_FALSE(runImport({vek, archive, {}}, yes).cancelled);
            for (const auto& k : keysOf(vek, kOutbox, false)) arrived.insert(k);
        }

        for (const auto& k : all) EXPECT_EQ(arrived.count(k), 1u) << k << " lost in round " << n;
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace vv::data
