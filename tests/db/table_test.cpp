/*
 * Exercises the table engine through its public Table API, using a fresh CALLS.DBF in a temporary
 * folder for each test. The helpers build a seven-field layout, read and overwrite raw file bytes,
 * append a fully posted call record, and collect the record numbers a cursor visits. Tests cover
 * value conversion for every field type, refused input, and memo rewrites seen by a second Table
 * object. They also cover navigation past deleted and filtered records, the append/edit/cancel
 * states, case-insensitive file names, exclusive opens and record locks, and recovery from a
 * half-written record. Each Table object opened on the same files stands for a separate user.
 */
#include "db/table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/error.h"
#include "support/temp_dir.h"

using namespace vv::db;
using vv::test::TempDir;

namespace {

// RATE is eight wide with two decimals, which is why 89.5 reads back as "89.50" and appears on
// disk as "   89.50".
FieldList callFields() {
    return {
        {"FILE_CODE", FieldType::Character, 10, 0, 0, 0}, {"DATE", FieldType::Date, 8, 0, 0, 0},
        {"ACCT_NAME", FieldType::Character, 30, 0, 0, 0}, {"ROOMS", FieldType::Numeric, 6, 0, 0, 0},
        {"RATE", FieldType::Numeric, 8, 2, 0, 0},         {"DONE", FieldType::Logical, 1, 0, 0, 0},
        {"MEMO", FieldType::Memo, 10, 0, 0, 0},
    };
}

// Binary mode keeps the raw byte checks exact, with no newline translation.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    // Truncating replaces the whole file, so a test can rewrite a table behind the engine's back.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Appends a record, fills code, date, name and a fixed RATE of 89.5, then posts it. The memo is
// set only when it is non-empty.
void addCall(Table& t, const std::string& code, Date date, const std::string& name, const std::string& memo = {}) {
    t.append();
    t.setText("FILE_CODE", code);
    t.setDate("DATE", date);
    t.setText("ACCT_NAME", name);
    t.setNumber("RATE", 89.5);
    if (!memo.empty()) t.setText("MEMO", memo);
    t.post();
}

// Walks from first to eof, so the result lists only the records that the current
// deleted-visibility and filter settings let through. The cursor ends past the last one.
std::vector<uint32_t> visibleRecnos(Table& t) {
    std::vector<uint32_t> out;
    for (t.first(); !t.eof(); t.next()) out.push_back(t.recno());
    return out;
}

class TableTest : public ::testing::Test {
protected:
    // showDeleted is static and shared by every Table. Resetting it in both SetUp and TearDown
    // keeps one test's setting from leaking into the next.
    void SetUp() override {
        Table::setShowDeleted(false);
        // Because of the memo field, create also writes CALLS.FPT, which later tests measure,
        // rename and delete.
        Table::create(dir.str(), "CALLS.DBF", callFields());
    }
    void TearDown() override { Table::setShowDeleted(false); }
    // Shared by default, so several objects can open the same table at once.
    std::unique_ptr<Table> open(bool exclusive = false) {
        OpenOptions o;
        o.exclusive = exclusive;
        return Table::open(dir.str(), "CALLS.DBF", o);
    }
    TempDir dir;
};

TEST_F(TableTest, ValuesSurviveReopenInEveryFieldType) {
    {
        auto t = open();
        t->append();
        t->setText("FILE_CODE", "CAFE");
        // The date goes in as text and reads back as 1999-03-01, so the text is taken month first
        // and the two-digit year lands in 1999.
        t->setText("DATE", "03/01/99");
        t->setText("ACCT_NAME", "Café Müller € Co");
        t->setInt("ROOMS", 12);
        t->setNumber("RATE", 89.5);
        t->setBool("DONE", true);
        t->setText("MEMO", "Line one\r\nLigne deux, été");
        t->post();
        // Record numbers start at 1.
        EXPECT_EQ(t->recno(), 1u);
    }
    auto t = open();
    ASSERT_EQ(t->recordCount(), 1u);
    // Field names are matched without regard to case.
    EXPECT_EQ(t->getText("file_code"), "CAFE");
    EXPECT_EQ(t->getDate("DATE").dtos(), "19990301");
    EXPECT_EQ(t->getText("DATE"), "03/01/99");
    EXPECT_EQ(t->getText("ACCT_NAME"), "Café Müller € Co");
    EXPECT_EQ(t->getInt("ROOMS"), 12);
    EXPECT_EQ(t->getText("RATE"), "89.50");
    EXPECT_TRUE(t->getBool("DONE"));
    // The CR LF pair and the accented text survive the memo round trip unchanged.
    EXPECT_EQ(t->getText("MEMO"), "Line one\r\nLigne deux, été");
    // On disk: the text in Windows-1252, the number right-aligned, EOF marker last.
    const std::string raw = fileBytes(dir.file("CALLS.DBF"));
    EXPECT_NE(raw.find("Caf\xE9 M\xFCller \x80 Co"), std::string::npos);
    EXPECT_NE(raw.find("   89.50"), std::string::npos);
    EXPECT_EQ(raw.back(), '\x1A');
    EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0xF5);
}

// Empty text blanks a date, number or logical field rather than being refused as unparsable, and a
// blank date reads back as empty text.
TEST_F(TableTest, WritingEmptyTextEmptiesDateNumberAndLogical) {
    auto t = open();
    addCall(*t, "A", Date::fromYmd(2024, 1, 2), "x");
    t->edit();
    t->setText("DATE", "");
    t->setText("ROOMS", "");
    t->setText("DONE", "");
    t->post();
    EXPECT_TRUE(t->isBlank("DATE"));
    EXPECT_TRUE(t->isBlank("ROOMS"));
    EXPECT_TRUE(t->isBlank("DONE"));
    EXPECT_EQ(t->getText("DATE"), "");
}

TEST_F(TableTest, BadValuesAreRefusedAndLeaveTheRecordUnchanged) {
    auto t = open();
    addCall(*t, "A", Date::fromYmd(2024, 1, 2), "kept");
    t->edit();
    struct Case {
        const char* field;
        const char* value;
        ErrorKind kind;
    };
    // Each value breaks one rule. The first is Chinese text (the euro sign alone was stored in the
    // first test). The rest are eleven characters in a ten-wide field, a date that does not exist,
    // a non-digit, seven digits in a six-wide number, an unknown logical word and an unknown
    // field.
    const Case cases[] = {
        {"ACCT_NAME", "€ and 中文", ErrorKind::Encoding}, {"FILE_CODE", "ELEVEN CHAR", ErrorKind::InvalidArgument},
        {"DATE", "02/30/24", ErrorKind::InvalidArgument}, {"ROOMS", "12a", ErrorKind::InvalidArgument},
        {"ROOMS", "1234567", ErrorKind::InvalidArgument}, {"DONE", "maybe", ErrorKind::InvalidArgument},
        {"NOFIELD", "x", ErrorKind::FieldNotFound},
    };
    for (const auto& c : cases) {
        try {
            t->setText(c.field, c.value);
            // Reached only when setText did not throw.
            ADD_FAILURE() << c.field << " accepted " << c.value;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.field << ": " << e.what();
        }
    }
    // After all the refused sets, posting must store the record exactly as it was.
    t->post();
    EXPECT_EQ(t->getText("ACCT_NAME"), "kept");
    EXPECT_EQ(t->getDate("DATE"), Date::fromYmd(2024, 1, 2));
    // Setting a field while browsing is a state error, not a silent no-op.
    EXPECT_THROW(t->setText("ACCT_NAME", "x"), Error);
}

TEST_F(TableTest, AMemoRewriteLeavesWhatAnotherUserStillReadsIntact) {
    auto t = open();
    addCall(*t, "A", Date::fromYmd(2024, 1, 2), "x", std::string(100, 'a'));
    // The second object sits on record 1 with its own copy of the record, including the reference
    // to the memo text.
    auto other = open();
    other->go(1);
    // Taken after the first 100-byte memo, so the 1000-byte memo below can be shown to grow the
    // file.
    const auto sizeAfterFirst = std::filesystem::file_size(dir.file("CALLS.FPT"));
    t->edit();
    t->setText("MEMO", "short");
    t->post();
    // The other user's copy of the record still points at the old, whole text.
    EXPECT_EQ(other->getText("MEMO"), std::string(100, 'a'));
    // refresh rereads the record and picks up the new memo.
    other->refresh();
    EXPECT_EQ(other->getText("MEMO"), "short");
    t->edit();
    t->setText("MEMO", std::string(1000, 'b'));
    t->post();
    EXPECT_GT(std::filesystem::file_size(dir.file("CALLS.FPT")), sizeAfterFirst);
    t->refresh();
    EXPECT_EQ(t->getText("MEMO"), std::string(1000, 'b'));
    t->edit();
    // An empty memo text leaves the field blank.
    t->setText("MEMO", "");
    t->post();
    EXPECT_TRUE(t->isBlank("MEMO"));
}

TEST_F(TableTest, MovingSkipsDeletedAndFilteredRecords) {
    auto t = open();
    // Records 1, 3 and 5 get ODD, while 2, 4 and 6 get EVEN. Record i is dated 2024-01-i.
    for (int i = 1; i <= 6; ++i)
        addCall(*t, i % 2 ? "ODD" : "EVEN", Date::fromYmd(2024, 1, i), "n" + std::to_string(i));
    t->go(2);
    t->deleteRecord();
    EXPECT_EQ(t->recno(), 3u);  // moved on to the next visible record
    EXPECT_EQ(visibleRecnos(*t), (std::vector<uint32_t>{1, 3, 4, 5, 6}));
    // count follows the same visibility as navigation: six records minus the one deleted.
    EXPECT_EQ(t->count(), 5u);

    Table::setShowDeleted(true);
    EXPECT_EQ(t->count(), 6u);
    t->go(2);
    EXPECT_TRUE(t->isDeleted());
    // recall undeletes record 2, so all six count again even with deleted records hidden.
    t->recall();
    EXPECT_FALSE(t->isDeleted());
    Table::setShowDeleted(false);

    // 'EV' selects the EVEN records, so = here compares only as far as the right-hand text. Of
    // those, only records 4 and 6 are dated from the 4th on.
    t->setFilter("file_code = 'EV' .and. dtos(date) >= '20240104'");
    EXPECT_EQ(t->filter(), "file_code = 'EV' .and. dtos(date) >= '20240104'");
    EXPECT_EQ(visibleRecnos(*t), (std::vector<uint32_t>{4, 6}));
    EXPECT_EQ(t->count(), 2u);
    t->last();
    EXPECT_EQ(t->recno(), 6u);
    t->prior();
    EXPECT_EQ(t->recno(), 4u);
    // No earlier record passes the filter, so bof is set and the cursor stays on 4.
    t->prior();
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 4u);

    // A bad filter is refused when set, and the old one stays.
    EXPECT_THROW(t->setFilter("file_code = "), ExpressionError);
    EXPECT_EQ(t->count(), 2u);
    // No record passes, so eof and bof are both set and recno is 0.
    t->setFilter("file_code = 'NONE'");
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 0u);
    t->clearFilter();
    EXPECT_EQ(t->count(), 6u);
}

TEST_F(TableTest, AppendEditCancelAndGoingBackToARecord) {
    auto t = open();
    EXPECT_TRUE(t->eof() && t->bof());
    t->edit();  // on an empty table edit starts an append
    EXPECT_EQ(t->state(), Table::State::Insert);
    t->setText("FILE_CODE", "FIRST");
    t->append();  // posts the pending record first
    t->setText("FILE_CODE", "SECOND");
    // cancel drops the unposted SECOND record, leaving only FIRST.
    t->cancel();
    EXPECT_EQ(t->recordCount(), 1u);
    EXPECT_EQ(t->getText("FILE_CODE"), "FIRST");
    const uint32_t first = t->recno();
    addCall(*t, "THIRD", Date{}, "");
    EXPECT_TRUE(t->hasRecord(first));
    // hasRecord answers false for a number past the end instead of throwing as go does.
    EXPECT_FALSE(t->hasRecord(99));
    t->go(first);
    EXPECT_EQ(t->getText("FILE_CODE"), "FIRST");
    t->edit();
    t->setText("FILE_CODE", "CHANGED");
    t->cancel();
    EXPECT_EQ(t->getText("FILE_CODE"), "FIRST");
    // go refuses 0 and any number past the record count, which is two here.
    EXPECT_THROW(t->go(0), Error);
    EXPECT_THROW(t->go(3), Error);
}

TEST_F(TableTest, FileNamesMatchWithoutRegardToCase) {
    // Through another name: some file systems ignore a rename that changes case only.
    const auto renameTo = [&](const std::string& from, const std::string& to) {
        // The rename goes through an intermediate name.
        std::filesystem::rename(dir.file(from), dir.file("renaming"));
        std::filesystem::rename(dir.file("renaming"), dir.file(to));
    };
    renameTo("CALLS.DBF", "calls.dbf");
    renameTo("CALLS.FPT", "Calls.fpt");
    auto t = Table::open(dir.str(), "Calls.Dbf");
    // name reports the file's spelling on disk, not the spelling asked for.
    EXPECT_EQ(t->name(), "calls.dbf");
    addCall(*t, "A", Date{}, "", "memo text");
    // A name without an extension finds the .dbf, and the memo is read from the renamed mixed-case
    // memo file.
    EXPECT_EQ(Table::open(dir.str(), "CALLS")->getText("MEMO"), "memo text");
    try {
        Table::open(dir.str(), "MISSING.DBF");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::FileNotFound);
        // The error message names the missing file.
        EXPECT_NE(std::string(e.what()).find("MISSING.DBF"), std::string::npos);
    }
    t.reset();  // Windows keeps the name of a deleted file until it is closed
    // Once the memo file is gone, opening a table with a memo field fails, and the message names
    // the memo file in upper case.
    std::filesystem::remove(dir.file("Calls.fpt"));
    try {
        Table::open(dir.str(), "CALLS");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::FileNotFound);
        EXPECT_NE(std::string(e.what()).find("CALLS.FPT"), std::string::npos);
    }
}

TEST_F(TableTest, ExclusiveOpenAndRecordLocksConflictBetweenTableObjects) {
    auto a = open();
    addCall(*a, "A", Date{}, "");
    // The inner catch checks the kind and rethrows, so EXPECT_THROW still sees an Error. The
    // exclusive open fails because a is open.
    EXPECT_THROW(
        {
            try {
                open(true);
            } catch (const Error& e) {
                EXPECT_EQ(e.kind(), ErrorKind::ExclusiveConflict);
                throw;
            }
        },
        Error);
    auto b = open();
    a->edit();
    try {
        // a holds the lock on record 1 from its edit, so b is refused and stays in Browse.
        b->edit();
        FAIL() << "second edit of a locked record succeeded";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::LockConflict);
        EXPECT_NE(std::string(e.what()).find("CALLS.DBF"), std::string::npos);
    }
    EXPECT_EQ(b->state(), Table::State::Browse);
    a->setText("ACCT_NAME", "from a");
    a->post();
    b->edit();  // released by post, and b edits what a stored
    EXPECT_EQ(b->getText("ACCT_NAME"), "from a");
    b->cancel();
    // Both shared objects must be closed before the exclusive open can succeed.
    a.reset();
    b.reset();
    auto x = open(true);
    // While x holds exclusive use, even a shared open fails.
    EXPECT_THROW(open(), Error);
    x->emptyTable();
    EXPECT_EQ(x->recordCount(), 0u);
}

TEST_F(TableTest, EmptyTableNeedsExclusiveUse) {
    auto t = open();
    addCall(*t, "A", Date{}, "", "memo");
    try {
        // Emptying from a shared open is refused, and the record survives.
        t->emptyTable();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::ExclusiveConflict);
    }
    EXPECT_EQ(t->recordCount(), 1u);
}

TEST_F(TableTest, SeesWhatAnotherTableObjectAppendedAndPosted) {
    auto reader = open();
    auto writer = open();
    addCall(*writer, "ONE", Date{}, "");
    reader->first();
    EXPECT_EQ(reader->getText("FILE_CODE"), "ONE");
    addCall(*writer, "TWO", Date{}, "");
    reader->next();  // at the old end: the new record is found
    ASSERT_FALSE(reader->eof());
    EXPECT_EQ(reader->getText("FILE_CODE"), "TWO");
    writer->go(1);
    writer->edit();
    writer->setText("ACCT_NAME", "changed");
    writer->post();
    // go rereads the record, so the reader sees the writer's posted change without calling
    // refresh.
    reader->go(1);
    EXPECT_EQ(reader->getText("ACCT_NAME"), "changed");
}

TEST_F(TableTest, PartialRecordLeftByAKilledAppendIsIgnored) {
    {
        auto t = open();
        addCall(*t, "KEPT", Date{}, "");
    }
    // A process died after writing half a record and before counting it.
    std::string raw = fileBytes(dir.file("CALLS.DBF"));
    raw.pop_back();  // the EOF marker
    // Six bytes, fewer than a whole record, are placed where the EOF marker was.
    raw += "  HALF";
    writeBytes(dir.file("CALLS.DBF"), raw);
    auto t = open();
    // The header still counts one record, so the stray bytes are not read as a record.
    EXPECT_EQ(t->recordCount(), 1u);
    EXPECT_EQ(t->getText("FILE_CODE"), "KEPT");
    // The new record becomes record 2 and reads back whole, so the stray bytes do not shift it.
    addCall(*t, "NEXT", Date{}, "");
    EXPECT_EQ(t->recordCount(), 2u);
    t->go(2);
    EXPECT_EQ(t->getText("FILE_CODE"), "NEXT");
}

TEST(TableCreate, RefusesBadLayoutsAndExistingFiles) {
    TempDir dir;
    struct Case {
        FieldList fields;
        const char* why;
    };
    // Each layout breaks one rule: no fields, zero width, an over-long name, two names equal apart
    // from case, a leading digit, and three decimals in a four-wide number.
    const Case cases[] = {
        {{}, "no fields"},
        {{{"A", FieldType::Character, 0, 0, 0, 0}}, "zero width"},
        {{{"TOOLONGNAME1", FieldType::Character, 5, 0, 0, 0}}, "long name"},
        {{{"A", FieldType::Character, 5, 0, 0, 0}, {"a", FieldType::Date, 8, 0, 0, 0}}, "duplicate"},
        {{{"1ST", FieldType::Character, 5, 0, 0, 0}}, "starts with digit"},
        {{{"N", FieldType::Numeric, 4, 3, 0, 0}}, "too many decimals"},
    };
    for (const auto& c : cases) EXPECT_THROW(Table::create(dir.str(), "T.DBF", c.fields), Error) << c.why;
    Table::create(dir.str(), "T.DBF", {{"A", FieldType::Character, 5, 0, 0, 0}});
    // Creating fails when the file already exists, even under a name that differs only in case.
    EXPECT_THROW(Table::create(dir.str(), "t.dbf", {{"A", FieldType::Character, 5, 0, 0, 0}}), Error);
    // With one field and no records, the file is two 32-byte blocks plus two single bytes, so
    // create writes no record bytes.
    EXPECT_EQ(fileBytes(dir.file("T.DBF")).size(), 32u + 32u + 1u + 1u);
}

}  // namespace
