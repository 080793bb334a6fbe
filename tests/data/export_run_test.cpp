/*
 * Tests the export run, which copies chosen records from a data folder's call, trace and tracking
 * tables into the export tables of its outbox, packs them into an archive at a destination, stamps
 * each exported source record and empties the outbox. The fixture builds a fresh data folder per
 * test, with its last export date a week back, and helpers append records whose MODIFIED and
 * EXPORTED dates each test picks. run() calls runExport with today's date. Tests judge a run by
 * its outcome and counts, the sources' EXPORTED stamps, the outbox record counts and the keys read
 * back out of the archives. Hooks let a test collect progress messages, answer retry questions and
 * act at named checkpoints.
 */
#include "data/export_run.h"
#include "data/index_rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data/archive_keys.h"
#include "data/catalogue.h"
#include "data/data_folder.h"
#include "data/exchange_state.h"
#include "data/paths.h"
#include "data/zip_archive.h"
#include "db/error.h"
#include "db/table.h"
#include "support/temp_dir.h"

namespace vv::data {
namespace {

namespace fs = std::filesystem;
using db::Date;

// Today is fixed so stamps compare exactly; the other two are derived from it, giving the order
// kLastWeek < kYesterday < kToday that every choice in these tests depends on.
const Date kToday = Date::fromYmd(2026, 3, 16);
const Date kLastWeek = kToday.addDays(-7);
const Date kYesterday = kToday.addDays(-1);

// Under New a record is chosen only when MODIFIED is strictly later than EXPORTED; an empty
// EXPORTED counts as before any date, and an empty MODIFIED is never chosen. For example,
// yesterday against last week is chosen, but today against today is not.
TEST(ExportChoiceRule, ModifiedLaterThanExportedOrEverythingOnRequest) {
    struct Case {
        Date modified, exported;
        bool chosenAsNew;
    } cases[] = {
        {kYesterday, kLastWeek, true},   // changed since the last export
        {kYesterday, Date(), true},      // never exported
        {kToday, kToday, false},         // same day: not later
        {kLastWeek, kYesterday, false},  // exported after the change
        {Date(), Date(), false},         // never modified
        {Date(), kLastWeek, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chosenForExport(c.modified, c.exported, ExportChoice::New), c.chosenAsNew)
            << c.modified.iso() << " / " << c.exported.iso();
        // All ignores both stamps, so even a record that was never modified is taken.
        EXPECT_TRUE(chosenForExport(c.modified, c.exported, ExportChoice::All));
    }
}

// A separator is added only when the location does not already end in one, and it matches the
// location's own style: "C:\\OUT" gains a backslash, "/media/out" gains a slash and "/media/out/"
// gains nothing.
TEST(ExportLocation, AddsOneSeparatorInTheTextsOwnStyle) {
    EXPECT_EQ(fileAtLocation("A:\\", "VEKEXPORT.ZIP"), "A:\\VEKEXPORT.ZIP");
    EXPECT_EQ(fileAtLocation("C:\\OUT", "VEKEXPORT.ZIP"), "C:\\OUT\\VEKEXPORT.ZIP");
    EXPECT_EQ(fileAtLocation("/media/out", "EXPORT.TXT"), "/media/out/EXPORT.TXT");
    EXPECT_EQ(fileAtLocation("/media/out/", "EXPORT.TXT"), "/media/out/EXPORT.TXT");
}

// An empty data folder with a few records whose stamps the tests choose.
class ExportTest : public ::testing::Test {
protected:
    // The last export date starts at kLastWeek; tests check that only a finished run moves it to
    // kToday.
    void SetUp() override {
        data = dir.file("data");
        out = dir.file("out");
        createDataFolder(data, {});
        fs::create_directories(out);
        setLastExportDate(data, kLastWeek);
    }

    // The KEY is a fixed prefix plus the first letter of the file code, so tests that compare keys
    // give their calls file codes that start with different letters.
    void addCall(const std::string& fileCode, Date date, Date modified, Date exported, const std::string& memo = {}) {
        auto t = db::Table::open(data, "SALECALL.DBF");
        t->append();
        t->setText("FILE_CODE", fileCode);
        t->setText("ACCT_NAME", "Café " + fileCode);
        t->setDate("DATE", date);
        t->setDate("MODIFIED", modified);
        t->setDate("EXPORTED", exported);
        t->setText("KEY", "00471114050904" + fileCode.substr(0, 1));
        t->setNumber("CALLCOUNT", 3);  // not exported
        if (!memo.empty()) t->setText("MEMO", memo);
        t->post();
    }
    // KEY stays blank unless one is given, so only traces added with an explicit key can be found
    // among archived keys.
    void addTrace(const std::string& fileCode, Date modified, Date exported, const std::string& key = {}) {
        auto t = db::Table::open(data, "TRACES.DBF");
        t->append();
        t->setText("FILE_CODE", fileCode);
        if (!key.empty()) t->setText("KEY", key);
        t->setText("STATUS", "O");
        t->setDate("MODIFIED", modified);
        t->setDate("EXPORTED", exported);
        t->post();
    }
    // RMREV is stored as rooms times rate, e.g. 4 × 119.5 = 478.0, which the archive check expects
    // back unchanged.
    void addTracking(const std::string& corpNo, int rooms, double rate, Date modified, Date exported) {
        auto t = db::Table::open(data, "SALES.DBF");
        t->append();
        t->setText("CORP_NO", corpNo);
        t->setInt("ROOMS", rooms);
        t->setNumber("RATE", rate);
        t->setNumber("RMREV", rooms * rate);
        t->setDate("MODIFIED", modified);
        t->setDate("EXPORTED", exported);
        t->post();
    }

    // Opens the export table in the outbox; zero after a finished run shows that the outbox was
    // emptied.
    uint32_t outboxCount(const std::string& table) { return db::Table::open(exportFolder(data), table)->recordCount(); }
    // Stamps come back in record order, so expected vectors follow the order in which the helpers
    // appended the records.
    std::vector<Date> exportedStamps(const std::string& table) {
        std::vector<Date> v;
        auto t = db::Table::open(data, table);
        for (t->first(); !t->eof(); t->next()) v.push_back(t->getDate("EXPORTED"));
        return v;
    }
    // The run date is kToday, so every record this run marks gets EXPORTED = kToday.
    ExportResult run(ExportChoice choice = ExportChoice::New, const ExportHooks& hooks = {}) {
        return runExport({data, out, choice, kToday, {}}, hooks);
    }

    // Every KEY in the export tables of an archive.
    std::set<std::string> archivedKeys(const std::string& archive) {
        // The static counter gives each extraction its own folder, so several archives read in one
        // test never mix their files.
        static int n = 0;
        const auto keys = test::keysInArchive(archive, dir.file("keys" + std::to_string(++n)));
        return {keys.begin(), keys.end()};
    }

    vv::test::TempDir dir;
    std::string data, out;
};

// OLD was modified before its export and stays out, and the OLD trace has no MODIFIED, which
// leaves 2 calls, 1 trace and 1 tracking record chosen.
TEST_F(ExportTest, NewRecordsGoIntoTheArchiveAndAreMarked) {
    // Changed before its export: MODIFIED earlier than EXPORTED.
    addCall("OLD", kLastWeek, kLastWeek.addDays(-1), kLastWeek);
    addCall("ACME", kLastWeek, kYesterday, kLastWeek, "Lunch booked\r\nfor ten");
    addCall("BETA", kYesterday, kYesterday, Date());
    addTrace("ACME", kYesterday, Date());
    addTrace("OLD", Date(), Date());
    addTracking("123456789", 4, 119.5, kYesterday, kLastWeek);
    std::vector<std::string> messages;
    // Only the first hook is set, collecting every progress message; the other two are left empty.
    const auto r = run(ExportChoice::New, {[&](const std::string& m) { messages.push_back(m); }, {}, {}});

    EXPECT_EQ(r.outcome, ExportOutcome::Finished) << r.problem;
    EXPECT_EQ(r.counts.calls, 2);
    EXPECT_EQ(r.counts.traces, 1);
    EXPECT_EQ(r.counts.tracking, 1);
    // Either separator, as the platform writes it.
    EXPECT_EQ(fs::path(r.archivePath).generic_string(), fs::path(out + "/VEKEXPORT.ZIP").generic_string());
    EXPECT_TRUE(fs::exists(out + "/EXPORT.TXT"));
    // OLD keeps its week-old stamp, while ACME and BETA are stamped today.
    EXPECT_EQ(exportedStamps("SALECALL.DBF"), (std::vector<Date>{kLastWeek, kToday, kToday}));
    EXPECT_EQ(exportedStamps("TRACES.DBF"), (std::vector<Date>{kToday, Date()}));
    EXPECT_EQ(lastExportDate(data), kToday);
    for (const char* t : {"EXPCALLS.DBF", "EXPTRACE.DBF", "EXPSALES.DBF"}) EXPECT_EQ(outboxCount(t), 0u) << t;
    for (const char* m : {"Exporting Calls...", "Exporting Traces...", "Exporting Tracking...", "Copying Files...",
                          "Backing Up EXPCALLS.DBF", "Backing Up EXPCALLS.FPT"})
        EXPECT_NE(std::find(messages.begin(), messages.end(), m), messages.end()) << m;

    // The archive holds the tables with their memo files, no index.
    ZipReader reader(r.archivePath, kExchangePassword);
    std::vector<std::string> names;
    for (const auto& e : reader.entries()) names.push_back(e.name);
    // The entries are the three export tables plus memo files for calls and traces only, with no
    // index files.
    EXPECT_EQ(names, (std::vector<std::string>{"EXPCALLS.DBF", "EXPCALLS.FPT", "EXPSALES.DBF", "EXPTRACE.DBF",
                                               "EXPTRACE.FPT"}));

    // The copies, read from the archive: newest call first, every field
    // as the source had it before this export, memo included.
    const std::string check = dir.file("check");
    fs::create_directories(check);
    for (std::size_t i = 0; i < names.size(); ++i) reader.extract(i, check + "/" + names[i]);
    auto calls = db::Table::open(check, "EXPCALLS.DBF");
    calls->first();
    EXPECT_EQ(calls->getText("FILE_CODE"), "BETA");
    EXPECT_TRUE(calls->getDate("EXPORTED").isEmpty());
    calls->next();
    EXPECT_EQ(calls->getText("FILE_CODE"), "ACME");
    EXPECT_EQ(calls->getText("ACCT_NAME"), "Café ACME");
    EXPECT_EQ(calls->getDate("EXPORTED"), kLastWeek);
    EXPECT_EQ(calls->getDate("MODIFIED"), kYesterday);
    EXPECT_EQ(calls->getText("MEMO"), "Lunch booked\r\nfor ten");
    EXPECT_EQ(calls->getText("KEY"), "00471114050904A");
    auto tracking = db::Table::open(check, "EXPSALES.DBF");
    tracking->first();
    EXPECT_EQ(tracking->getInt("ROOMS"), 4);
    EXPECT_DOUBLE_EQ(tracking->getNumber("RATE"), 119.5);
    EXPECT_DOUBLE_EQ(tracking->getNumber("RMREV"), 478.0);
    EXPECT_EQ(tracking->getText("CORP_NO"), "123456789");
}

// The first run takes only ACME, since OLD has no MODIFIED. The second run, on the same day, finds
// yesterday not later than today and takes nothing. All then takes both records and stamps each
// one today.
TEST_F(ExportTest, SameDayAgainExportsNothingButReExportAllTakesEverything) {
    addCall("ACME", kLastWeek, kYesterday, kLastWeek);
    addCall("OLD", kLastWeek, Date(), Date());
    ASSERT_EQ(run().counts.calls, 1);
    EXPECT_EQ(run().counts.calls, 0);
    const auto all = run(ExportChoice::All);
    EXPECT_EQ(all.counts.calls, 2);
    EXPECT_EQ(exportedStamps("SALECALL.DBF"), (std::vector<Date>{kToday, kToday}));
}

// Export at noon; in the afternoon a call is edited, a trace completed and a
// call added, each stamped MODIFIED = today, the day the noon export
// stamped into EXPORTED. The next export ships exactly those, once; the one
// after it has nothing new.
TEST_F(ExportTest, ChangesMadeAfterTheDaysExportGoWithTheNextExportExactlyOnce) {
    addCall("ACME", kLastWeek, kYesterday, kLastWeek, "Lunch booked");
    addCall("BETA", kLastWeek, kYesterday, kLastWeek);
    addTrace("ACME", kYesterday, kLastWeek, "TRACE-ACME");
    addTrace("BETA", kYesterday, kLastWeek, "TRACE-BETA");
    addTracking("123456789", 4, 119.5, kYesterday, kLastWeek);
    const auto noon = run();
    ASSERT_EQ(noon.outcome, ExportOutcome::Finished) << noon.problem;
    // 2 calls, 2 traces and 1 tracking record make 5.
    ASSERT_EQ(noon.counts.calls + noon.counts.traces + noon.counts.tracking, 5);

    // Finds the first record with the given file code, applies the change and stamps MODIFIED as
    // today, the same day the noon run wrote into EXPORTED.
    const auto stamp = [&](const char* table, const std::string& fileCode,
                           const std::function<void(db::Table&)>& change) {
        auto t = db::Table::open(data, table);
        for (t->first(); !t->eof(); t->next())
            if (t->getText("FILE_CODE") == fileCode) break;
        ASSERT_FALSE(t->eof()) << fileCode;
        t->edit();
        change(*t);
        t->setDate("MODIFIED", kToday);
        t->post();
    };
    stamp("SALECALL.DBF", "ACME", [](db::Table& t) { t.setText("MEMO", "Lunch booked\r\nfor twelve"); });
    stamp("TRACES.DBF", "BETA", [](db::Table& t) { t.setText("STATUS", "C"); });
    addCall("DELTA", kToday, kToday, Date());

    const auto afternoon = run();
    ASSERT_EQ(afternoon.outcome, ExportOutcome::Finished) << afternoon.problem;
    EXPECT_EQ(afternoon.counts.calls, 2);
    EXPECT_EQ(afternoon.counts.traces, 1);
    EXPECT_EQ(afternoon.counts.tracking, 0);
    // ACME's edited call, the new DELTA call (key letter D) and the completed BETA trace go out;
    // the untouched ACME trace and the tracking record do not.
    EXPECT_EQ(archivedKeys(afternoon.archivePath),
              (std::set<std::string>{"00471114050904A", "00471114050904D", "TRACE-BETA"}));

    const auto evening = run();
    EXPECT_EQ(evening.outcome, ExportOutcome::NothingNew);
    // The next day the same: the stamps say nothing new, and nothing is.
    EXPECT_EQ(runExport({data, out, ExportChoice::New, kToday.addDays(1), {}}).outcome, ExportOutcome::NothingNew);
}

// The destination folder does not exist, so the run stops at the test file: the problem names
// EXPORT.TXT, and the stamps and outbox stay as they were.
TEST_F(ExportTest, RefusedDestinationTouchesNothing) {
    addCall("ACME", kLastWeek, kYesterday, kLastWeek);
    const auto r = runExport({data, dir.file("missing/folder"), ExportChoice::New, kToday, {}});
    EXPECT_EQ(r.outcome, ExportOutcome::DestinationRefused);
    EXPECT_NE(r.problem.find("EXPORT.TXT"), std::string::npos);
    EXPECT_EQ(exportedStamps("SALECALL.DBF"), (std::vector<Date>{kLastWeek}));
    EXPECT_EQ(outboxCount("EXPCALLS.DBF"), 0u);
}

TEST_F(ExportTest, FailedArchiveMarksNothingAndTheNextRunTakesTheRecords) {
    addCall("ACME", kLastWeek, kYesterday, kLastWeek);
    // A folder in the archive's place: the test file can be made, the archive not.
    fs::create_directories(out + "/VEKEXPORT.ZIP/inside");
    const auto failed = run();
    EXPECT_EQ(failed.outcome, ExportOutcome::ArchiveFailed);
    EXPECT_FALSE(failed.problem.empty());
    // The record was staged and counted before the archive failed, yet afterwards the outbox, the
    // last export date and the stamps are unchanged, and no VEKEXPORT.NEW is left behind.
    EXPECT_EQ(failed.counts.calls, 1);
    EXPECT_EQ(outboxCount("EXPCALLS.DBF"), 0u);
    EXPECT_EQ(lastExportDate(data), kLastWeek);
    EXPECT_EQ(exportedStamps("SALECALL.DBF"), (std::vector<Date>{kLastWeek}));
    EXPECT_FALSE(fs::exists(out + "/VEKEXPORT.NEW"));

    // Once the way is clear, the next run takes the record.
    fs::remove_all(out + "/VEKEXPORT.ZIP");
    addCall("BETA", kYesterday, kYesterday, Date());
    const auto next = run();
    ASSERT_EQ(next.outcome, ExportOutcome::Finished) << next.problem;
    // ACME, left unmarked by the failed run, goes out together with the new BETA: 2 calls.
    EXPECT_EQ(next.counts.calls, 2);
    EXPECT_EQ(archivedKeys(next.archivePath).size(), 2u);
    EXPECT_EQ(outboxCount("EXPCALLS.DBF"), 0u);
    EXPECT_EQ(lastExportDate(data), kToday);
}

TEST_F(ExportTest, RecordsLeftInTheOutboxByAnEarlierRunGoWithTheNextArchive) {
    // An outbox an earlier version left full after its archive failed.
    {
        auto t = db::Table::open(exportFolder(data), "EXPCALLS.DBF");
        t->append();
        t->setText("FILE_CODE", "CARRIED");
        t->setText("KEY", "CARRIEDKEY");
        t->setText("MEMO", "left from before");
        t->post();
    }
    addCall("ACME", kLastWeek, kYesterday, kLastWeek);
    const auto r = run();
    ASSERT_EQ(r.outcome, ExportOutcome::Finished) << r.problem;
    const auto keys = archivedKeys(r.archivePath);
    EXPECT_EQ(keys.count("CARRIEDKEY"), 1u);
    // The carried record plus ACME's call make exactly 2 keys.
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(outboxCount("EXPCALLS.DBF"), 0u);
}

// The other table holds ACME, the first record, in edit mode. askRetry says retry the first time
// and cancel the second, so it is asked twice; ACME still goes into the archive, but it is counted
// as "again" instead of being stamped, and nothing is skipped. Once the edit is cancelled, ACME
// keeps kLastWeek while BETA has kToday.
TEST_F(ExportTest, RecordLockedWhileMarkingGoesOutButStaysChosen) {
    addCall("ACME", kLastWeek, kYesterday, kLastWeek);
    addCall("BETA", kLastWeek, kYesterday, kLastWeek);
    // Another user is editing ACME.
    auto other = db::Table::open(data, "SALECALL.DBF");
    other->first();
    other->edit();
    int asked = 0;
    ExportHooks hooks;
    hooks.askRetry = [&](const db::Error& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::LockConflict);
        return ++asked < 2;  // one retry, then Cancel
    };
    const auto r = run(ExportChoice::New, hooks);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(r.counts.calls, 2);  // both are in the archive
    EXPECT_EQ(r.counts.again, 1);
    EXPECT_EQ(r.counts.skipped, 0);
    other->cancel();
    EXPECT_EQ(exportedStamps("SALECALL.DBF"), (std::vector<Date>{kLastWeek, kToday}));
    // ACME is still new for the next run: it goes twice, never zero times.
    EXPECT_EQ(run().counts.calls, 1);
}

// At the "archive placed" checkpoint the record is changed by another write, so the run counts it
// as "again" and leaves its EXPORTED at kLastWeek; the record therefore stays chosen for the next
// run.
TEST_F(ExportTest, RecordChangedWhileExportingStaysChosen) {
    addCall("ACME", kLastWeek, kYesterday, kLastWeek);
    ExportHooks hooks;
    hooks.checkpoint = [&](std::string_view step) {
        if (step != "archive placed") return;
        auto t = db::Table::open(data, "SALECALL.DBF");
        t->first();
        t->edit();
        t->setText("C_LAST", "Changed");
        t->post();
    };
    const auto r = run(ExportChoice::New, hooks);
    EXPECT_EQ(r.counts.calls, 1);
    EXPECT_EQ(r.counts.again, 1);
    EXPECT_EQ(exportedStamps("SALECALL.DBF"), (std::vector<Date>{kLastWeek}));
}

// A width of 4 fits ACME exactly but not LONGCODE's 8 characters. This is not a lock conflict, so
// askRetry is never called: LONGCODE is skipped, named in the single note and left unstamped,
// while ACME is stamped today.
TEST_F(ExportTest, AValueThatDoesNotFitIsNamedAndLeftOutUnmarkedWithoutAskingAboutLocks) {
    // An export table whose FILE_CODE is too narrow for one of the codes.
    db::FieldList fields = tableDef("EXPCALLS.DBF").fields;
    for (auto& f : fields)
        if (f.name == "FILE_CODE") f.width = 4;
    db::CreateOptions replace;
    replace.overwrite = true;
    db::Table::create(exportFolder(data), "EXPCALLS.DBF", fields, replace);
    addCall("ACME", kLastWeek, kYesterday, kLastWeek);
    addCall("LONGCODE", kLastWeek, kYesterday, kLastWeek);
    int asked = 0;
    ExportHooks hooks;
    hooks.askRetry = [&](const db::Error&) {
        ++asked;
        return false;
    };
    const auto r = run(ExportChoice::New, hooks);
    EXPECT_EQ(r.outcome, ExportOutcome::Finished) << r.problem;
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(r.counts.calls, 1);
    EXPECT_EQ(r.counts.skipped, 1);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("LONGCODE"), std::string::npos) << r.notes[0];
    EXPECT_NE(r.notes[0].find("not exported"), std::string::npos) << r.notes[0];
    EXPECT_EQ(exportedStamps("SALECALL.DBF"), (std::vector<Date>{kToday, kLastWeek}));
}

// After a run with nothing new, earlierArchive stays empty and the destination still holds exactly
// the one ZIP from the first run.
TEST_F(ExportTest, NothingNewWritesNoArchiveAndLeavesTheLastOneAsItWas) {
    addCall("ACME", kLastWeek, kYesterday, kLastWeek);
    const auto first = run();
    ASSERT_EQ(first.outcome, ExportOutcome::Finished) << first.problem;
    const auto again = run();
    EXPECT_EQ(again.outcome, ExportOutcome::NothingNew);
    EXPECT_TRUE(again.earlierArchive.empty());
    EXPECT_EQ(archivedKeys(first.archivePath), (std::set<std::string>{"00471114050904A"})) << "the archive stays";
    std::size_t archives = 0;
    for (const auto& entry : fs::directory_iterator(out)) archives += entry.path().extension() == ".ZIP";
    EXPECT_EQ(archives, 1u) << "no dated copy of an empty run";
}

TEST_F(ExportTest, TheOutboxKeepsItsTagsSoTheCheckStaysClean) {
    // Indexes are built first so that checkIndexes has tags to compare against; each problem it
    // returns fails the test with its table and message.
    indexNewDataFolder(data, {});
    addCall("ACME", kLastWeek, kYesterday, kLastWeek);
    ASSERT_EQ(run().outcome, ExportOutcome::Finished);
    const auto problems = checkIndexes(data);
    for (const auto& p : problems) ADD_FAILURE() << p.table << ": " << p.message;
}

// The second run moves the first archive to a name starting "VEKEXPORT-" in the same folder, and
// the new archive holds only BETA's key. A third run in the same second gets a different dated
// name, and both dated copies remain.
TEST_F(ExportTest, TheEarlierArchiveIsKeptUnderADatedName) {
    addCall("ACME", kLastWeek, kYesterday, kLastWeek);
    const auto first = run();
    ASSERT_EQ(first.outcome, ExportOutcome::Finished) << first.problem;
    EXPECT_TRUE(first.earlierArchive.empty());
    addCall("BETA", kYesterday, kYesterday, Date());
    const auto second = run();
    ASSERT_EQ(second.outcome, ExportOutcome::Finished) << second.problem;
    ASSERT_FALSE(second.earlierArchive.empty());
    EXPECT_EQ(fs::path(second.earlierArchive).parent_path(), fs::path(out));
    EXPECT_EQ(fs::path(second.earlierArchive).filename().string().rfind("VEKEXPORT-", 0), 0u);
    EXPECT_EQ(archivedKeys(second.earlierArchive), (std::set<std::string>{"00471114050904A"}));
    EXPECT_EQ(archivedKeys(second.archivePath), (std::set<std::string>{"00471114050904B"}));
    // A third run the same second finds the dated name taken and adds a number.
    addCall("CHARLIE", kYesterday, kYesterday, Date());
    const auto third = run();
    EXPECT_NE(third.earlierArchive, second.earlierArchive);
    EXPECT_TRUE(fs::exists(second.earlierArchive));
    EXPECT_TRUE(fs::exists(third.earlierArchive));
}

// The second export starts inside the first run's "staged" checkpoint, in the same process. It is
// refused as Busy with the shared message and never creates its destination, while the outer run
// still finishes with its one call.
TEST_F(ExportTest, ASecondExportWhileOneRunsIsRefusedAndChangesNothing) {
    addCall("ACME", kLastWeek, kYesterday, kLastWeek);
    ExportResult inner;
    ExportHooks hooks;
    hooks.checkpoint = [&](std::string_view step) {
        if (step != "staged") return;
        // The lock is the file's, not the process's: a second run here is
        // another user's.
        inner = runExport({data, dir.file("other"), ExportChoice::All, kToday, {}});
    };
    const auto r = run(ExportChoice::New, hooks);
    EXPECT_EQ(inner.outcome, ExportOutcome::Busy);
    EXPECT_EQ(inner.problem, kExportBusyMessage);
    EXPECT_FALSE(fs::exists(dir.file("other")));
    EXPECT_EQ(r.outcome, ExportOutcome::Finished) << r.problem;
    EXPECT_EQ(r.counts.calls, 1);
    // Afterwards the lock is free again.
    fs::create_directories(dir.file("other"));
    EXPECT_EQ(runExport({data, dir.file("other"), ExportChoice::All, kToday, {}}).outcome, ExportOutcome::Finished);
}

// The outbox is given an empty trace memo file and an index of filler bytes. The run still
// exports, writes notes and leaves a Damaged folder, and the following run finishes with no notes.
TEST_F(ExportTest, ADamagedOutboxIsRebuiltKeepingWhatCanBeRead) {
    {
        auto t = db::Table::open(exportFolder(data), "EXPTRACE.DBF");
        t->append();
        t->setText("FILE_CODE", "CARRIED");
        t->setText("KEY", "CARRIEDKEY");
        t->post();
    }
    // A killed run of an earlier version: an empty memo file, a garbled index.
    std::ofstream(exportFolder(data) + "EXPTRACE.FPT", std::ios::binary | std::ios::trunc);
    std::ofstream(exportFolder(data) + "EXPSALES.CDX", std::ios::binary | std::ios::trunc) << std::string(1024, 'x');
    addTrace("ACME", kYesterday, kLastWeek);
    addTracking("123456789", 4, 119.5, kYesterday, kLastWeek);
    const auto r = run();
    ASSERT_EQ(r.outcome, ExportOutcome::Finished) << r.problem;
    EXPECT_EQ(r.counts.traces, 1);
    EXPECT_EQ(r.counts.tracking, 1);
    EXPECT_FALSE(r.notes.empty());
    EXPECT_TRUE(fs::exists(exportFolder(data) + "Damaged"));
    // Later runs work as before.
    addTrace("BETA", kYesterday, Date());
    const auto next = run();
    ASSERT_EQ(next.outcome, ExportOutcome::Finished) << next.problem;
    EXPECT_EQ(next.counts.traces, 1);
    EXPECT_TRUE(next.notes.empty());
}

// OUTBOX.SENT marks the outbox records as already archived, so SENTKEY is dropped instead of sent
// again: the new archive holds only ACME's key, and the marker is removed.
TEST_F(ExportTest, AnOutboxWhoseRecordsAreAlreadyInAnArchiveIsEmptiedFirst) {
    {
        auto t = db::Table::open(exportFolder(data), "EXPCALLS.DBF");
        t->append();
        t->setText("KEY", "SENTKEY");
        t->post();
    }
    std::ofstream(exportFolder(data) + "OUTBOX.SENT") << "VEKEXPORT.ZIP\n";
    addCall("ACME", kLastWeek, kYesterday, kLastWeek);
    const auto r = run();
    ASSERT_EQ(r.outcome, ExportOutcome::Finished) << r.problem;
    EXPECT_EQ(archivedKeys(r.archivePath), (std::set<std::string>{"00471114050904A"}));
    EXPECT_FALSE(fs::exists(exportFolder(data) + "OUTBOX.SENT"));
}

// The destination is remembered while LITEEXP.DBF exists; once that table is removed, a later run
// stores an empty location.
TEST_F(ExportTest, LastLocationIsRememberedOnlyWithLiteExp) {
    addCall("ACME", kLastWeek, kYesterday, kLastWeek);
    ASSERT_TRUE(findFileIgnoringCase(data, "LITEEXP.DBF"));
    run();
    EXPECT_EQ(readLastExchange(data).exportLocation, out);
    fs::remove(*findFileIgnoringCase(data, "LITEEXP.DBF"));
    EXPECT_EQ(run(ExportChoice::All).outcome, ExportOutcome::Finished);
    EXPECT_EQ(readLastExchange(data).exportLocation, "");
}

// An All run of the demo data exports exactly as many calls, traces and tracking records as
// fillDemoData reports creating.
TEST(ExportDemo, DemoFolderExportsItsChangedRecords) {
    vv::test::TempDir dir;
    const std::string data = dir.file("data");
    createDataFolder(data, {});
    const auto demo = fillDemoData(data, kToday, {});
    const auto r = runExport({data, dir.str(), ExportChoice::All, kToday, {}});
    ASSERT_EQ(r.outcome, ExportOutcome::Finished) << r.problem;
    EXPECT_EQ(r.counts.calls, demo.calls);
    EXPECT_EQ(r.counts.traces, demo.traces);
    EXPECT_EQ(r.counts.tracking, demo.tracking);
}

}  // namespace
}  // namespace vv::data
