/*
 * Tests TableCipher: record and page encryption keyed by a unit number, memo sealing with a nonce
 * and tag, and the header block that stores the scrypt parameters and salt so that a cipher can be
 * rebuilt from it with the password. The fixture makes one cipher with create for the whole suite
 * and hands it out through cipher(). A few tests build their own ciphers with create or open.
 * Failures are checked by error kind through kindOf, which runs a callable and returns the kind of
 * the Error it throws.
 */
#include "db/table_cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <optional>
#include <vector>

#include "db/error.h"

using namespace vv::db;

namespace {

using Bytes = std::vector<unsigned char>;
using Block = std::array<unsigned char, TableCipher::kHeaderBlockSize>;

constexpr const char* kPassword = "mebrankoz";

// Fills the buffer with seed, seed+1, and so on, wrapping at 256 because the element is unsigned
// char. For example, pattern(3, 'A') gives "ABC". The bytes are known and not constant, so any
// byte an operation fails to change still shows up.
Bytes pattern(std::size_t size, unsigned char seed = 0) {
    Bytes b(size);
    std::iota(b.begin(), b.end(), seed);
    return b;
}

template <typename F>
ErrorKind kindOf(F&& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error thrown";
    return ErrorKind::Io;
}

// Key derivation is deliberately slow, so the suite shares one cipher.
class TableCipherTest : public ::testing::Test {
protected:
    // Runs once before the first test of the fixture, so the slow key derivation happens once. The
    // optional lets the static stay empty until then and be emptied afterwards.
    static void SetUpTestSuite() { cipher_ = TableCipher::create(kPassword); }
    static void TearDownTestSuite() { cipher_.reset(); }
    // Dereferences without a check, so it is valid only between SetUpTestSuite and
    // TearDownTestSuite.
    static const TableCipher& cipher() { return *cipher_; }
    static inline std::optional<TableCipher> cipher_;
};

TEST_F(TableCipherTest, RecordsAndPagesRoundTripWithTheirLength) {
    // 16 is the minimum unit size, 17 is one byte past a 16-byte boundary, and 512 and 1000 are
    // larger. Encryption works in place on the same length, so every round trip must give back
    // exactly the original bytes.
    for (std::size_t size : {std::size_t{16}, std::size_t{17}, std::size_t{512}, std::size_t{1000}}) {
        SCOPED_TRACE(size);
        const Bytes plain = pattern(size);
        Bytes record = plain, page = plain;
        cipher().encryptRecord(3, record.data(), record.size());
        cipher().encryptPage(3, page.data(), page.size());
        EXPECT_NE(record, plain);
        EXPECT_NE(page, plain);
        // The same unit number and plaintext give different outputs, which can only come from
        // record and page using separate keys.
        EXPECT_NE(record, page) << "records and pages must use different keys";
        cipher().decryptRecord(3, record.data(), record.size());
        cipher().decryptPage(3, page.data(), page.size());
        EXPECT_EQ(record, plain);
        EXPECT_EQ(page, plain);
    }
}

TEST_F(TableCipherTest, MemosRoundTripWithNonceAndTag) {
    // Size 0 is accepted for memos, unlike records and pages, which need at least kMinUnitSize
    // bytes.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1000}}) {
        SCOPED_TRACE(size);
        const Bytes bytes = pattern(size, 'A');
        const std::string plain(bytes.begin(), bytes.end());
        const std::string sealed = cipher().sealMemo(plain);
        // The overhead is fixed and does not depend on the text length. For example, an empty memo
        // seals to exactly kMemoOverhead bytes.
        EXPECT_EQ(sealed.size(), plain.size() + TableCipher::kMemoOverhead);
        if (size >= 16) {  // shorter texts turn up in random bytes by chance
            EXPECT_EQ(sealed.find(plain), std::string::npos);
        }
        EXPECT_EQ(cipher().openMemo(sealed), plain);
        // Two seals of the same text must differ, whereas records at the same unit number encrypt
        // identically.
        EXPECT_NE(cipher().sealMemo(plain), sealed) << "each seal takes a fresh nonce";
    }
}

// The key and plaintext stay fixed while only the unit number changes. A different unit gives
// different ciphertext, and the same unit gives the same ciphertext.
TEST_F(TableCipherTest, TheUnitNumberIsTheTweak) {
    const Bytes plain = pattern(40);
    Bytes at1 = plain, at2 = plain, again1 = plain;
    cipher().encryptRecord(1, at1.data(), at1.size());
    cipher().encryptRecord(2, at2.data(), at2.size());
    cipher().encryptRecord(1, again1.data(), again1.size());
    EXPECT_NE(at1, at2);
    EXPECT_EQ(at1, again1) << "records are encrypted deterministically";

    Bytes page0 = plain, page512 = plain;
    cipher().encryptPage(0, page0.data(), page0.size());
    cipher().encryptPage(512, page512.data(), page512.size());
    EXPECT_NE(page0, page512);

    // Decrypting at the wrong record number does not give the text back.
    cipher().decryptRecord(2, at1.data(), at1.size());
    // The unit number used to decrypt must match the one used to encrypt.
    EXPECT_NE(at1, plain);
}

TEST_F(TableCipherTest, CiphersOfTwoTablesDoNotMix) {
    // A second cipher under another password. Interleaving calls on both checks that neither
    // leaves state that affects the other.
    const TableCipher other = TableCipher::create("another password");
    const Bytes plain = pattern(64);
    Bytes mine = plain, theirs = plain;
    // Interleaved, as two tables read by one thread.
    cipher().encryptRecord(5, mine.data(), mine.size());
    other.encryptRecord(5, theirs.data(), theirs.size());
    EXPECT_NE(mine, theirs);
    other.decryptRecord(5, theirs.data(), theirs.size());
    cipher().decryptRecord(5, mine.data(), mine.size());
    EXPECT_EQ(mine, plain);
    EXPECT_EQ(theirs, plain);
    // A memo sealed under another cipher's keys fails authentication. It is reported as
    // CorruptFile, not WrongPassword.
    EXPECT_EQ(kindOf([&] { other.openMemo(cipher().sealMemo("text")); }), ErrorKind::CorruptFile);
}

TEST_F(TableCipherTest, UnitsShorterThanSixteenBytesAreRefused) {
    // One byte under the minimum; the message check below shows that this is 15 bytes.
    Bytes shortUnit = pattern(TableCipher::kMinUnitSize - 1);
    EXPECT_EQ(kindOf([&] { cipher().encryptRecord(1, shortUnit.data(), shortUnit.size()); }),
              ErrorKind::InvalidArgument);
    EXPECT_EQ(kindOf([&] { cipher().decryptRecord(1, shortUnit.data(), shortUnit.size()); }),
              ErrorKind::InvalidArgument);
    // A page of length 0 is refused as well.
    EXPECT_EQ(kindOf([&] { cipher().encryptPage(0, shortUnit.data(), 0); }), ErrorKind::InvalidArgument);
    // The refusal comes before any byte is changed, so the buffer still matches its pattern.
    EXPECT_EQ(shortUnit, pattern(TableCipher::kMinUnitSize - 1)) << "a refused unit is left alone";
    try {
        cipher().encryptRecord(1, shortUnit.data(), shortUnit.size());
    } catch (const Error& e) {
        // The message states the rejected length. The earlier kindOf calls already proved that the
        // call throws, so this block only checks the wording.
        EXPECT_NE(std::string(e.what()).find("15 bytes is too short"), std::string::npos) << e.what();
    }
}

TEST_F(TableCipherTest, AlteredMemosAreCorrupt) {
    const std::string sealed = cipher().sealMemo("Confidential memo");
    // One byte flipped in the nonce, the text and the tag; then cut short.
    for (std::size_t at : {std::size_t{0}, std::size_t{12}, sealed.size() - 1}) {
        SCOPED_TRACE(at);
        std::string altered = sealed;
        // XOR with 0x01 changes exactly one bit. Any memo still accepted would mean the tag missed
        // a single-bit change.
        altered[at] = static_cast<char>(altered[at] ^ 0x01);
        EXPECT_EQ(kindOf([&] { cipher().openMemo(altered); }), ErrorKind::CorruptFile);
    }
    // A memo one byte short and one too short to hold even the overhead must both be reported as
    // CorruptFile.
    EXPECT_EQ(kindOf([&] { cipher().openMemo(sealed.substr(0, sealed.size() - 1)); }), ErrorKind::CorruptFile);
    EXPECT_EQ(kindOf([&] { cipher().openMemo(sealed.substr(0, TableCipher::kMemoOverhead - 1)); }),
              ErrorKind::CorruptFile);
}

TEST_F(TableCipherTest, NewBlocksFollowTheLayout) {
    // Checked layout: magic at bytes 0 to 7, version at 8, log2 N at 9, r at 10, p at 11, a
    // 16-byte salt at 12 to 27, and zeros from byte 60 to the end. Bytes 28 to 59 are not checked
    // here.
    const Block block = cipher().headerBlock();
    EXPECT_TRUE(TableCipher::isHeaderBlock(block));
    EXPECT_EQ(std::memcmp(block.data(), "VVCRYPT1", 8), 0);
    EXPECT_EQ(block[8], 1);   // version
    EXPECT_EQ(block[9], 15);  // log2 N
    EXPECT_EQ(block[10], 8);  // r
    EXPECT_EQ(block[11], 1);  // p
    for (std::size_t i = 60; i < block.size(); ++i) EXPECT_EQ(block[i], 0) << "reserved byte " << i;
    const Block other = TableCipher::create(kPassword).headerBlock();
    // A second create with the same password must draw a new salt, so the 16 bytes from offset 12
    // must differ.
    EXPECT_FALSE(std::equal(block.begin() + 12, block.begin() + 28, other.begin() + 12)) << "salts must differ";
}

TEST_F(TableCipherTest, OpeningTheBlockRecoversTheKeys) {
    Bytes record = pattern(30), page = pattern(512);
    cipher().encryptRecord(9, record.data(), record.size());
    cipher().encryptPage(1024, page.data(), page.size());
    const std::string sealed = cipher().sealMemo("memo text");

    const Block block = cipher().headerBlock();
    // open rebuilds the keys from the block and the password alone. The result must reproduce the
    // block byte for byte and decrypt what the shared cipher encrypted.
    const TableCipher reopened = TableCipher::open(block, kPassword);
    EXPECT_EQ(reopened.headerBlock(), block);
    reopened.decryptRecord(9, record.data(), record.size());
    reopened.decryptPage(1024, page.data(), page.size());
    EXPECT_EQ(record, pattern(30));
    EXPECT_EQ(page, pattern(512));
    EXPECT_EQ(reopened.openMemo(sealed), "memo text");
}

TEST_F(TableCipherTest, WrongPasswordsAreRecognised) {
    const Block block = cipher().headerBlock();
    // Near misses: a case change, the empty string and a trailing space.
    for (const char* wrong : {"Mebrankoz", "", "mebrankoz "}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(kindOf([&] { TableCipher::open(block, wrong); }), ErrorKind::WrongPassword);
    }
    // The right password with a damaged verifier: keys come from the cache
    // here, and must still be checked against the block.
    Block altered = block;
    // Flips the top bit of byte 40, which the comment above calls the verifier.
    altered[40] ^= 0x80;
    EXPECT_EQ(kindOf([&] { TableCipher::open(altered, kPassword); }), ErrorKind::WrongPassword);
}

TEST(TableCipherBlockTest, MalformedBlocksAreCorrupt) {
    // This test is outside the fixture, so it makes its own cipher with a short password.
    const Block good = TableCipher::create("x").headerBlock();
    struct Case {
        const char* what;
        std::size_t offset;
        unsigned char value;
    };
    // Each case sets one header byte to a value that open must reject as CorruptFile. The table
    // checks the magic, version, log2 N, zero r or p, and r or p values that are too large.
    for (const Case& c :
         {Case{"magic", 0, 'W'}, Case{"version", 8, 2}, Case{"log2 N of 40", 9, 40}, Case{"zero r", 10, 0},
          Case{"zero p", 11, 0}, Case{"r of 64, 256 MB", 10, 64}, Case{"p of 255", 11, 255}}) {
        SCOPED_TRACE(c.what);
        Block bad = good;
        bad[c.offset] = c.value;
        EXPECT_EQ(kindOf([&] { TableCipher::open(bad, "x"); }), ErrorKind::CorruptFile);
    }
    // The header block is 96 bytes (64 listed plus 32 zero bytes in the example below), so 95
    // bytes and 4 bytes are both too short.
    EXPECT_EQ(kindOf([&] { TableCipher::open(std::span(good).first(95), "x"); }), ErrorKind::CorruptFile);
    EXPECT_EQ(kindOf([&] { TableCipher::open(std::span(good).first(4), "x"); }), ErrorKind::CorruptFile);
    // isHeaderBlock returns false for a span shorter than the 8-byte magic, and for 96 bytes
    // without the magic.
    EXPECT_FALSE(TableCipher::isHeaderBlock(std::span(good).first(7)));
    EXPECT_FALSE(TableCipher::isHeaderBlock(pattern(96)));
}

// The worked example of doc/encryption.md, computed with another scrypt and
// HMAC implementation: password "secret", salt 00 01 .. 0f.
TEST(TableCipherBlockTest, TheDocumentedExampleOpens) {
    // The array holds 96 bytes, so aggregate initialisation zero-fills the 32 bytes after the 64
    // listed.
    const Block example = {
        0x56, 0x56, 0x43, 0x52, 0x59, 0x50, 0x54, 0x31, 0x01, 0x0f, 0x08, 0x01, 0x00, 0x01, 0x02, 0x03,
        0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x7a, 0xc6, 0xd0, 0x49,
        0x75, 0xc7, 0x8c, 0x03, 0x20, 0x20, 0x53, 0x3b, 0xfa, 0x23, 0x54, 0x87, 0x5b, 0xa9, 0xcf, 0xee,
        0xf2, 0xd6, 0x9a, 0xe3, 0x99, 0x27, 0xda, 0xfd, 0x64, 0xc0, 0x91, 0x8f, 0x00, 0x00, 0x00, 0x00,
    };  // the remaining 32 bytes are zero
    const TableCipher cipher = TableCipher::open(example, "secret");
    EXPECT_EQ(cipher.headerBlock(), example);
    // A password that differs only in letter case must still be refused.
    EXPECT_EQ(kindOf([&] { TableCipher::open(example, "Secret"); }), ErrorKind::WrongPassword);
}

}  // namespace
