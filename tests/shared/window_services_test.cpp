// The desktop's "open" of a filled letter goes through the window's services.
#include "shared/window_services.h"

#include <vector>

#include <QUrl>

#include <gtest/gtest.h>

#include "shared/letter_filler.h"

namespace vv::shared {
namespace {

TEST(LetterOpenTest, OpensThroughTheSeamAndReportsARefusal) {
    std::vector<QUrl> opened;
    bool accept = true;
    WindowServices services;
    // The hook records each URL and returns accept, standing in for the desktop.
    services.openDocument = [&](const QUrl& url) {
        opened.push_back(url);
        return accept;
    };
    openDocument(services, QStringLiteral("/tmp/letters/Welcome.docx"));
    // After a refusal, the hook is still called, so opened holds two URLs, and openDocument turns
    // the false result into LetterError.
    accept = false;
    EXPECT_THROW(openDocument(services, QStringLiteral("/tmp/letters/Other.docx")), LetterError);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/tmp/letters/Welcome.docx")));
}

}  // namespace
}  // namespace vv::shared
