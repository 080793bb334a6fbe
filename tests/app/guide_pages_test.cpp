// The user guide against the program: every window's page is there and
// reached from the contents, every page leads back to it, no local link or
// anchor is broken, nothing is fetched from elsewhere, and every picture a
// page shows is one the input suite takes (docs/guide/README.md). Then the
// page F1 chooses, and where the program finds the guide.
#include "app/guide_pages.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <QDir>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vv::app {
namespace {

namespace fs = std::filesystem;
using test::fixturePath;
using test::TempDir;

std::string readText(const fs::path& file) {
    // Read in binary so the text is byte for byte what is on disk.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    // Keeps only capture group 1 of each match, so every pattern passed in needs one group.
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.push_back((*it)[1]);
    return found;
}

class GuidePages : public ::testing::Test {
protected:
    // Resolved from the test fixtures' folder up to the docs tree.
    const fs::path guide = fs::path(fixturePath("../../docs/guide"));

    // Every page of the guide, by file name, with its text.
    std::map<std::string, std::string> pages() const {
        std::map<std::string, std::string> all;
        // Only .html files directly in the folder; the map keeps them sorted by file name.
        for (const fs::directory_entry& entry : fs::directory_iterator(guide))
            if (entry.path().extension() == ".html") all[entry.path().filename().string()] = readText(entry.path());
        return all;
    }
    static std::vector<std::string> links(const std::string& page) {
        // Only double-quoted attribute values are read.
        static const std::regex href(R"re(\bhref="([^"]*)")re");
        return matches(page, href);
    }
    static std::vector<std::string> sources(const std::string& page) {
        static const std::regex src(R"re(\bsrc="([^"]*)")re");
        return matches(page, src);
    }
    static std::set<std::string> ids(const std::string& page) {
        static const std::regex id(R"re(\bid="([^"]*)")re");
        const std::vector<std::string> all = matches(page, id);
        // A set, so each anchor check is a lookup.
        return {all.begin(), all.end()};
    }
};

TEST_F(GuidePages, EveryWindowsPageIsThereAndTheContentsLeadToEveryPage) {
    const auto all = pages();
    ASSERT_TRUE(all.contains(kGuideIndexPage)) << guide;
    for (const GuidePage& page : guidePages()) EXPECT_TRUE(all.contains(page.page)) << page.window << ": " << page.page;
    std::set<std::string> fromContents;
    // Anchors are stripped, so "call-filter.html#fields" counts as reaching "call-filter.html".
    for (const std::string& link : links(all.at(kGuideIndexPage))) fromContents.insert(link.substr(0, link.find('#')));
    for (const auto& [name, text] : all)
        EXPECT_TRUE(name == kGuideIndexPage || fromContents.contains(name)) << name << " is not in the contents";
}

TEST_F(GuidePages, EveryPageLeadsBackAndNoLinkIsBrokenOrFetchedFromElsewhere) {
    const auto all = pages();
    // Guards against a wrong or empty folder, where every per-page check would pass vacuously.
    ASSERT_GT(all.size(), 10u);
    for (const auto& [name, text] : all) {
        SCOPED_TRACE(name);
        const std::vector<std::string> pageLinks = links(text);
        EXPECT_NE(std::find(pageLinks.begin(), pageLinks.end(), kGuideIndexPage), pageLinks.end())
            << "no link back to the contents";
        EXPECT_NE(text.find("<title>"), std::string::npos);
        EXPECT_NE(text.find("href=\"guide.css\""), std::string::npos) << "not in the guide's style";
        std::vector<std::string> targets = pageLinks;
        for (const std::string& source : sources(text)) targets.push_back(source);
        for (const std::string& target : targets) {
            // Any colon means a scheme such as http: or mailto:, so only relative targets inside
            // the guide pass.
            EXPECT_EQ(target.find(':'), std::string::npos) << target << ": the guide carries all it shows";
            if (target.starts_with("pictures/")) continue;  // the input suite's, checked below
            const std::string file = target.substr(0, target.find('#'));
            // For "lookup.html#keys" the file is "lookup.html" and the anchor "keys"; for "#top"
            // the file is empty and the page itself is checked.
            const std::string anchor = target.find('#') == std::string::npos ? "" : target.substr(target.find('#') + 1);
            const std::string linked = file.empty() ? name : file;
            // ASSERT stops this page at a missing file before its ids would be read.
            ASSERT_TRUE(fs::is_regular_file(guide / linked)) << target;
            EXPECT_TRUE(anchor.empty() || ids(readText(guide / linked)).contains(anchor)) << target;
        }
    }
}

// A picture's name is one the input suite's sources give a picture: a
// name written there as a text, or such a name with a suffix written
// there too ("sales-calls" and "-details").
TEST_F(GuidePages, EveryPictureShownIsOneTheInputSuiteTakesAndSaysWhatItShows) {
    // Picks quoted lower-case tokens joined by hyphens from the input suite's sources; a leading
    // hyphen marks a suffix, so "-details" is a suffix and "sales-calls" a name.
    static const std::regex literal(R"re("(-?[a-z0-9]+(?:-[a-z0-9]+)*)")re");
    std::set<std::string> names, suffixes;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(fixturePath("../input"))))
        if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
            for (const std::string& text : matches(readText(entry.path()), literal))
                (text.starts_with('-') ? suffixes : names).insert(text);
    // Guards against a wrong path, where no names would be read and every picture would fail.
    ASSERT_TRUE(names.contains("sales-calls")) << "the input suite's names were not read";
    auto taken = [&](const std::string& picture) {
        if (names.contains(picture)) return true;
        for (const std::string& suffix : suffixes)
            if (picture.ends_with(suffix) && names.contains(picture.substr(0, picture.size() - suffix.size())))
                return true;
        return false;
    };
    static const std::regex image(R"re(<img\b[^>]*>)re");
    // Only lower-case PNG names directly under pictures/ are accepted.
    static const std::regex picture(R"re(\bsrc="pictures/([a-z0-9-]+)\.png")re");
    // The alt text must be at least 12 characters, enough to say what the picture shows.
    static const std::regex alt(R"re(\balt="[^"]{12,}")re");
    int shown = 0;
    for (const auto& [name, text] : pages()) {
        for (std::sregex_iterator it(text.begin(), text.end(), image), end; it != end; ++it) {
            const std::string tag = it->str();
            SCOPED_TRACE(name + ": " + tag);
            std::smatch found;
            ASSERT_TRUE(std::regex_search(tag, found, picture)) << "a picture of the guide is a PNG in pictures/";
            EXPECT_TRUE(taken(found[1])) << found[1] << " is no picture the input suite takes";
            EXPECT_TRUE(std::regex_search(tag, alt)) << "a missing picture is told in words";
            ++shown;
        }
    }
    // Guards against the image pattern silently matching nothing.
    EXPECT_GT(shown, 15);
}

TEST(GuidePageFor, TheInnermostWindowWithAPageWinsAndTheMainWindowGivesTheContents) {
    // Each list runs from the innermost widget's object or class name outwards; the first name
    // with a page wins, empty names are passed over, and names with no page fall through to the
    // contents page.
    const std::vector<std::pair<QStringList, QString>> cases{
        {{QStringLiteral("QTableView"), QStringLiteral("RecordGrid"), QStringLiteral("SalesCalls"),
          QStringLiteral("TSalesCalls"), QStringLiteral("Main"), QStringLiteral("TMain")},
         QStringLiteral("sales-calls.html")},
        {{QStringLiteral(""), QStringLiteral("QLineEdit"), QStringLiteral(""), QStringLiteral("TCallFilter"),
          QStringLiteral("SalesCalls"), QStringLiteral("TSalesCalls"), QStringLiteral("Main")},
         QStringLiteral("call-filter.html")},
        {{QStringLiteral("Lookup"), QStringLiteral("TLookup"), QStringLiteral("TrackingFilter"),
          QStringLiteral("Tracking")},
         QStringLiteral("lookup.html")},
        {{QStringLiteral("JournalText"), QStringLiteral("ExchangeJournal"), QStringLiteral("Main")},
         QStringLiteral("import.html")},
        {{QStringLiteral("RzBackground1"), QStringLiteral("Main"), QStringLiteral("TMain")},
         QStringLiteral("index.html")},
        {{QStringLiteral("SomethingNew"), QStringLiteral("QDialog")}, QStringLiteral("index.html")},
        {{}, QStringLiteral("index.html")},
    };
    for (const auto& [names, page] : cases) EXPECT_EQ(guidePageFor(names), page) << names.join(u'/').toStdString();
}

TEST(GuideFolder, FoundBesideTheProgramInTheSharedFolderOrInTheBuildTree) {
    // Each case makes its own folders under one temporary root, so the cases do not see each
    // other's guides.
    TempDir dir;
    const fs::path root(dir.str());
    auto guideAt = [&](const fs::path& folder) {
        fs::create_directories(folder);
        std::ofstream(folder / kGuideIndexPage) << "<html></html>";
    };
    auto found = [&](const fs::path& program) {
        fs::create_directories(program);
        const std::optional<QString> folder = findGuideFolder(QString::fromStdString(program.string()));
        // Canonical paths make the comparison hold despite ".." segments in what is found; an
        // empty path stands for not found.
        return folder ? fs::canonical(folder->toStdString()) : fs::path();
    };
    guideAt(root / "windows/guide");
    EXPECT_EQ(found(root / "windows"), fs::canonical(root / "windows/guide"));
    guideAt(root / "usr/share/vekvoro/guide");
    // A program in usr/bin finds the guide in usr/share/vekvoro/guide.
    EXPECT_EQ(found(root / "usr/bin"), fs::canonical(root / "usr/share/vekvoro/guide"));
    guideAt(root / "build/guide");
    // A program in build/src/app and a test binary in build/tests both find build/guide.
    EXPECT_EQ(found(root / "build/src/app"), fs::canonical(root / "build/guide"));
    EXPECT_EQ(found(root / "build/tests"), fs::canonical(root / "build/guide"));
    // A folder without the contents page is no guide.
    fs::create_directories(root / "empty/guide");
    EXPECT_EQ(found(root / "empty"), fs::path());
    const QString message = guideMissingMessage(QString::fromStdString((root / "empty").string()));
    EXPECT_TRUE(message.contains(QStringLiteral("not installed"))) << message.toStdString();
    // The message names the folder that was looked in, in the platform's native separators.
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(QString::fromStdString((root / "empty/guide").string()))))
        << message.toStdString();
}

}  // namespace
}  // namespace vv::app
