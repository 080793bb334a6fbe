#include "shared/memo_text.h"

#include <gtest/gtest.h>

namespace vv::shared {
namespace {

// Stored with CR LF as the full edition stores memos; read whatever ends the lines.
TEST(MemoTextTest, LineBreaksAreStoredAsCrLfAndReadInAnyForm) {
    const struct {
        const char* stored;
        const char* shown;
        const char* storedAgain;
    } cases[] = {
        {"one\r\ntwo", "one\ntwo", "one\r\ntwo"}, {"one\ntwo", "one\ntwo", "one\r\ntwo"},
        {"one\rtwo", "one\ntwo", "one\r\ntwo"},   {"a\r\n\r\nb\n", "a\n\nb\n", "a\r\n\r\nb\r\n"},
        {"no break", "no break", "no break"},     {"", "", ""},
    };
    for (const auto& c : cases) {
        const QString shown = memoShown(QString::fromUtf8(c.stored));
        EXPECT_EQ(shown.toStdString(), c.shown) << c.stored;
        EXPECT_EQ(memoStored(shown).toStdString(), c.storedAgain) << c.stored;
        EXPECT_EQ(memoStored(QString::fromUtf8(c.stored)).toStdString(), c.storedAgain) << c.stored;
    }
}

}  // namespace
}  // namespace vv::shared
