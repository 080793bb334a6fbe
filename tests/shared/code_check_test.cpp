/*
 * Runs CodeCheck::run over a table of typed codes. Each case gives the value, whether an unknown
 * code should be rejected, and the expected outcome, label and error. The lookup lambda counts its
 * calls, so every non-empty value must be looked up exactly once and an empty one never.
 */
#include "shared/code_check.h"

#include <gtest/gtest.h>

namespace vv::shared {
namespace {

using Outcome = CodeCheckResult::Outcome;

// The not-found label and the error text; the table expects them only in the Rejected case.
const CodeFieldTexts kTexts{QStringLiteral("Account Not Found!"), QStringLiteral("Invalid File Code")};

// A code table of two accounts.
std::optional<QString> findAccount(const std::string& code) {
    if (code == "ACME") return QStringLiteral("Acme Travel");
    if (code == "BOLT") return QStringLiteral("Bolt & Sons");
    return std::nullopt;
}

TEST(CodeCheckTest, OutcomeLabelAndErrorForEachKindOfValue) {
    struct Case {
        const char* value;
        bool rejectApplies;
        Outcome outcome;
        const char* label;
        const char* error;
    } cases[] = {
        {"ACME", true, Outcome::Found, "Acme Travel", ""},
        {"BOLT", false, Outcome::Found, "Bolt & Sons", ""},
        {"NOPE", true, Outcome::Rejected, "Account Not Found!", "Invalid File Code"},
        {"NOPE", false, Outcome::Ignored, "", ""},
        {"", true, Outcome::Empty, "", ""},
        {"    ", true, Outcome::Empty, "", ""},
    };
    // With rejectApplies false an unknown code becomes Ignored with an empty label and error, and
    // a value of only spaces counts as Empty just like "".
    for (const Case& c : cases) {
        int lookups = 0;
        const CodeCheckResult r = CodeCheck::run(
            c.value,
            [&](const std::string& code) {
                ++lookups;
                return findAccount(code);
            },
            kTexts, c.rejectApplies);
        // Each expectation is tagged with the typed value, so a failure names its case.
        EXPECT_EQ(r.outcome, c.outcome) << c.value;
        EXPECT_EQ(r.label, QString::fromUtf8(c.label)) << c.value;
        EXPECT_EQ(r.error, QString::fromUtf8(c.error)) << c.value;
        EXPECT_EQ(r.rejected(), c.outcome == Outcome::Rejected);
        EXPECT_EQ(lookups, c.outcome == Outcome::Empty ? 0 : 1) << "an empty code is never looked up";
    }
}

}  // namespace
}  // namespace vv::shared
