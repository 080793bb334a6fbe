// A hotel's sales office on one data folder: several copies posting calls at
// once, some of them killed, and the index check still finds every table in
// agreement with its index, with nobody rebuilding anything by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>

#include "data/data_folder.h"
#include "data/list_csv.h"
#include "data/index_rebuild.h"
#include "db/error.h"
#include "db/table.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace vv::data {
namespace {

using test::Child;
using test::killHard;
using test::spawn;
using test::waitFor;

// Logs calls and changes earlier ones, as a salesperson's copy would, for
// `posts` posts (0: until killed, or until `stopFile` appears, a few
// milliseconds apart). Returns the number of calls logged.
int salesperson(const std::string& dataFolder, int who, int posts, unsigned seed, const std::string& stopFile = {}) {
    auto t = db::Table::open(dataFolder, "SALECALL.DBF");
    t->setIndexName("DATEDESC");
    std::mt19937 random(seed);
    const std::string id = "S" + std::to_string(who);
    int n = 1;
    for (; posts == 0 || n <= posts; ++n) {
        if (!stopFile.empty()) {
            if (std::filesystem::exists(stopFile)) break;
            test::sleepMilliseconds(3);
        }
        t->append();
        t->setText("FILE_CODE", "F" + std::to_string(random() % 500));
        t->setDate("DATE", db::Date::fromYmd(2026, 1 + random() % 12, 1 + random() % 28));
        t->setText("SALES_ID", id);
        t->setText("C_LAST", "Contact " + std::to_string(random() % 1000));
        t->setText("CALL_TYPE", "TEL");
        t->setText("KEY", id + "-" + std::to_string(n));
        t->setText("MEMO", "call " + std::to_string(n) + " of " + id);
        t->post();
        if (n % 3 == 0) {
            // Another look at a call, with a new date and contact: it moves in most tags.
            t->first();
            for (unsigned skip = random() % 20; skip > 0 && !t->eof(); --skip) t->next();
            if (t->eof() || t->recno() == 0) continue;
            try {
                t->edit();
            } catch (const db::Error&) {
                continue;  // another salesperson has it: try another one next time
            }
            t->setDate("DATE", db::Date::fromYmd(2025, 1 + random() % 12, 1 + random() % 28));
            t->setText("C_LAST", "Changed " + std::to_string(random() % 1000));
            t->post();
        }
    }
    return n - 1;
}

// args: data folder, who, posts, seed.
VV_CHILD_BODY(salespersonCopy) {
    salesperson(args[0], std::stoi(args[1]), std::stoi(args[2]), static_cast<unsigned>(std::stoul(args[3])));
}

// args: data folder, who, seed, stop file. Logs calls until the stop file
// appears, then prints how many (for tests/windows/mixed_office.sh, where a
// Linux copy works all the while Windows copies do).
VV_CHILD_BODY(salespersonUntilStopped) {
    std::printf("%d\n",
                salesperson(args[0], std::stoi(args[1]), 0, static_cast<unsigned>(std::stoul(args[2])), args[3]));
}

Child startCopy(const std::string& dataFolder, int who, int posts, unsigned seed) {
    return spawn("salespersonCopy", {dataFolder, std::to_string(who), std::to_string(posts), std::to_string(seed)});
}

class SharedSalesCalls : public ::testing::Test {
protected:
    void SetUp() override {
        createDataFolder(dir.str(), {});
        indexNewDataFolder(dir.str(), {});
    }
    void expectCheckPasses() {
        for (const IndexProblem& p : checkIndexes(dir.str()))
            ADD_FAILURE() << p.table << " " << p.tag << ": " << p.message;
    }
    test::TempDir dir;
};

// Eight copies posting at once; the soak runs longer with VV_SOAK_SECONDS set.
TEST_F(SharedSalesCalls, EightCopiesPostingAtOnceLeaveTheCheckPassing) {
    const char* soak = std::getenv("VV_SOAK_SECONDS");
    const int seconds = soak ? std::atoi(soak) : 0;
    std::vector<Child> copies;
    for (int who = 1; who <= 8; ++who) copies.push_back(startCopy(dir.str(), who, seconds > 0 ? 0 : 60, 1000u + who));
    if (seconds > 0) {
        test::sleepMilliseconds(seconds * 1000);
        for (Child& c : copies) killHard(c);
        for (Child& c : copies) waitFor(c);
    } else {
        for (Child& c : copies) EXPECT_EQ(waitFor(c), 0);
    }
    expectCheckPasses();
}

// Copies killed at random moments while the others go on.
TEST_F(SharedSalesCalls, CopiesKilledAtRandomMomentsLeaveTheCheckPassing) {
    std::mt19937 random(4711);
    std::vector<Child> copies;
    for (int who = 1; who <= 3; ++who) copies.push_back(startCopy(dir.str(), who, 0, random()));
    int kills = 0;
    for (int who = 4; kills < 30; ++who) {
        test::sleepMilliseconds(5 + static_cast<int>(random() % 40));
        const std::size_t victim = random() % copies.size();
        killHard(copies[victim]);
        EXPECT_EQ(waitFor(copies[victim]), test::kKilledExitCode);
        ++kills;
        copies[victim] = startCopy(dir.str(), who, 0, random());
    }
    for (Child& c : copies) killHard(c);
    for (Child& c : copies) waitFor(c);
    expectCheckPasses();
}

// args: data folder, list file. Saves the calls list again and again until killed.
VV_CHILD_BODY(listSaver) {
    auto t = db::Table::open(args[0], "SALECALL.DBF");
    t->setIndexName("DATEDESC");
    const std::vector<ListColumn> columns = {
        {"Date", t->fieldIndex("DATE")}, {"Contact", t->fieldIndex("C_LAST")}, {"Key", t->fieldIndex("KEY")}};
    for (;;) saveListCsv(*t, columns, args[1]);
}

// The rows of a saved list, or -1 when the file is not a whole list.
long wholeListRows(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string head =
        "\xEF\xBB\xBF"
        "Date,Contact,Key\r\n";
    if (text.compare(0, head.size(), head) != 0 || text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
        return -1;
    long rows = 0;
    for (std::size_t at = head.size(), end; at < text.size(); at = end + 2, ++rows) {
        end = text.find("\r\n", at);
        if (std::count(text.begin() + long(at), text.begin() + long(end), ',') != 2) return -1;
    }
    return rows;
}

// Lists saved while copies post, the savers killed half-way: the file is
// always the earlier list or a whole new one, and the table is untouched.
TEST_F(SharedSalesCalls, AListSavedWhileCopiesPostIsAlwaysWhole) {
    std::mt19937 random(815);
    const std::string list = dir.file("calls.csv");
    std::vector<Child> copies;
    for (int who = 1; who <= 2; ++who) copies.push_back(startCopy(dir.str(), who, 0, random()));
    long rowsBefore = 0;
    for (int kill = 0; kill < 12; ++kill) {
        Child saver = spawn("listSaver", {dir.str(), list});
        test::sleepMilliseconds(20 + static_cast<int>(random() % 200));
        killHard(saver);
        EXPECT_EQ(waitFor(saver), test::kKilledExitCode);
        if (!std::filesystem::exists(list)) continue;  // killed before its first save was whole
        const long rows = wholeListRows(list);
        EXPECT_GE(rows, rowsBefore) << "after kill " << kill;
        rowsBefore = std::max(rows, rowsBefore);
    }
    for (Child& c : copies) killHard(c);
    for (Child& c : copies) waitFor(c);
    EXPECT_GT(rowsBefore, 0) << "no save finished";
    expectCheckPasses();
    // With nobody posting, the list holds every call.
    auto t = db::Table::open(dir.str(), "SALECALL.DBF");
    t->setIndexName("DATEDESC");
    ASSERT_TRUE(saveListCsv(
        *t, {{"Date", t->fieldIndex("DATE")}, {"Contact", t->fieldIndex("C_LAST")}, {"Key", t->fieldIndex("KEY")}},
        list));
    EXPECT_EQ(wholeListRows(list), long(t->count()));
}

}  // namespace
}  // namespace vv::data
