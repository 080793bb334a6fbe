// Tables in the order of their compound index tags: the order itself as
// records come and go, seek, locate, master/detail, the errors that name a
// missing index or tag, encrypted indexes, and a peer engine's index read
// through the table object.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "db/error.h"
#include "db/table.h"
#include "support/temp_dir.h"

using namespace vv::db;
using vv::test::TempDir;

namespace {

// Binary mode keeps the bytes as stored, so tests can search a raw index file for key text such as
// "JONES".
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Record numbers in the current order, or in reverse when `backwards` is set; the recno() check
// ends the walk when no record is current as well as at either end.
std::vector<uint32_t> walk(Table& t, bool backwards = false) {
    std::vector<uint32_t> out;
    if (backwards) {
        // The backward walk starts at the last record and steps with prior() until bof, so callers
        // can compare it with the forward list reversed, ties included.
        for (t.last(); !t.bof() && t.recno() != 0; t.prior()) out.push_back(t.recno());
    } else {
        for (t.first(); !t.eof() && t.recno() != 0; t.next()) out.push_back(t.recno());
    }
    return out;
}

// Same forward loop as walk(), but collecting one field's text so tests can check the sort of the
// values themselves.
std::vector<std::string> walkField(Table& t, const char* field) {
    std::vector<std::string> out;
    for (t.first(); !t.eof() && t.recno() != 0; t.next()) out.push_back(t.getText(field));
    return out;
}

// Tags in this order are what tags() lists: index 0 is FILE_CODE, 1 is LASTNAME, and 2 (DATEDESC)
// is the only descending one, which the first test checks by position.
const std::vector<IndexTagDefinition> kCallTags = {
    {"FILE_CODE", "FILE_CODE+DTOS(DATE)", false, {}},
    {"LASTNAME", "UPPER(C_LAST)+FILE_CODE", false, {}},
    {"DATEDESC", "DTOS(DATE)", true, {}},
    {"RATE", "RATE", false, {}},
    {"DATE", "DATE", false, {}},
};

// Each test starts from a fresh CALLS.DBF whose five records are numbered 1 to 5 in the order
// listed below; every expected order in the tests refers to these numbers.
class TableOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table::create(dir.str(), "CALLS.DBF",
                      {{"FILE_CODE", FieldType::Character, 10, 0, 0, 0},
                       {"C_LAST", FieldType::Character, 20, 0, 0, 0},
                       {"DATE", FieldType::Date, 8, 0, 0, 0},
                       {"RATE", FieldType::Numeric, 8, 2, 0, 0},
                       {"NOTES", FieldType::Memo, 10, 0, 0, 0}});
        auto t = Table::open(dir.str(), "CALLS.DBF", {.exclusive = true});
        // Record 4 has an empty date and rate 0, so it comes first in DATE and RATE orders;
        // records 1 and 5 share a date, as do 2 and 3, which makes the tie order visible.
        for (const auto& [code, last, date, rate] :
             std::vector<std::tuple<const char*, const char*, const char*, const char*>>{
                 {"ACME", "smith", "03/02/26", "89.5"},
                 {"BETA", "Álvarez", "01/15/26", "-12"},
                 {"ACME", "Jones", "01/15/26", "120"},
                 {"ZULU", "adams", "", "0"},
                 {"ACME", "Smithers", "03/02/26", "5"}})
            add(*t, code, last, date, rate);
        // The tags are built after all five appends, so the index is made from the finished
        // records in one pass.
        t->rebuildIndex(kCallTags);
    }
    static void add(Table& t, const char* code, const char* last, const char* date, const char* rate) {
        t.append();
        t.setText("FILE_CODE", code);
        t.setText("C_LAST", last);
        t.setText("DATE", date);
        t.setText("RATE", rate);
        t.post();
    }
    // Shared by default; tests that add tags, empty, encrypt or decrypt ask for exclusive use.
    std::unique_ptr<Table> open(bool exclusive = false) {
        return Table::open(dir.str(), "CALLS.DBF", {.exclusive = exclusive});
    }
    TempDir dir;
};

// Orders traced from the fixture: RATE is -12, 0, 5, 89.5, 120, giving 2, 4, 5, 1, 3; DATE puts
// the empty date first, then 01/15 (records 2, 3) and 03/02 (1, 5); FILE_CODE sorts the three ACME
// records by date, 3 then 1 and 5 in record order.
TEST_F(TableOrderTest, EachTagOrdersBothWaysAndListsItsFields) {
    auto t = open();
    struct Case {
        const char* tag;
        std::vector<uint32_t> order;
    };
    for (const Case& c :
         std::vector<Case>{{"FILE_CODE", {3, 1, 5, 2, 4}},
                           {"LASTNAME", {4, 3, 1, 5, 2}},  // "Á" sorts after the ASCII letters, as its byte does
                           {"DATEDESC", {5, 1, 3, 2, 4}},  // newest first; equal dates newest record first
                           {"RATE", {2, 4, 5, 1, 3}},
                           {"DATE", {4, 2, 3, 1, 5}}}) {
        SCOPED_TRACE(c.tag);
        t->setIndexName(c.tag);
        EXPECT_EQ(t->indexName(), c.tag);
        EXPECT_EQ(walk(*t), c.order);
        // The reverse walk must mirror the forward one exactly, so equal keys must also come back
        // in the opposite record order.
        std::vector<uint32_t> back(c.order.rbegin(), c.order.rend());
        EXPECT_EQ(walk(*t, true), back);
    }
    // fieldList names the fields of the expression joined by ';', without the UPPER and DTOS
    // wrappers.
    const auto tags = t->tags();
    ASSERT_EQ(tags.size(), 5u);
    EXPECT_EQ(tags[1].name, "LASTNAME");
    EXPECT_EQ(tags[1].fieldList, "C_LAST;FILE_CODE");
    EXPECT_EQ(tags[0].fieldList, "FILE_CODE;DATE");
    EXPECT_TRUE(tags[2].descending);
    // setIndexFieldNames picks the tag whose fields match, case aside; a list that no tag starts
    // with, like C_LAST;DATE, throws.
    t->setIndexFieldNames("C_LAST;FILE_CODE");
    EXPECT_EQ(t->indexName(), "LASTNAME");
    t->setIndexFieldNames("file_code");  // the leading field of a tag is enough
    EXPECT_EQ(t->indexName(), "FILE_CODE");
    t->setIndexFieldNames("DATE");  // ascending DATE, not DATEDESC listed before it
    EXPECT_EQ(t->indexName(), "DATE");
    EXPECT_THROW(t->setIndexFieldNames("C_LAST;DATE"), Error);
    // An empty tag name returns to plain record-number order.
    t->setIndexName("");
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

// Record 6 (BETA, 02/01/26) lands after BETA record 2 (01/15) and before ZULU, so next() from it
// reaches record 4.
TEST_F(TableOrderTest, PostedChangesMoveRecordsInTheOrder) {
    auto t = open();
    t->setIndexName("FILE_CODE");
    add(*t, "BETA", "new", "02/01/26", "1");  // record 6
    EXPECT_EQ(t->recno(), 6u);
    t->next();  // the new record stays current and moves on from its place
    EXPECT_EQ(t->recno(), 4u);
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{3, 1, 5, 2, 6, 4}));

    // Renaming record 1 to ZZZ moves it to the end of FILE_CODE order, so the record before it is
    // now 4 (ZULU).
    t->go(1);
    t->edit();
    t->setText("FILE_CODE", "ZZZ");
    t->post();
    t->prior();
    EXPECT_EQ(t->recno(), 4u);
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{3, 5, 2, 6, 4, 1}));

    // Deleting record 5 hides it and makes 2, the record after it in the order, current.
    t->go(5);
    t->deleteRecord();  // hidden: the next record in the order becomes current
    EXPECT_EQ(t->recno(), 2u);
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{3, 2, 6, 4, 1}));
    // setShowDeleted is called on the class, not on t, so it is switched back off before the test
    // goes on.
    Table::setShowDeleted(true);
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{3, 5, 2, 6, 4, 1}));
    Table::setShowDeleted(false);
    EXPECT_TRUE(t->verifyIndex().empty());
}

// Each case starts from record 4 so a failed seek can be seen to leave the position alone.
TEST_F(TableOrderTest, SeekIsExactAndRespectsTheFilter) {
    auto t = open();
    t->setIndexName("FILE_CODE");
    struct Case {
        std::vector<std::string> values;
        bool found;
        uint32_t recno;
    };
    for (const Case& c : std::vector<Case>{{{"ACME"}, true, 3},
                                           {{"ACM"}, false, 0},  // exact: a shorter code is another code
                                           {{"ACME", "20260302"}, true, 1},
                                           {{"ACME", "20260303"}, false, 0},
                                           {{"BETA      20260115"}, true, 2},  // the whole key in one text
                                           {{"ACMEACMEACMEACME"}, false, 0},
                                           {{""}, false, 0}}) {
        // "ACME" alone matches record 3, the first ACME in date order; adding "20260302" matches
        // record 1, the first of the two on that date; the padded single text is the whole key,
        // code padded to its 10 characters plus DTOS date.
        SCOPED_TRACE(c.values.front());
        t->go(4);
        EXPECT_EQ(t->seek(c.values), c.found);
        EXPECT_EQ(t->recno(), c.found ? c.recno : 4u);  // not found: the record stays
    }
    // The filter hides record 3 (rate 120), so seek lands on record 1, and count() gives the 4
    // records that pass.
    t->setFilter("RATE < 100");
    EXPECT_TRUE(t->seek("ACME"));
    EXPECT_EQ(t->recno(), 1u);  // record 3 (rate 120) is filtered out
    EXPECT_EQ(t->count(), 4u);

    t->setFilter("");
    // Seek values are given as field text: a DATE tag takes the table's date form and a RATE tag a
    // number, so "abc" throws, as does any seek with no tag set.
    t->setIndexName("DATE");
    EXPECT_TRUE(t->seek("01/15/26"));
    EXPECT_EQ(t->recno(), 2u);
    t->setIndexName("RATE");
    EXPECT_TRUE(t->seek("120"));
    EXPECT_EQ(t->recno(), 3u);
    EXPECT_THROW(t->seek("abc"), Error);
    t->setIndexName("");
    EXPECT_THROW(t->seek("ACME"), Error);
}

// Every case starts at record 3, and results such as record 1 in record order show locate searches
// from the start of the current order, not from the current record.
TEST_F(TableOrderTest, LocateFindsAPrefixIgnoringCaseInTheCurrentOrder) {
    auto t = open();
    struct Case {
        const char* tag;
        const char* prefix;
        bool found;
        uint32_t recno;
    };
    // In LASTNAME order smith (1) precedes Smithers (5), while DATEDESC lists 5 first; "álv"
    // matching "Álvarez" shows the case folding covers that accented letter too; "x" fails and
    // leaves record 3 current.
    for (const Case& c : std::vector<Case>{{"LASTNAME", "SMITH", true, 1},
                                           {"", "smith", true, 1},
                                           {"DATEDESC", "smith", true, 5},
                                           {"LASTNAME", "álv", true, 2},
                                           {"LASTNAME", "x", false, 3},
                                           {"", "", true, 1}}) {
        SCOPED_TRACE(std::string(c.tag) + "/" + c.prefix);
        t->setIndexName(c.tag);
        t->go(3);
        EXPECT_EQ(t->locate("C_LAST", c.prefix), c.found);
        EXPECT_EQ(t->recno(), c.recno);
    }
}

// The master lists ACME, NONE and BETA, so the detail shows 3 then 1 and 5, then nothing, then
// record 2; the test calls followMaster() after each master move.
TEST_F(TableOrderTest, DetailFollowsItsMaster) {
    Table::create(dir.str(), "ACCT.DBF", {{"FILE_CODE", FieldType::Character, 10, 0, 0, 0}});
    auto master = Table::open(dir.str(), "ACCT.DBF");
    for (const char* code : {"ACME", "NONE", "BETA"}) {
        master->append();
        master->setText("FILE_CODE", code);
        master->post();
    }
    auto detail = open();
    detail->setIndexName("FILE_CODE");
    master->first();
    detail->setMasterLink(master.get(), "FILE_CODE");
    EXPECT_EQ(walk(*detail), (std::vector<uint32_t>{3, 1, 5}));
    EXPECT_EQ(walk(*detail, true), (std::vector<uint32_t>{5, 1, 3}));
    EXPECT_EQ(detail->count(), 3u);
    master->next();
    detail->followMaster();
    EXPECT_TRUE(detail->isEmpty());
    EXPECT_EQ(detail->count(), 0u);
    master->next();
    detail->followMaster();
    EXPECT_EQ(walk(*detail), (std::vector<uint32_t>{2}));
    // Clearing the link with a null master shows all five records again.
    detail->setMasterLink(nullptr, "");
    EXPECT_EQ(detail->count(), 5u);
}

// The kind says the cure (rebuilding the index); the message names what is
// missing and no command of the program, which the engine does not know.
TEST_F(TableOrderTest, MissingIndexOrTagIsAnIndexDamage) {
    // Three causes are tried in turn, an unknown tag, a deleted CDX file and a CDX of garbage, and
    // each must surface as IndexDamaged.
    auto t = open();
    try {
        t->setIndexName("NOSUCH");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("NOSUCH"), std::string::npos);
        EXPECT_EQ(e.kind(), ErrorKind::IndexDamaged);
        EXPECT_EQ(std::string(e.what()).find("Index Files"), std::string::npos);
    }
    // The table is closed before its index file is removed or overwritten, so the next open meets
    // the changed file.
    t.reset();
    std::filesystem::remove(dir.file("CALLS.CDX"));
    t = open();
    try {
        t->setIndexName("DATE");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("CALLS.CDX"), std::string::npos) << e.what();
        EXPECT_EQ(e.kind(), ErrorKind::IndexDamaged);
    }
    t.reset();
    {
        // 2048 'x' bytes give an index file that exists but cannot be read as one.
        std::ofstream damaged(dir.file("CALLS.CDX"), std::ios::binary);
        damaged << std::string(2048, 'x');
    }
    t = open();
    try {
        t->setIndexName("DATE");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::IndexDamaged) << e.what();
    }
    // Storing a record would leave the damaged index behind: refused before anything is written.
    t->append();
    t->setText("FILE_CODE", "LOST?");
    EXPECT_THROW(t->post(), Error);
    EXPECT_EQ(t->state(), Table::State::Insert);
    EXPECT_EQ(t->recordCount(), 5u);
}

// The index bytes are saved before the changes and written back afterwards, giving an index older
// than the table for verifyIndex to report.
TEST_F(TableOrderTest, StaleIndexIsReportedByVerify) {
    const std::string before = readAll(dir.file("CALLS.CDX"));
    {
        auto t = open();
        add(*t, "NEW", "x", "01/01/26", "1");
        t->go(2);
        t->edit();
        t->setText("C_LAST", "Changed");
        t->post();
        EXPECT_TRUE(t->verifyIndex().empty());
    }
    // The temporary stream overwrites the whole file with the saved bytes once the inner block has
    // closed the table.
    std::ofstream(dir.file("CALLS.CDX"), std::ios::binary) << before;
    auto t = open();
    const auto problems = t->verifyIndex();
    std::ostringstream all;
    for (const auto& p : problems) all << p << "\n";
    EXPECT_NE(all.str().find("tag FILE_CODE: record 6 is missing"), std::string::npos) << all.str();
    // Record 2's new name changes its LASTNAME key, but its RATE key is unchanged, so RATE must
    // report no mismatched entry.
    EXPECT_NE(all.str().find("tag LASTNAME: an entry for record 2 does not match"), std::string::npos) << all.str();
    EXPECT_EQ(all.str().find("tag RATE: an entry"), std::string::npos) << all.str();
}

// b reads after a's 300 appends and must list all 305 records in the UPPER(C_LAST) order the
// LASTNAME key uses, which the comparison below repeats.
TEST_F(TableOrderTest, TwoUsersSeeEachOthersChangesInTheOrder) {
    auto a = open();
    auto b = open();
    a->setIndexName("LASTNAME");
    b->setIndexName("LASTNAME");
    EXPECT_EQ(walk(*b).size(), 5u);
    for (int i = 0; i < 300; ++i) add(*a, "BULK", ("m" + std::to_string(1000 + i)).c_str(), "01/01/26", "1");
    const auto names = walkField(*b, "C_LAST");
    ASSERT_EQ(names.size(), 305u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
        std::string ux = x, uy = y;
        for (auto* s : {&ux, &uy})
            for (char& c : *s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return ux < uy;
    }));
    EXPECT_TRUE(b->verifyIndex().empty());
}

// Because 7 and 3000 share no factor, i*7%3000 visits 0 to 2999 once each, so codes F100000 to
// F102999 all appear once, in scrambled order: i=1 gives F100007, i=429 gives F100003.
TEST_F(TableOrderTest, SharedReaderFindsEverythingWhetherItsPagesAreInMemoryOrNot) {
    // Enough records for many leaves: a fresh reader meets pages it has not
    // read at every turn, and goes back for them under the lock.
    {
        auto w = open(true);
        for (int i = 0; i < 3000; ++i)
            add(*w, ("F" + std::to_string(100000 + i * 7 % 3000)).c_str(), "x", "01/01/26", "1");
    }
    auto reader = open();
    reader->setIndexName("FILE_CODE");
    const auto forward = walkField(*reader, "FILE_CODE");
    // 3005 is the 3000 added plus the five fixture records; ACME, BETA and ZULU sort around the F
    // codes.
    ASSERT_EQ(forward.size(), 3005u);
    EXPECT_TRUE(std::is_sorted(forward.begin(), forward.end()));
    auto fresh = open();
    fresh->setIndexName("FILE_CODE");
    EXPECT_EQ(walk(*fresh, true).size(), 3005u);
    // Every code from the range exists, so every 97th one must be found by seek.
    for (int i = 0; i < 3000; i += 97) {
        const std::string code = "F" + std::to_string(100000 + i);
        ASSERT_TRUE(fresh->seek(code)) << code;
        EXPECT_EQ(fresh->getText("FILE_CODE"), code);
    }
    // Another user's change moves the counter: the reader looks again.
    auto writer = open();
    // F099999 sorts between BETA and F100000, so next() from it gives F100000 and two prior()
    // calls from there pass it and reach BETA.
    add(*writer, "F099999", "new", "01/01/26", "1");
    ASSERT_TRUE(reader->seek("F099999"));
    EXPECT_EQ(reader->getText("C_LAST"), "new");
    reader->next();
    EXPECT_EQ(reader->getText("FILE_CODE"), "F100000");
    reader->prior();
    reader->prior();
    EXPECT_EQ(reader->getText("FILE_CODE"), "BETA");
}

// The descending CODEDESC tag puts ZULU (record 4) first, and setIndexName leaves that first
// record current.
TEST_F(TableOrderTest, AddingATagAndEmptyingKeepTheIndex) {
    auto t = open(true);
    t->addTag("CODEDESC", "FILE_CODE", true);
    t->setIndexName("CODEDESC");
    EXPECT_EQ(t->recno(), 4u);  // ZULU first
    EXPECT_THROW(t->addTag("CODEDESC", "FILE_CODE"), Error);
    EXPECT_THROW(t->addTag("BAD", "NOSUCHFIELD"), Error);
    // Emptying keeps all six tags, the five built plus CODEDESC, and they accept new records
    // afterwards.
    t->emptyTable();
    EXPECT_EQ(t->tags().size(), 6u);
    add(*t, "ONE", "x", "", "1");
    EXPECT_TRUE(t->verifyIndex().empty());
    t.reset();
    EXPECT_THROW(open()->addTag("X", "FILE_CODE"), Error);  // needs exclusive use
}

// "JONES" is the LASTNAME key text of record 3 after UPPER(), so its absence from the raw CDX
// shows the keys are stored encrypted.
TEST_F(TableOrderTest, EncryptedTableKeepsItsIndexSecret) {
    {
        auto t = open(true);
        t->encryptTable("secret");
    }
    EXPECT_EQ(readAll(dir.file("CALLS.CDX")).find("JONES"), std::string::npos);
    auto t = open();
    // Without the password the tag cannot be used; with it the order matches the unencrypted one.
    EXPECT_THROW(t->setIndexName("LASTNAME"), Error);  // no password yet
    t->enableEncryption("secret");
    t->setIndexName("LASTNAME");
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{4, 3, 1, 5, 2}));
    add(*t, "NEW", "Aaron", "", "1");
    t->first();
    EXPECT_EQ(t->getText("C_LAST"), "Aaron");
    EXPECT_TRUE(t->verifyIndex().empty());
    t.reset();
    t = open(true);
    t->enableEncryption("secret");
    // After decryption the raw index holds "JONES" again and the DATEDESC order still starts at
    // record 5.
    t->decryptTable();
    t->setIndexName("DATEDESC");
    EXPECT_EQ(t->recno(), 5u);
    EXPECT_NE(readAll(dir.file("CALLS.CDX")).find("JONES"), std::string::npos);
}

// The peer engine's EVENTS table through the table object: every tag in the
// order that engine lists it, deleted records hidden and shown.
TEST(PeerIndexThroughTable, EveryTagIteratesAsThePeerLists) {
    TempDir dir;
    // The peer engine's three files are copied into a fresh folder, so its fixtures stay
    // unchanged.
    for (const char* f : {"EVENTS.dbf", "EVENTS.fpt", "EVENTS.cdx"})
        std::filesystem::copy_file(vv::test::fixturePath(std::string("cdx-peer/") + f), dir.file(f));
    auto t = Table::open(dir.str(), "EVENTS");
    ASSERT_EQ(t->tags().size(), 7u);
    // Each tag has two expected lists, one with deleted records hidden (".order") and one with
    // them shown (".all.order"), read as whitespace-separated record numbers.
    for (const char* tag : {"FILE_CODE", "BOOK_NAME", "EVENT_NO", "ARRIVAL", "FILE_DATE", "UBOOK", "RATE"}) {
        for (bool shown : {false, true}) {
            SCOPED_TRACE(std::string(tag) + (shown ? " all" : ""));
            std::istringstream in(readAll(
                vv::test::fixturePath(std::string("cdx-peer/EVENTS.") + tag + (shown ? ".all.order" : ".order"))));
            std::vector<uint32_t> expected;
            for (uint32_t r; in >> r;) expected.push_back(r);
            Table::setShowDeleted(shown);
            t->setIndexName(tag);
            EXPECT_EQ(walk(*t), expected);
        }
    }
    // The class-wide setting is switched back off, so verifyIndex and the rebuilt walks run with
    // deleted records hidden.
    Table::setShowDeleted(false);
    EXPECT_TRUE(t->verifyIndex().empty());

    // The same tags built here list the records exactly as the peer's do.
    std::vector<IndexTagDefinition> definitions;
    // Definitions are taken from the peer's own tags, so the rebuild uses the same names,
    // expressions and directions.
    for (const auto& tag : t->tags()) definitions.push_back({tag.name, tag.expression, tag.descending, {}});
    // The shared handle is closed before the table is opened for exclusive use.
    t.reset();
    t = Table::open(dir.str(), "EVENTS", {.exclusive = true});
    t->rebuildIndex(definitions);
    for (const auto& definition : definitions) {
        SCOPED_TRACE("rebuilt " + definition.name);
        std::istringstream in(readAll(vv::test::fixturePath("cdx-peer/EVENTS." + definition.name + ".order")));
        std::vector<uint32_t> expected;
        for (uint32_t r; in >> r;) expected.push_back(r);
        t->setIndexName(definition.name);
        EXPECT_EQ(walk(*t), expected);
    }
}

}  // namespace
