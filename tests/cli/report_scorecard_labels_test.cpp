// vekvoro-admin report scorecard and labels, as a scheduled job would run
// them: the files they write, read back (the PDF with pdftotext).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/command_run.h"
#include "db/table.h"
#include "support/temp_dir.h"

namespace {

using vv::test::admin;
using vv::test::CommandRun;
std::string q(const std::string& s) { return vv::test::shellQuote(s); }

// Extracts a PDF's text as pdftotext lays it out, taken from its standard output.
std::string pdfText(const std::string& file) { return vv::test::runCommand("pdftotext -layout " + q(file) + " -").out; }

// Two accounts, their tracking on 03/01/28 and a year before, and calls of
// three contacts (one of them twice), all indexed.
class ScorecardAndLabels : public ::testing::Test {
protected:
    // The fixture builds its data folder in the constructor. ACCOUNT gets two accounts in segments
    // CORP and GOVT, joined to SALES through CORP_NO.
    ScorecardAndLabels() : data_(dir_.str() + "/data") {
        EXPECT_EQ(admin("create-data " + q(data_)).status, 0);
        // The helper opens a table and turns on encryption when the table reports itself
        // encrypted, as ACCOUNT does. It then appends one record per row, setting each named field
        // from text.
        auto put = [&](const char* table, const std::vector<std::vector<std::pair<const char*, const char*>>>& rows) {
            auto t = vv::db::Table::open(data_, table);
            if (t->isEncrypted()) t->enableEncryption("mebrankoz");
            for (const auto& row : rows) {
                t->append();
                for (const auto& [field, value] : row) t->setText(field, value);
                t->post();
            }
        };
        put("ACCOUNT.DBF",
            {{{"FILE_CODE", "ACME"}, {"CORP_NO", "C1"}, {"ACCT_NAME", "Acme Travel"}, {"SEGMENT", "CORP"}},
             {{"FILE_CODE", "BOLT"}, {"CORP_NO", "C2"}, {"ACCT_NAME", "Bolt & Sons"}, {"SEGMENT", "GOVT"}}});
        // On the as-of date 03/01/28, C1 (ACME) has 12 rooms and 1200 in revenue, and 20 rooms and
        // 2000 a year earlier. C2 (BOLT) has 5 rooms and 600, with no row a year earlier.
        put("SALES.DBF", {{{"DATE", "03/01/28"}, {"CORP_NO", "C1"}, {"ROOMS", "12"}, {"RMREV", "1200"}},
                          {{"DATE", "03/01/27"}, {"CORP_NO", "C1"}, {"ROOMS", "20"}, {"RMREV", "2000"}},
                          {{"DATE", "03/01/28"}, {"CORP_NO", "C2"}, {"ROOMS", "5"}, {"RMREV", "600"}}});
        // There are four calls, all on 02/01/28 with the salutation Ms. Ann Baker appears twice,
        // so only three distinct contacts remain for the labels.
        const char* call[][7] = {
            {"ACME", "Ann", "Baker", "Acme Travel", "1 Main St", "Boise", "ID"},
            {"ACME", "Ann", "Baker", "Acme Travel", "1 Main St", "Boise", "ID"},
            {"ACME", "Carl", "Dunn", "Acme Travel", "1 Main St", "Boise", "ID"},
            {"BOLT", "Eve", "Fox", "Bolt & Sons", "9 Elm Rd", "Salem", "OR"},
        };
        auto calls = vv::db::Table::open(data_, "SALECALL.DBF");
        for (const auto& c : call) {
            calls->append();
            for (const auto& [field, value] : {std::pair{"FILE_CODE", c[0]},
                                               {"C_FIRST", c[1]},
                                               {"C_LAST", c[2]},
                                               {"ACCT_NAME", c[3]},
                                               {"ADDR1", c[4]},
                                               {"CITY", c[5]},
                                               {"STATE", c[6]}})
                calls->setText(field, value);
            calls->setText("DATE", "02/01/28");
            calls->setText("C_SAL", "Ms.");
            calls->post();
        }
        // The call table is released before reindex runs as its own process, which then indexes
        // every record appended above.
        calls.reset();
        EXPECT_EQ(admin("reindex " + q(data_)).status, 0);
    }
    vv::test::TempDir dir_;
    std::string data_;
};

// The expected ACME line shows how the figures derive. The average is 1200/12 = 100.00 now and
// 2000/20 = 100.00 a year earlier. The change in rooms is (12 - 20) / 20 = -40.0 percent. The last
// call is 2028-02-01 and ACME has 3 calls. BOLT averages 600/5 = 120.00 and has 0 rooms a year
// earlier.
TEST_F(ScorecardAndLabels, TheScorecardGoesToCsvAndPdfWithItsFigures) {
    const std::string csv = dir_.file("score.csv"), pdf = dir_.file("score.pdf");
    ASSERT_EQ(admin("report scorecard " + q(data_) + " --as-of 03/01/28 --csv " + q(csv)).status, 0);
    std::stringstream text;
    text << std::ifstream(csv).rdbuf();
    EXPECT_NE(
        text.str().find(
            "Acme Travel,ACME,,CORP,12,1200.00,100.00,20,2000.00,100.00,-40.0,2028-02-01,,3,0,0.00,\"below pace, no trace\"\r\n"),
        std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("Bolt & Sons,BOLT,,GOVT,5,600.00,120.00,0,"), std::string::npos) << text.str();

    // Filtering on segment GOVT must leave only Bolt & Sons in the PDF.
    ASSERT_EQ(admin("report scorecard " + q(data_) + " --as-of 03/01/28 --filter \"SEGMENT = 'GOVT'\" --pdf " + q(pdf))
                  .status,
              0);
    const std::string printed = pdfText(pdf);
    EXPECT_NE(printed.find("Bolt & Sons"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Acme Travel"), std::string::npos) << printed;

    // 02/30/28 is not a real date, so the run is a usage error with status 2 and names the option.
    const CommandRun wrong = admin("report scorecard " + q(data_) + " --as-of 02/30/28 --csv " + q(csv));
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.out.find("--as-of takes a date"), std::string::npos) << wrong.out;
}

// A script's ISO date and a typed one give the same card; anything else is
// refused with the forms that are taken.
TEST_F(ScorecardAndLabels, DatesAreTakenInIsoAndAsShownAndRefusalsNameTheForms) {
    const std::string csv = dir_.file("dated.csv");
    // Runs the scorecard with the given extra arguments and returns both the run and whatever CSV
    // is then in the file.
    auto card = [&](const std::string& args) {
        const CommandRun run = admin("report scorecard " + q(data_) + " " + args + " --csv " + q(csv));
        std::stringstream text;
        text << std::ifstream(csv).rdbuf();
        return std::pair{run, text.str()};
    };
    const std::string expected = card("--as-of 03/01/28").second;
    ASSERT_NE(expected.find("Acme Travel"), std::string::npos);
    // Each date form must produce CSV byte for byte equal to the MM/DD/YY run. The file is removed
    // first, so a run that writes nothing cannot pass by leaving the previous card behind.
    for (const char* date : {"2028-03-01", "20280301", "03/01/2028", "3/1/28"}) {
        std::filesystem::remove(csv);
        const auto [run, text] = card(std::string("--as-of ") + date);
        EXPECT_EQ(run.status, 0) << date << "\n" << run.out;
        EXPECT_EQ(text, expected) << date;
    }
    // The refused dates are an impossible day, ISO parts without zero padding, a word, a dashed
    // two-digit year, and slashes in year-first order. Both report commands must refuse them with
    // status 2 and the same message, which lists the four accepted forms.
    const struct {
        std::string command;
        const char* option;
    } refused[] = {
        {"report scorecard " + q(data_) + " --as-of 2028-02-30 --csv " + q(csv), "--as-of"},
        {"report scorecard " + q(data_) + " --as-of 2028-3-1 --csv " + q(csv), "--as-of"},
        {"report scorecard " + q(data_) + " --as-of tomorrow --csv " + q(csv), "--as-of"},
        {"report calls " + q(data_) + " --from 28-03-01 --pdf " + q(dir_.file("c.pdf")), "--from"},
        {"report calls " + q(data_) + " --to 2028/03/01 --pdf " + q(dir_.file("c.pdf")), "--to"},
    };
    for (const auto& c : refused) {
        const CommandRun run = admin(c.command);
        EXPECT_EQ(run.status, 2) << c.command;
        EXPECT_NE(run.out.find(std::string(c.option) + " takes a date as YYYY-MM-DD, YYYYMMDD, MM/DD/YY or MM/DD/YYYY"),
                  std::string::npos)
            << run.out;
    }
    // A range that starts and ends on the same day must keep that day's calls. The heading must
    // show the date as 02/01/28.
    const CommandRun calls =
        admin("report calls " + q(data_) + " --from 2028-02-01 --to 2028-02-01 --pdf " + q(dir_.file("calls.pdf")));
    EXPECT_EQ(calls.status, 0) << calls.out;
    EXPECT_NE(pdfText(dir_.file("calls.pdf")).find("02/01/28"), std::string::npos) << "the heading names the date";
}

// The four calls yield three labels, each built as salutation, first name and last name, followed
// by a "City, ST" line. Ann Baker's first and last positions in the text must match, so she prints
// once.
TEST_F(ScorecardAndLabels, LabelsGiveEachContactOneLabel) {
    const std::string pdf = dir_.file("labels.pdf");
    const CommandRun made = admin("labels " + q(data_) + " calls --pdf " + q(pdf));
    ASSERT_EQ(made.status, 0) << made.out;
    EXPECT_NE(made.out.find("Wrote 3 labels"), std::string::npos) << made.out;
    const std::string printed = pdfText(pdf);
    for (const char* line : {"Ms. Ann Baker", "Ms. Carl Dunn", "Ms. Eve Fox", "Bolt & Sons", "9 Elm Rd", "Salem, OR"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
    EXPECT_EQ(printed.find("Ann Baker"), printed.rfind("Ann Baker"));  // once

    // Filtering on BOLT with A4 paper must drop Ann Baker. Labels from accounts are refused as a
    // usage error with status 2.
    ASSERT_EQ(admin("labels " + q(data_) + " calls --filter \"FILE_CODE = 'BOLT'\" --paper a4 --pdf " + q(pdf)).status,
              0);
    EXPECT_EQ(pdfText(pdf).find("Ann Baker"), std::string::npos);
    EXPECT_EQ(admin("labels " + q(data_) + " accounts --pdf " + q(pdf)).status, 2);
}

}  // namespace
