/*
 * Tests the list export to CSV. A fixture table with a tag on the upper-cased name, a filter and
 * all four field kinds is saved and read back by Python's csv module. A save stopped through its
 * progress callback must leave the earlier file. On a 300-record table, writeListCsv must give
 * exactly the text of a record-by-record walk built from listFieldText and writeCsvRow, for each
 * tag, filter and key range.
 */
#include "data/list_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/error.h"
#include "db/table.h"
#include "support/temp_dir.h"

namespace vv::data {
namespace {

class ListCsvTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::Table::create(dir.str(), "LIST.DBF",
                          {{"NAME", db::FieldType::Character, 30, 0, 0, 0},
                           {"DATE", db::FieldType::Date, 8, 0, 0, 0},
                           {"RATE", db::FieldType::Numeric, 8, 2, 0, 0},
                           {"NOTE", db::FieldType::Memo, 10, 0, 0, 0}});
        auto t = db::Table::open(dir.str(), "LIST.DBF");
        // The rows hold a comma, double quotes, a non-ASCII letter, a line break in a memo, an
        // empty date and an empty number, and the CSV must carry each of them through.
        const struct {
            const char *name, *date, *rate, *note;
        } rows[] = {
            {"Zeta, Inc.", "12/11/26", "99.5", "plain"},
            {"Café \"Oscar\"", "01/02/27", "", "two\nlines"},
            {"Alpha", "", "-3", ""},
            {"Hidden", "12/11/26", "1", "left out by the filter"},
        };
        for (const auto& r : rows) {
            t->append();
            t->setText("NAME", r.name);
            t->setText("DATE", r.date);
            t->setText("RATE", r.rate);
            t->setText("NOTE", r.note);
            t->post();
        }
        t->close();
        // The writing handle is closed and an exclusive one is kept as the fixture's table, with
        // the name tag and filter set, so the list comes out Alpha, Café, Zeta without Hidden.
        table = db::Table::open(dir.str(), "LIST.DBF", {.exclusive = true});
        table->addTag("NAME", "UPPER(NAME)");
        table->setIndexName("NAME");
        table->setFilter("NAME <> 'Hidden'");
    }
    std::vector<ListColumn> columns() const {
        return {{"Account", table->fieldIndex("NAME")},
                {"Date", table->fieldIndex("DATE")},
                {"Rate", table->fieldIndex("RATE")},
                {"Notes", table->fieldIndex("NOTE")}};
    }
    test::TempDir dir;
    std::unique_ptr<db::Table> table;
};

// The file is read back by Python's csv module, as a spreadsheet would read it.
TEST_F(ListCsvTest, ASpreadsheetReadsTheListAsShownInItsOrder) {
#ifdef _WIN32
    GTEST_SKIP() << "reads the file back with the Linux machine's Python";
#endif
    const std::string path = dir.file("list.csv");
    ASSERT_TRUE(saveListCsv(*table, columns(), path));
    // Dates come out as year-month-day (01/02/27 as 2027-01-02) and numbers with the field's two
    // decimals (-3 as -3.00); an empty date or number stays an empty cell.
    const std::string expected =
        R"([["Account","Date","Rate","Notes"],["Alpha","","-3.00",""],)"
        R"(["Café \"Oscar\"","2027-01-02","","two\nlines"],["Zeta, Inc.","2026-12-11","99.50","plain"]])";
    const std::string script = dir.file("check.py");
    std::ofstream(script) << "import csv, json, sys\n"
                             "raw = open(sys.argv[1], 'rb').read()\n"
                             "assert raw.startswith(b'\\xef\\xbb\\xbf'), 'no byte-order mark'\n"
                             "assert b'\\r\\n' in raw, 'rows do not end in CRLF'\n"
                             "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))\n"
                             "want = json.loads(open(sys.argv[2], encoding='utf-8').read())\n"
                             "sys.exit(0 if rows == want else print(rows) or 1)\n";
    std::ofstream(dir.file("want.json"), std::ios::binary) << expected;
    // std::system returns 0 only when the script exits 0, which needs the byte-order mark, CRLF
    // row ends and rows equal to the expected JSON.
    const std::string command = "python3 " + script + " " + path + " " + dir.file("want.json");
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(ListCsvTest, AStoppedSaveLeavesTheEarlierFileAsItWas) {
    const std::string path = dir.file("list.csv");
    std::ofstream(path) << "earlier";
    // A progress callback returning false stops the save, so it returns false, keeps the earlier
    // text and leaves no .partial file.
    EXPECT_FALSE(saveListCsv(*table, columns(), path, [](uint32_t) { return false; }));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "earlier");
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
    // A folder that does not exist throws db::Error instead of returning false.
    EXPECT_THROW(saveListCsv(*table, columns(), dir.file("no such folder/list.csv")), db::Error);
}

// A list in a tag's order is made from one scan in record order; whatever
// the order, range, filter or deleted records, it must hold exactly the rows
// a walk record by record shows, in the same order.
TEST(ListCsvOrders, TheRowsAreThoseAWalkShowsInItsOrder) {
    test::TempDir dir;
    db::Table::create(dir.str(), "BIG.DBF",
                      {{"NAME", db::FieldType::Character, 12, 0, 0, 0},
                       {"GRP", db::FieldType::Character, 2, 0, 0, 0},
                       {"NOTE", db::FieldType::Memo, 10, 0, 0, 0}});
    auto table = db::Table::open(dir.str(), "BIG.DBF", {.exclusive = true});
    for (int i = 0; i < 300; ++i) {
        table->append();
        // 7919 shares no factor with 300, so each name from N0 to N299 appears once, in an order
        // unlike record order.
        table->setText("NAME", "N" + std::to_string((i * 7919) % 300));  // shuffled against record order
        // GRP is RR only for records 5, 105 and 205, none of them deleted, so the RR key range
        // holds three rows.
        table->setText("GRP", i % 100 == 5 ? "RR" : "G" + std::to_string(i % 3));
        table->setText("NOTE", i % 4 ? "" : "memo " + std::to_string(i));
        table->post();
        // Records 0, 11, ..., 297 are deleted: 28 of them.
        if (i % 11 == 0) table->deleteRecord();
    }
    table->addTag("NAME", "NAME");
    table->addTag("GRPNAME", "GRP+NAME", true);
    const std::vector<ListColumn> columns = {
        {"Note", table->fieldIndex("NOTE")}, {"Name", table->fieldIndex("NAME")}, {"None", -1}};
    const auto walked = [&] {
        std::ostringstream out;
        out << "Note,Name,None\r\n";
        for (table->first(); !table->eof() && table->recno() != 0; table->next()) {
            std::vector<std::string> cells;
            // Each cell comes from listFieldText, and the -1 column gives an empty cell, as
            // writeListCsv must give for a column without a field.
            for (const ListColumn& c : columns) cells.push_back(c.field < 0 ? "" : listFieldText(*table, c.field));
            writeCsvRow(out, cells);
        }
        return out.str();
    };
    const struct {
        const char* tag;
        const char* filter;
        const char* range;  // a key range on the tag: a few records only
    } cases[] = {
        {"", "", nullptr},        {"", "GRP = 'G1'", nullptr}, {"NAME", "", nullptr}, {"NAME", "GRP <> 'G2'", nullptr},
        {"GRPNAME", "", nullptr}, {"GRPNAME", "", "RR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " / " + c.filter);
        // The range is cleared first so that one case's key range does not carry into the next.
        table->clearKeyRange();
        table->setIndexName(c.tag);
        table->setFilter(c.filter);
        if (c.range) {
            ASSERT_TRUE(table->setKeyRange({c.range}));
        }
        const std::string want = walked();
        std::ostringstream got;
        uint32_t reported = 0;
        ASSERT_TRUE(writeListCsv(*table, columns, got, [&](uint32_t n) {
            reported = n;
            return true;
        }));
        EXPECT_EQ(got.str(), want);
        // The last count passed to the callback must equal the data rows: the newlines minus the
        // header line.
        EXPECT_EQ(reported, std::count(want.begin(), want.end(), '\n') - 1);
    }
}

}  // namespace
}  // namespace vv::data
