/*
 * Tests table encryption through Table. encryptTable rewrites an exclusively opened table so that
 * records and memos are unreadable on disk, enableEncryption supplies the password every read and
 * write then needs, and decryptTable writes the plain files back. Each test starts from a fresh
 * 50-record table with memos on every third record and record 7 deleted, and encrypt() performs a
 * full exclusive conversion. Further tests cover conflicts with shared readers, how open finishes
 * or discards a conversion cut short by a crash, and threads reading the encrypted table at once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "db/error.h"
#include "db/table.h"
#include "db/table_rewrite.h"
#include "support/temp_dir.h"

using namespace vv::db;
using vv::test::TempDir;

namespace {

constexpr const char* kPassword = "mebrankoz";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class TableEncryptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table::create(dir.str(), "ACCOUNT.DBF",
                      {{"FILE_CODE", FieldType::Character, 10, 0, 0, 0},
                       {"ACCT_NAME", FieldType::Character, 40, 0, 0, 0},
                       {"MEMO", FieldType::Memo, 10, 0, 0, 0}});
        auto t = Table::open(dir.str(), "ACCOUNT.DBF");
        for (int i = 0; i < 50; ++i) {
            t->append();
            t->setText("FILE_CODE", "F" + std::to_string(i));
            t->setText("ACCT_NAME", "Secret Company " + std::to_string(i));
            // i starts at 0, so records 1, 4, 7 and so on get memos. Record 7 (i = 6) both has a
            // memo and is the one deleted below.
            if (i % 3 == 0) t->setText("MEMO", "Confidential memo " + std::to_string(i));
            t->post();
        }
        t->go(7);
        t->deleteRecord();
    }

    std::unique_ptr<Table> openExclusive() {
        OpenOptions o;
        o.exclusive = true;
        return Table::open(dir.str(), "ACCOUNT.DBF", o);
    }

    // Called on a table that is already encrypted, this must leave the DBF byte for byte
    // unchanged, which the second test checks.
    void encrypt() {
        auto t = openExclusive();
        t->enableEncryption(kPassword);
        t->encryptTable(kPassword);
    }

    // count() excludes the deleted record, giving 49, while recordCount() still reports all 50.
    void expectPlainContent(Table& t) {
        t.go(1);
        EXPECT_EQ(t.getText("ACCT_NAME"), "Secret Company 0");
        EXPECT_EQ(t.getText("MEMO"), "Confidential memo 0");
        t.go(7);
        EXPECT_TRUE(t.isDeleted());
        EXPECT_EQ(t.count(), 49u);
    }

    TempDir dir;
};

TEST_F(TableEncryptionTest, EncryptedTableHidesRecordsAndMemosButReadsWithPassword) {
    encrypt();
    const std::string dbf = readAll(dir.file("ACCOUNT.DBF"));
    const std::string fpt = readAll(dir.file("ACCOUNT.FPT"));
    EXPECT_EQ(dbf.find("Secret Company"), std::string::npos);
    EXPECT_EQ(fpt.find("Confidential"), std::string::npos);

    auto t = Table::open(dir.str(), "account.dbf");
    EXPECT_TRUE(t->isEncrypted());
    // The header and the deletion flags stay readable without the password.
    EXPECT_EQ(t->recordCount(), 50u);
    // The read must fail with WrongPassword on getText or at the latest on first.
    try {
        t->getText("ACCT_NAME");
        t->first();
        FAIL() << "read an encrypted table without the password";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::WrongPassword);
    }
    try {
        t->enableEncryption("wrong");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::WrongPassword);
        // The wrong-password error must name the table file.
        EXPECT_NE(std::string(e.what()).find("ACCOUNT.DBF"), std::string::npos);
    }
    t->enableEncryption(kPassword);
    expectPlainContent(*t);

    // Changes through an enabled table object stay encrypted on disk.
    t->go(2);
    // An edit of a field and a memo plus an append, all through the enabled object. After the
    // object is closed, neither file may hold the new text in clear.
    t->edit();
    t->setText("ACCT_NAME", "Renamed Secretly");
    t->setText("MEMO", "New hidden memo");
    t->post();
    t->append();
    t->setText("ACCT_NAME", "Appended Secretly");
    t->post();
    t.reset();
    EXPECT_EQ(readAll(dir.file("ACCOUNT.DBF")).find("Secretly"), std::string::npos);
    EXPECT_EQ(readAll(dir.file("ACCOUNT.FPT")).find("hidden"), std::string::npos);
    auto again = Table::open(dir.str(), "ACCOUNT.DBF");
    again->enableEncryption(kPassword);
    again->go(2);
    EXPECT_EQ(again->getText("ACCT_NAME"), "Renamed Secretly");
    EXPECT_EQ(again->getText("MEMO"), "New hidden memo");
    // Record 51 is the one appended above.
    again->go(51);
    EXPECT_EQ(again->getText("ACCT_NAME"), "Appended Secretly");
}

TEST_F(TableEncryptionTest, EncryptingTwiceChangesNothingAndDecryptRestoresPlainFiles) {
    encrypt();
    const std::string once = readAll(dir.file("ACCOUNT.DBF"));
    encrypt();
    // A second encryptTable leaves the DBF unchanged, so no new salt or keys are written.
    EXPECT_EQ(readAll(dir.file("ACCOUNT.DBF")), once);
    {
        auto t = openExclusive();
        t->enableEncryption(kPassword);
        t->decryptTable();
        EXPECT_FALSE(t->isEncrypted());
        expectPlainContent(*t);
    }
    EXPECT_NE(readAll(dir.file("ACCOUNT.DBF")).find("Secret Company 0"), std::string::npos);
    auto plain = Table::open(dir.str(), "ACCOUNT.DBF");
    expectPlainContent(*plain);
}

TEST_F(TableEncryptionTest, EncryptionNeedsExclusiveUseAndLeavesTheTableAsItWas) {
    // A shared reader holds the table. Both an exclusive open and encryptTable through the shared
    // object must fail with ExclusiveConflict, leaving the file untouched.
    auto reader = Table::open(dir.str(), "ACCOUNT.DBF");
    const std::string before = readAll(dir.file("ACCOUNT.DBF"));
    try {
        openExclusive();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::ExclusiveConflict);
    }
    try {
        reader->encryptTable(kPassword);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::ExclusiveConflict);
    }
    EXPECT_EQ(readAll(dir.file("ACCOUNT.DBF")), before);
}

TEST_F(TableEncryptionTest, InterruptedConversionRollsForwardWithMarkerAndBackWithout) {
    const std::string plainDbf = readAll(dir.file("ACCOUNT.DBF"));
    const std::string plainFpt = readAll(dir.file("ACCOUNT.FPT"));
    encrypt();
    const std::string encDbf = readAll(dir.file("ACCOUNT.DBF"));
    const std::string encFpt = readAll(dir.file("ACCOUNT.FPT"));
    auto put = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir.file(name), std::ios::binary | std::ios::trunc) << bytes;
    };

    // Crash after the memo file was swapped but before the table: the marker says finish it.
    put("ACCOUNT.DBF", plainDbf);
    put("ACCOUNT.FPT", encFpt);
    put("ACCOUNT.DBF.vvnew", encDbf);
    put("ACCOUNT.DBF.vvcommit", "vvcommit\n");
    {
        auto t = Table::open(dir.str(), "ACCOUNT.DBF");
        EXPECT_TRUE(t->isEncrypted());
        t->enableEncryption(kPassword);
        expectPlainContent(*t);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("ACCOUNT.DBF.vvcommit")));

    // Crash while the new files were still being written: no marker, throw them away.
    put("ACCOUNT.DBF", plainDbf);
    put("ACCOUNT.FPT", plainFpt);
    put("ACCOUNT.DBF.vvnew", encDbf.substr(0, 300));
    put("ACCOUNT.FPT.vvnew", encFpt.substr(0, 700));
    {
        auto t = Table::open(dir.str(), "ACCOUNT.DBF");
        EXPECT_FALSE(t->isEncrypted());
        expectPlainContent(*t);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("ACCOUNT.DBF.vvnew")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("ACCOUNT.FPT.vvnew")));
}

// Background readers (a window's figures read on a worker) come and go while
// the main thread works on. What a thread kept for decrypting must go with the
// thread and leave nothing behind for the heap to trip over: under MinGW a
// thread_local holding it was destroyed after its storage had been freed.
TEST_F(TableEncryptionTest, ShortLivedThreadsReadAnEncryptedTableWhileTheMainThreadDoesToo) {
    encrypt();
    // Each call opens its own Table object, so no table object is shared between threads. The loop
    // stops at eof or when recno is 0.
    auto readAllNames = [this] {
        auto t = Table::open(dir.str(), "ACCOUNT.DBF");
        t->enableEncryption(kPassword);
        std::size_t found = 0;
        for (t->first(); !t->eof() && t->recno() != 0; t->next())
            if (t->getText("ACCT_NAME").rfind("Secret Company", 0) == 0) ++found;
        return found;
    };
    const std::size_t expected = readAllNames();
    ASSERT_GT(expected, 0u);
    // Forty rounds of starting and joining three readers while the main thread reads and
    // allocates. Every count must equal the single-threaded result.
    for (int round = 0; round < 40; ++round) {
        std::vector<std::size_t> found(3);
        std::vector<std::thread> readers;
        for (std::size_t i = 0; i < found.size(); ++i) readers.emplace_back([&, i] { found[i] = readAllNames(); });
        const std::size_t mine = readAllNames();
        // Allocations made while the workers may still be finishing.
        std::vector<std::string> churn(200, std::string(100, 'x'));  // the main thread's own allocations
        for (auto& reader : readers) reader.join();
        ASSERT_EQ(mine, expected) << "round " << round;
        for (std::size_t n : found) ASSERT_EQ(n, expected) << "round " << round;
    }
}

}  // namespace
