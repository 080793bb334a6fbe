// vekvoro-admin report calls: the call report of the window, written to a
// PDF without a window and read back with pdftotext.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "db/table.h"
#include "cli/command_run.h"
#include "support/temp_dir.h"

namespace {

using vv::db::Table;

using AdminRun = vv::test::CommandRun;

// Runs a whole shell command line and captures its exit status and output. The admin program is
// reached through its full path, VV_ADMIN_PATH.
AdminRun run(const std::string& command) { return vv::test::runCommand(command); }
std::string q(const std::string& s) { return vv::test::shellQuote(s); }

// Each test starts from a fresh data folder. Its location record carries the hotel name, and its
// call table holds two calls: OLDCO by XYZ on 01/02/24 and NEWCO by ABC on 06/07/24.
class ReportCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        const AdminRun made = run(std::string(VV_ADMIN_PATH) + " create-data " + q(dir_.str()));
        ASSERT_EQ(made.status, 0) << made.out;
        auto loc = Table::open(dir_.str(), "LOCINFO.DBF");
        loc->first();
        // The location record is edited when one already exists and appended otherwise. Either
        // way, post() writes the name.
        if (loc->eof())
            loc->append();
        else
            loc->edit();
        loc->setText("LOCNAM", "Hotel Vek Voro");
        loc->post();
        // Only NEWCO's address, 2 New Street, is looked for later, to tell whether the address
        // column was printed.
        auto calls = Table::open(dir_.str(), "SALECALL.DBF");
        const struct {
            const char *code, *name, *date, *sales, *addr;
        } rows[] = {{"OLDCO", "Old Company", "01/02/24", "XYZ", "1 Old Road"},
                    {"NEWCO", "New Company", "06/07/24", "ABC", "2 New Street"}};
        for (const auto& r : rows) {
            calls->append();
            calls->setText("FILE_CODE", r.code);
            calls->setText("ACCT_NAME", r.name);
            calls->setText("DATE", r.date);
            calls->setText("SALES_ID", r.sales);
            calls->setText("ADDR1", r.addr);
            calls->post();
        }
    }

    AdminRun report(const std::string& options) {
        return run(std::string(VV_ADMIN_PATH) + " report calls " + q(dir_.str()) + " " + options);
    }

    // Returns an empty string when pdftotext is not on the path, and the tests skip on that
    // instead of failing. The -layout option keeps the report's columns on their lines, and "-"
    // sends the text to standard output.
    std::string pdfText(const std::string& file) {
        if (run("command -v pdftotext").status != 0) return {};
        return run("pdftotext -layout " + q(file) + " -").out;
    }

    vv::test::TempDir dir_;
};

// With no criteria every heading reads "All ...". The 06/07/24 call must print above the 01/02/24
// one. The address column is left out.
TEST_F(ReportCommandTest, EveryCallNewestFirstUnderTheHotelsName) {
    const std::string pdf = dir_.str() + "/all.pdf";
    const AdminRun r = report("--pdf " + q(pdf));
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = pdfText(pdf);
    if (text.empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    for (const char* s : {"Hotel Vek Voro", "Sales Call Report", "File: All Files", "Dates: All Dates",
                          "Call Types: All Call Types", "Salesperson: All Salespersons"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
    const auto newer = text.find("New Company");
    const auto older = text.find("Old Company");
    ASSERT_NE(newer, std::string::npos);
    ASSERT_NE(older, std::string::npos);
    EXPECT_LT(newer, older);
    EXPECT_EQ(text.find("2 New Street"), std::string::npos) << "no address unless asked";
}

// The lower-case --sales-id abc must head the report as ABC. --from 03/01/24 keeps the 06/07/24
// call and drops the 01/02/24 one, and --address adds the street.
TEST_F(ReportCommandTest, CriteriaSelectAndHeadTheReportAsTheDialogWould) {
    const std::string pdf = dir_.str() + "/abc.pdf";
    const AdminRun r = report("--sales-id abc --from 03/01/24 --address --pdf " + q(pdf));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string text = pdfText(pdf);
    if (text.empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_NE(text.find("Salesperson: ABC"), std::string::npos);
    EXPECT_NE(text.find("Dates: Later Than 03/01/24"), std::string::npos);
    EXPECT_NE(text.find("2 New Street"), std::string::npos);
    EXPECT_EQ(text.find("Old Company"), std::string::npos);

    const std::string raw = dir_.str() + "/raw.pdf";
    // A raw --filter expression is passed through as written. The test expects file_code = "OLD"
    // to select the OLDCO call and leave NEWCO out.
    ASSERT_EQ(report("--filter " + q("file_code = \"OLD\"") + " --pdf " + q(raw)).status, 0);
    const std::string rawText = pdfText(raw);
    EXPECT_NE(rawText.find("Old Company"), std::string::npos);
    EXPECT_EQ(rawText.find("New Company"), std::string::npos);
}

// A missing --pdf, an unknown option and an unknown report kind are usage errors with status 2. A
// filter that cannot be parsed fails while running with status 1, and its message starts with the
// program's name.
TEST_F(ReportCommandTest, WrongArgumentsAreRefused) {
    EXPECT_EQ(report("").status, 2) << "no --pdf";
    EXPECT_EQ(report("--pdf x.pdf --colour red").status, 2);
    EXPECT_EQ(run(std::string(VV_ADMIN_PATH) + " report nonsense " + q(dir_.str())).status, 2);
    const AdminRun bad = report("--filter " + q("file_code = ") + " --pdf " + q(dir_.str() + "/bad.pdf"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("vekvoro-admin: "), std::string::npos) << bad.out;
}

}  // namespace
