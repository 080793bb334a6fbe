// Filling letters: real .docx and .odt packages written here with libzip,
// plain text and RTF, the errors, and the opening seam.
#include <map>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <zip.h>

#include "shared/letter_filler.h"
#include "shared/letter_values.h"
#include "support/temp_dir.h"

namespace vv::shared {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A ZIP package with the entries in order; "mimetype" is stored, not compressed.
void writePackage(const QString& path, const Entries& entries) {
    // libzip reports the reason for an open failure through code; here only a null handle is
    // checked.
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : entries) {
        // With freep 0 libzip does not take ownership of the buffer and reads it when the archive
        // is closed, so entries must outlive zip_close, which a reference parameter ensures.
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        // ODF asks for the mimetype entry to be stored uncompressed; the ODT test checks that the
        // filled copy keeps it that way.
        if (name == "mimetype") zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    // zip_close writes the archive; a nonzero result means the template was not written.
    ASSERT_EQ(zip_close(z), 0);
}

// method records the entry's compression, so a test can check that mimetype stays stored.
struct PackageEntry {
    std::string name;
    std::string data;
    zip_uint16_t method = 0;
};

// Reads every entry into memory in archive order, so a caller can check which entry comes first.
std::vector<PackageEntry> readPackage(const QString& path) {
    std::vector<PackageEntry> out;
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z) {
        ADD_FAILURE() << "not a ZIP: " << path.toStdString();
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // data is sized from the stat so that one zip_fread fills it.
        PackageEntry e{st.name, std::string(st.size, '\0'), st.comp_method};
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, e.data.data(), st.size);
        zip_fclose(f);
        out.push_back(std::move(e));
    }
    // zip_discard closes the archive without writing anything back.
    zip_discard(z);
    return out;
}

// The part's text, after checking that it is still well-formed XML.
std::string entry(const std::vector<PackageEntry>& entries, const std::string& name) {
    // Returns the first entry with the name; a missing name adds a failure and returns an empty
    // string.
    for (const PackageEntry& e : entries) {
        if (e.name != name) continue;
        QXmlStreamReader xml(QByteArray::fromStdString(e.data));
        while (!xml.atEnd()) xml.readNext();
        // Reading to the end is what exposes any parse error, so a replacement that broke the XML
        // fails here.
        EXPECT_FALSE(xml.hasError()) << name << ": " << xml.errorString().toStdString();
        return e.data;
    }
    ADD_FAILURE() << name << " missing";
    return {};
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The WordprocessingML namespace declaration shared by the document and header parts.
const char* const kWordNs = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

Entries docxPackage() {
    // The salutation marker is split over a bold run and a plain run, the file code appears twice,
    // and markers sit in both the body and a header, so the filler must join runs, replace every
    // occurrence and fill more than one part.
    const std::string document =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + "<w:document " + kWordNs +
        "><w:body>"
        "<w:p><w:r><w:t>&lt;&lt;DATE&gt;&gt;</w:t></w:r></w:p>"
        "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Dear &lt;&lt;CS</w:t></w:r>"
        "<w:r><w:t>AL&gt;&gt; &lt;&lt;CLAST&gt;&gt;,</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>Your account &lt;&lt;FILECODE&gt;&gt; (&lt;&lt;FILECODE&gt;&gt;) at "
        "&lt;&lt;ACCTNAME&gt;&gt;</w:t></w:r></w:p>"
        "<w:sectPr/></w:body></w:document>";
    const std::string header =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<w:hdr ") + kWordNs +
        "><w:p><w:r><w:t>&lt;&lt;SALESID&gt;&gt;, &lt;&lt;SALESTITLE&gt;&gt;</w:t></w:r></w:p></w:hdr>";
    // Content types and relationships carry no markers; one of them is later compared byte for
    // byte with the copy.
    return {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/word/header1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>"},
        {"word/_rels/document.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
         "Target=\"header1.xml\"/></Relationships>"},
        {"word/document.xml", document},
        {"word/header1.xml", header},
    };
}

// mimetype is listed first, and writePackage stores it uncompressed, as an ODF package expects.
Entries odtPackage() {
    const std::string ns =
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" office:version=\"1.2\"";
    // The salutation marker is split by a text:span, and ACCTNAME sits in the page header inside
    // styles.xml, so both parts must be filled.
    return {
        {"mimetype", "application/vnd.oasis.opendocument.text"},
        {"META-INF/manifest.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
         "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
         "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
         "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
         "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
         "</manifest:manifest>"},
        {"content.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + ns +
             "><office:body><office:text>"
             "<text:p text:style-name=\"P1\">Dear &lt;&lt;CS<text:span text:style-name=\"T1\">AL&gt;&gt;</text:span> "
             "&lt;&lt;CLAST&gt;&gt;,</text:p>"
             "<text:p>&lt;&lt;ADDR1&gt;&gt;</text:p>"
             "</office:text></office:body></office:document-content>"},
        {"styles.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles " + ns +
             "><office:master-styles><style:master-page style:name=\"Standard\"><style:header>"
             "<text:p>&lt;&lt;ACCTNAME&gt;&gt;</text:p></style:header></style:master-page></office:master-styles>"
             "</office:document-styles>"},
    };
}

// The file code is padded with spaces to test trimming, the account name holds &, < and > that XML
// must escape, and the first name has an accented letter.
LetterValues sampleValues() {
    LetterValues v;
    v.date = QDate(1999, 3, 5);
    v.fileCode = QStringLiteral("ACME      ");
    v.acctName = QStringLiteral("Acme & Sons <Ltd>");
    v.cSal = QStringLiteral("Mr.");
    v.cFirst = QStringLiteral("José");
    v.cLast = QStringLiteral("Smith");
    v.addr1 = QStringLiteral("1 Main St");
    v.salesName = QStringLiteral("Ann Lee");
    v.salesTitle = QStringLiteral("Director of Sales");
    return v;
}

class LetterFillerTest : public ::testing::Test {
protected:
    // Paths in the test's temporary folder; work() names a subfolder that receives the filled
    // copies.
    QString path(const char* name) const { return QString::fromStdString(dir_.file(name)); }
    QString work() const { return path("work"); }
    test::TempDir dir_;
};

TEST_F(LetterFillerTest, FillsADocxCopyLeavingTheTemplateAsItWas) {
    const QString templ = path("Welcome.docx");
    writePackage(templ, docxPackage());
    // Kept to show that filling leaves the template's bytes untouched.
    const QByteArray before = fileBytes(templ);

    // fillLetter returns the path of the filled copy, which must sit directly in the work folder.
    const QString copy = fillLetter(templ, letterMarkers(sampleValues()), work());
    EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(work()).absoluteFilePath());
    EXPECT_EQ(fileBytes(templ), before);

    const auto entries = readPackage(copy);
    const std::string doc = entry(entries, "word/document.xml");
    // The date is written as "March 5, 1999" in a text element marked to keep its spaces.
    EXPECT_NE(doc.find("<w:t xml:space=\"preserve\">March 5, 1999</w:t>"), std::string::npos) << doc;
    // The salutation, split over a bold and a plain run, lands in the bold run.
    EXPECT_NE(doc.find("<w:b/></w:rPr><w:t xml:space=\"preserve\">Dear Mr.</w:t></w:r><w:r><w:t "
                       "xml:space=\"preserve\"> Smith,</w:t>"),
              std::string::npos)
        << doc;
    // Both file-code markers become the trimmed "ACME", and the account name's &, < and > come out
    // as entities.
    EXPECT_NE(doc.find("Your account ACME (ACME) at Acme &amp; Sons &lt;Ltd&gt;"), std::string::npos) << doc;
    // No escaped marker opening may be left anywhere in the body.
    EXPECT_EQ(doc.find("&lt;&lt;"), std::string::npos) << doc;
    EXPECT_NE(entry(entries, "word/header1.xml").find("Ann Lee, Director of Sales"), std::string::npos);
    // Parts without text come through unchanged.
    EXPECT_EQ(entry(entries, "_rels/.rels"), docxPackage()[1].second);
}

TEST_F(LetterFillerTest, FillsAnOdtCopyKeepingItsMimetypeFirstAndStored) {
    const QString templ = path("Thanks.ODT");
    writePackage(templ, odtPackage());
    const QByteArray before = fileBytes(templ);

    const QString copy = fillLetter(templ, letterMarkers(sampleValues()), work());
    EXPECT_EQ(fileBytes(templ), before);
    const auto entries = readPackage(copy);
    ASSERT_FALSE(entries.empty());
    // The copy must still start with mimetype and keep it stored, as in the template.
    EXPECT_EQ(entries[0].name, "mimetype");
    EXPECT_EQ(entries[0].method, ZIP_CM_STORE);
    const std::string content = entry(entries, "content.xml");
    // The joined marker's value goes into the text before the span, which stays in place but
    // empty.
    EXPECT_NE(content.find("Dear Mr.<text:span text:style-name=\"T1\"></text:span> Smith,"), std::string::npos)
        << content;
    EXPECT_NE(content.find("<text:p>1 Main St</text:p>"), std::string::npos) << content;
    EXPECT_NE(entry(entries, "styles.xml").find("<text:p>Acme &amp; Sons &lt;Ltd&gt;</text:p>"), std::string::npos);
}

TEST_F(LetterFillerTest, PlainTextAndRtf) {
    const LetterMarkers markers = {{QStringLiteral("<<CFIRST>>"), QStringLiteral("José")},
                                   {QStringLiteral("<<CITY>>"), QStringLiteral("{Zürich}\\€\r\nNext")}};
    struct Case {
        const char* file;
        QByteArray input;
        QByteArray expected;
    };
    const Case cases[] = {
        {"utf8.txt", "Dear <<CFIRST>> and <<CFIRST>>\r\n", "Dear Jos\xC3\xA9 and Jos\xC3\xA9\r\n"},
        {"bom.txt", "\xEF\xBB\xBFHi <<CFIRST>>", "\xEF\xBB\xBFHi Jos\xC3\xA9"},
        {"latin1.TXT", "Caf\xE9 <<CFIRST>>", "Caf\xE9 Jos\xE9"},
        {"letter.rtf", "{\\rtf1\\ansi Dear <<CFIRST>>,\\par <<CITY>>\\par}",
         "{\\rtf1\\ansi Dear Jos\\'e9,\\par \\{Z\\'fcrich\\}\\\\\\u8364?\\par Next\\par}"},
    };
    for (const Case& c : cases) {
        const QString templ = path(c.file);
        writeFile(templ, c.input);
        const QString copy = fillLetter(templ, markers, work());
        EXPECT_EQ(fileBytes(copy).toStdString(), c.expected.toStdString()) << c.file;
        // The template must come through unchanged in every format.
        EXPECT_EQ(fileBytes(templ), c.input) << c.file;
    }
}

TEST_F(LetterFillerTest, EachFillMakesANewCopy) {
    const QString templ = path("Note.txt");
    writeFile(templ, "<<CFIRST>>");
    const QString first = fillLetter(templ, {{QStringLiteral("<<CFIRST>>"), QStringLiteral("A")}}, work());
    const QString second = fillLetter(templ, {{QStringLiteral("<<CFIRST>>"), QStringLiteral("B")}}, work());
    // Each fill gets its own path, so the first copy still holds "A" after the second fill.
    EXPECT_NE(first, second);
    EXPECT_EQ(fileBytes(first), "A");
    EXPECT_EQ(fileBytes(second), "B");
}

TEST_F(LetterFillerTest, ErrorsNameTheLetter) {
    // A file of a type that cannot be filled, a .docx that is not a ZIP, and an .odt with nothing
    // but its mimetype entry.
    writeFile(path("Report.pdf"), "%PDF-1.4");
    writeFile(path("Broken.docx"), "this is not a zip file");
    writePackage(path("Empty.odt"), {{"mimetype", "application/vnd.oasis.opendocument.text"}});
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"Missing.docx", "does not exist"},
        {"Report.pdf", "cannot be filled"},
        {"Broken.docx", "is damaged"},
        {"Empty.odt", "is damaged"},
    };
    // Each case must throw a LetterError whose message names the file and says why it failed.
    for (const Case& c : cases) {
        try {
            fillLetter(path(c.file), {}, work());
            ADD_FAILURE() << c.file << ": no error";
        } catch (const LetterError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.file), std::string::npos) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
    }
#ifndef _WIN32
    // Permissions bind everyone but the superuser.
    if (geteuid() != 0) {
        writeFile(path("Locked.txt"), "<<CSAL>>");
        // Clearing every permission makes the template unreadable, so filling must throw.
        QFile::setPermissions(path("Locked.txt"), QFileDevice::Permissions());
        EXPECT_THROW(fillLetter(path("Locked.txt"), {}, work()), LetterError);
    }
#endif
    // A failed fill leaves no half-written copy behind.
    EXPECT_TRUE(QDir(work()).entryList(QDir::Files).isEmpty()) << QDir(work()).entryList().join(u' ').toStdString();
}

TEST_F(LetterFillerTest, AnOldWordDocumentNeedsLibreOffice) {
    // The expected error is only for machines without LibreOffice, so the test skips when either
    // program is on the path.
    if (!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
        !QStandardPaths::findExecutable(QStringLiteral("libreoffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is installed here";
    // A .doc file holding just the four bytes written here; without LibreOffice the error must
    // name it.
    writeFile(path("Old.doc"), QByteArray("\xD0\xCF\x11\xE0", 4));
    try {
        fillLetter(path("Old.doc"), {}, work());
        FAIL() << "no error";
    } catch (const LetterError& e) {
        EXPECT_NE(std::string(e.what()).find("LibreOffice"), std::string::npos) << e.what();
    }
}

TEST(LetterValuesTest, MarkersInOrderWithTrimmedValues) {
    // There are eighteen markers in a fixed order, with trimmed values: markers[1] is
    // <<FILECODE>>, so the padded "ACME      " reads "ACME", and markers[16] is <<SALESID>>, which
    // takes salesName.
    const LetterMarkers markers = letterMarkers(sampleValues());
    QStringList names;
    for (const auto& m : markers) names << m.first;
    EXPECT_EQ(names.join(u' '),
              QStringLiteral("<<DATE>> <<FILECODE>> <<ACCTNAME>> <<CSAL>> <<CFIRST>> <<CLAST>> <<CPHONE>> <<CEXT>> "
                             "<<CFAX>> <<CTITLE>> <<ADDR1>> <<ADDR2>> <<CITY>> <<STATE>> <<ZIP>> <<EMAIL>> "
                             "<<SALESID>> <<SALESTITLE>>"));
    EXPECT_EQ(markers[1].second, QStringLiteral("ACME"));
    EXPECT_EQ(markers[16].second, QStringLiteral("Ann Lee"));
}

TEST(LetterValuesTest, AddressBlocks) {
    struct Case {
        const char* name;
        const char* sal;
        const char* addr2;
        const char* expected;
    };
    // The block is name, account, address lines, and the city line with two spaces before the zip,
    // then a blank line and the salutation, all ending in CRLF; "Jane  " is trimmed, a blank addr2
    // drops its line, and an empty salutation still leaves both spaces in "Dear  Doe:".
    const Case cases[] = {
        {"full", "Ms.", "Suite 4",
         "Ms. Jane Doe\r\nAcme\r\n1 Main St\r\nSuite 4\r\nBoston, MA  02110\r\n\r\nDear Ms. Doe:\r\n\r\n"},
        {"no second line, no salutation", "", "  ",
         "Jane Doe\r\nAcme\r\n1 Main St\r\nBoston, MA  02110\r\n\r\nDear  Doe:\r\n\r\n"},
    };
    for (const Case& c : cases) {
        LetterValues v;
        v.cSal = QString::fromUtf8(c.sal);
        v.cFirst = QStringLiteral("Jane  ");
        v.cLast = QStringLiteral("Doe");
        v.acctName = QStringLiteral("Acme");
        v.addr1 = QStringLiteral("1 Main St");
        v.addr2 = QString::fromUtf8(c.addr2);
        v.city = QStringLiteral("Boston");
        v.state = QStringLiteral("MA");
        v.zip = QStringLiteral("02110");
        EXPECT_EQ(addressBlock(v).toStdString(), c.expected) << c.name;
    }
    // The month name follows the system locale, so the heading is checked only under English or C.
    if (QLocale::system().language() == QLocale::English || QLocale::system().language() == QLocale::C) {
        EXPECT_EQ(letterHeading(QDate(1999, 3, 5)), QStringLiteral("March 5, 1999\r\n\r\n\r\n"));
    }
}

}  // namespace
}  // namespace vv::shared

namespace vv::shared {
namespace {

// Filled copies go to the user's own folder, never the machine's shared
// temporary folder, and old copies are cleared away.
TEST(LetterWorkFolderTest, IsTheUsersOwnAndDropsOldCopies) {
    const QString folder = letterWorkFolder();
    EXPECT_FALSE(folder.startsWith(QDir::tempPath())) << folder.toStdString();
    EXPECT_TRUE(folder.startsWith(QDir::homePath())) << folder.toStdString();

    test::TempDir dir;
    const QString copies = QString::fromStdString(dir.str());
    const QString old = copies + QStringLiteral("/thanks-1.txt");
    const QString fresh = copies + QStringLiteral("/thanks-2.txt");
    for (const QString& path : {old, fresh}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    {
        QFile f(old);
        // setFileTime needs an open file, and the block closes it before the cleanup runs.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The old copy is dated one day past the kept span, so it falls before the cutoff, while
        // the freshly written copy falls after it.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-kKeptLetterDays - 1),
                                  QFileDevice::FileModificationTime));
    }
    // The cutoff is kKeptLetterDays before now; only files last changed before it are removed.
    removeOldLetterCopies(copies, QDateTime::currentDateTime().addDays(-kKeptLetterDays));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(fresh));
}

}  // namespace
}  // namespace vv::shared
