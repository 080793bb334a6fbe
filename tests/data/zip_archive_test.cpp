/*
 * Round-trips three files, one of them empty, through writeEncryptedZip and back. It reads them
 * back with Info-ZIP's unzip and zipinfo where the Linux build has them, and with ZipReader and
 * verifyZip everywhere. Before each test the fixture writes the source files into a temporary
 * directory and names the archive path, so every test packs its own archive from the same three
 * sources. Failures are expected either as a thrown db::Error or, from verifyZip, as a non-empty
 * message.
 */
#include "data/zip_archive.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "db/error.h"
#include "support/temp_dir.h"

namespace vv::data {
namespace {

namespace fs = std::filesystem;

// One password is used for packing, for unzip and for the reader; the wrong passwords below are
// made by changing it.
constexpr const char* kPassword = "qmv472815";

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Output and exit status of a shell command (Info-ZIP's tools, on Linux only).
std::pair<int, std::string> shell(const std::string& command) {
#ifdef _WIN32
    (void)command;
    return {-1, "no shell tools here"};
#else
    // Standard error is merged into the pipe so the tool's complaints show up in the assertion
    // messages.
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    // A command that did not exit normally, such as one killed by a signal, reports -1 instead of
    // a status.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
#endif
}

// Every byte value, and a long repetitive run as tables have.
std::string sampleBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    // Each line is 39 bytes, so the sample is 256 + 195000 = 195256 bytes; the repetition is what
    // lets the size check below expect better than ten to one.
    for (int i = 0; i < 5000; ++i) s += "ACME      Harbour View Hotel   20260316";
    return s;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(dir.file("EXPCALLS.DBF"), sampleBytes());
        writeFile(dir.file("EXPCALLS.FPT"), "memo text");
        writeFile(dir.file("EMPTY.DBF"), "");
        // The order matters: entry 0 is expected to be EXPCALLS.DBF, and index 2 is the empty file
        // that one test renames.
        sources = {{"EXPCALLS.DBF", dir.file("EXPCALLS.DBF")},
                   {"EXPCALLS.FPT", dir.file("EXPCALLS.FPT")},
                   {"EMPTY.DBF", dir.file("EMPTY.DBF")}};
        archive = dir.file("VEKEXPORT.ZIP");
    }
    test::TempDir dir;
    std::vector<ZipSource> sources;
    std::string archive;
};

TEST_F(ZipArchiveTest, StandardUnzipExtractsEveryEntryWithThePasswordOnly) {
#ifdef _WIN32
    GTEST_SKIP() << "Info-ZIP's unzip is run by the Linux build";
#endif
    if (!fs::exists("/usr/bin/unzip")) GTEST_SKIP() << "unzip is not installed";
    writeEncryptedZip(archive, sources, kPassword);
    const std::string extracted = dir.file("x");
    // -P hands unzip the password on its command line, so it never prompts; -d extracts into a
    // fresh folder under the temporary directory.
    auto [status, out] = shell("/usr/bin/unzip -P " + std::string(kPassword) + " -d " + extracted + " " + archive);
    ASSERT_EQ(status, 0) << out;
    for (const auto& s : sources)
        EXPECT_EQ(readFile(extracted + "/" + s.entryName), readFile(s.filePath)) << s.entryName;

    // Every entry is encrypted (zipinfo's first column starts lower case)
    // and deflated.
    auto [listed, listing] = shell("/usr/bin/zipinfo " + archive);
    ASSERT_EQ(listed, 0) << listing;
    EXPECT_NE(listing.find("-rw"), std::string::npos);
    for (const char* name : {"EXPCALLS.DBF", "EXPCALLS.FPT"}) {
        // rfind finds the newline before the entry's name, so the check below looks only at that
        // entry's own line; on the first line npos + 1 wraps to 0.
        const auto line = listing.substr(listing.rfind('\n', listing.find(name)) + 1);
        EXPECT_NE(line.substr(0, line.find('\n')).find(" B"), std::string::npos) << "not encrypted: " << line;
    }
    // With 195256 input bytes the archive must stay under 19525 bytes, which only holds if the
    // data was compressed.
    EXPECT_LT(fs::file_size(archive), sampleBytes().size() / 10);

    // -o overwrites without asking, so unzip cannot stop at a prompt; only a non-zero status is
    // needed.
    auto [wrong, why] = shell("/usr/bin/unzip -P wrong -o -d " + dir.file("y") + " " + archive);
    EXPECT_NE(wrong, 0) << why;
}

TEST_F(ZipArchiveTest, ReaderGivesBackTheBytesAndRefusesAWrongPassword) {
    writeEncryptedZip(archive, sources, kPassword);
    // An empty string means every source matched its entry; any other text is the reason it did
    // not.
    EXPECT_EQ(verifyZip(archive, sources, kPassword), "");
    ZipReader reader(archive, kPassword);
    ASSERT_EQ(reader.entries().size(), 3u);
    EXPECT_EQ(reader.entries()[0].name, "EXPCALLS.DBF");
    reader.extract(0, dir.file("back"));
    EXPECT_EQ(readFile(dir.file("back")), sampleBytes());

    // The scheme's one check byte lets about one wrong password in 256
    // through the header; the data then fails to inflate or to match its
    // checksum. Either way nothing wrong comes out.
    for (const char* password : {"qmv472816", "wrong", ""}) {
        ZipReader wrong(archive, password);
        try {
            wrong.extract(0, dir.file("wrong"));
            FAIL() << "the password " << password << " was accepted";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.kind() == db::ErrorKind::WrongPassword || e.kind() == db::ErrorKind::CorruptFile) << e.what();
        }
    }
}

TEST_F(ZipArchiveTest, VerificationFindsMissingChangedAndDamagedEntries) {
    writeEncryptedZip(archive, sources, kPassword);
    auto extra = sources;
    extra.push_back({"EXPTRACE.DBF", dir.file("EXPCALLS.FPT")});
    EXPECT_NE(verifyZip(archive, extra, kPassword), "");

    auto renamed = sources;
    renamed[2].entryName = "EXPSALES.DBF";
    EXPECT_NE(verifyZip(archive, renamed, kPassword).find("EXPSALES.DBF is missing"), std::string::npos);

    // Same length, one letter's case changed, so only the contents can tell this file from the
    // packed one.
    writeFile(dir.file("EXPCALLS.FPT"), "memo texT");  // changed after packing
    EXPECT_NE(verifyZip(archive, sources, kPassword).find("does not match"), std::string::npos);
    // Restored so that the checks below fail only because of damage to the archive.
    writeFile(dir.file("EXPCALLS.FPT"), "memo text");

    // One byte of compressed data flipped: the checksum catches it.
    std::string bytes = readFile(archive);
    // The first 12 bytes skip the entry name, and 12 more follow it before the 200-byte step into
    // the data; XOR with 0x55 always changes the byte.
    const auto at = bytes.find("EXPCALLS.DBF") + 12 + 12 + 200;  // inside the first entry's data
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    writeFile(archive, bytes);
    EXPECT_NE(verifyZip(archive, sources, kPassword), "");

    // Half an archive must be reported too, not read past its end.
    writeFile(archive, bytes.substr(0, bytes.size() / 2));  // cut short
    EXPECT_NE(verifyZip(archive, sources, kPassword), "");
    // A missing archive already fails in the constructor.
    EXPECT_THROW(ZipReader(dir.file("none.zip"), kPassword), db::Error);
}

TEST_F(ZipArchiveTest, UnwritableArchiveIsAnErrorNamingIt) {
    // A folder with content at the archive's path cannot be replaced by a file, so writing must
    // fail and the error must name the archive.
    fs::create_directories(archive + "/inside");
    try {
        writeEncryptedZip(archive, sources, kPassword);
        FAIL() << "wrote over a folder";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("VEKEXPORT.ZIP"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace vv::data
