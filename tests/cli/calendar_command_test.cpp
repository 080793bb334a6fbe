// vekvoro-admin calendar: the open traces of a data folder as a calendar
// file, the arguments it refuses, and a run killed half way that leaves the
// earlier file in place.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/command_run.h"
#include "db/table.h"
#include "support/calendar_file.h"
#include "support/temp_dir.h"

namespace {

using AdminRun = vv::test::CommandRun;
using vv::test::admin;

std::string q(const std::string& s) { return vv::test::shellQuote(s); }

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Every table of the system with `traces` open traces (and one closed),
// each with `noteLength` characters of notes, indexed.
class CalendarCommandTest : public ::testing::Test {
protected:
    void makeFolder(int traces, std::size_t noteLength) {
        const AdminRun made = admin("create-data " + q(data_));
        ASSERT_EQ(made.status, 0) << made.out;
        auto table = vv::db::Table::open(data_, "TRACES.DBF");
        const std::string note(noteLength, 'n');
        for (int i = 0; i <= traces; ++i) {
            table->append();
            table->setText("TRACE_DATE", i % 2 ? "03/02/24" : "03/03/24");
            table->setText("FILE_CODE", i % 2 ? "ODD" : "EVEN");
            table->setText("ACCT_NAME", "Acct, no. " + std::to_string(i));
            table->setText("STATUS", i == 0 ? "C" : "O");
            table->setText("SALES_ID", i % 2 ? "ODD" : "EVN");
            table->setText("KEY", "KEY" + std::to_string(i));
            table->setText("MEMO", note);
            table->post();
        }
    }

    AdminRun calendar(const std::string& options) { return admin("calendar " + q(data_) + " " + options); }

    vv::test::TempDir dir_;
    std::string data_ = dir_.str() + "/data";
    std::string ics_ = dir_.file("follow-ups.ics");
};

TEST_F(CalendarCommandTest, WritesTheOpenTracesTheFilterSelects) {
    makeFolder(4, 10);
    const AdminRun all = calendar("--ics " + q(ics_));
    ASSERT_EQ(all.status, 0) << all.out;
    EXPECT_NE(all.out.find("Wrote 4 follow-ups to " + ics_), std::string::npos) << all.out;
    EXPECT_EQ(vv::test::calendarUids(vv::test::fileText(ics_)),
              (std::vector<std::string>{"KEY1@vekvoro", "KEY2@vekvoro", "KEY3@vekvoro", "KEY4@vekvoro"}));

    const AdminRun odd = calendar("--filter \"SALES_ID = 'ODD'\" --ics " + q(ics_));
    ASSERT_EQ(odd.status, 0) << odd.out;
    const auto events = vv::test::calendarEvents(vv::test::fileText(ics_));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("SUMMARY"), "Follow-up - Acct, no. 1");
    EXPECT_EQ(events[1].at("DTSTART;VALUE=DATE"), "20240302");
}

TEST_F(CalendarCommandTest, RefusesWhatItCannotDoAndLeavesTheFileAlone) {
    makeFolder(2, 10);
    writeText(ics_, "the earlier calendar");
    const struct {
        std::string arguments;
        int status;
        const char* says;
    } cases[] = {
        {"calendar " + q(data_), 2, "--ics FILE is needed"},
        {"calendar --ics " + q(ics_), 2, "expected DIR"},
        {"calendar " + q(data_) + " --pdf x --ics " + q(ics_), 2, "unknown option --pdf"},
        {"calendar " + q(data_) + " --ics", 2, "--ics needs a value"},
        {"calendar " + q(data_) + " --filter \"SALES_ID = \" --ics " + q(ics_), 1,
         "the filter \"SALES_ID = \" cannot be used"},
        {"calendar " + q(data_) + " --filter \"NO_FIELD = 1\" --ics " + q(ics_), 1, "NO_FIELD"},
        {"calendar " + q(dir_.file("missing")) + " --ics " + q(ics_), 1, "no such data folder"},
    };
    for (const auto& c : cases) {
        const AdminRun r = admin(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << '\n' << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.arguments << '\n' << r.out;
        EXPECT_EQ(vv::test::fileText(ics_), "the earlier calendar") << c.arguments;
    }
    EXPECT_NE(admin("--help").out.find("calendar DIR [--filter EXPR] --ics FILE"), std::string::npos);
}

// The command killed while it writes: whenever it stops, the file holds the
// earlier calendar or the whole new one, never a part.
class CalendarCrashTest : public CalendarCommandTest {
protected:
    // Starts the command and kills it once its partial file holds `bytes`
    // (or at once when it ends before); true when it was killed.
    bool killedAfter(std::uintmax_t bytes) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(VV_ADMIN_PATH, VV_ADMIN_PATH, "calendar", data_.c_str(), "--ics", ics_.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const std::string partial = ics_ + ".partial";
        int status = 0;
        for (;;) {
            if (::waitpid(pid, &status, WNOHANG) == pid) return false;
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(partial, error);
            if (!error && size >= bytes) break;
            ::usleep(100);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status);
    }
};

TEST_F(CalendarCrashTest, AKilledRunLeavesTheEarlierCalendarOrTheWholeNewOne) {
    constexpr int kTraces = 1500;
    makeFolder(kTraces, 600);
    ASSERT_EQ(calendar("--ics " + q(ics_)).status, 0);
    const std::string whole = vv::test::fileText(ics_);
    ASSERT_EQ(vv::test::calendarEvents(whole).size(), std::size_t{kTraces});

    const std::string earlier = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n";
    int killedMidway = 0;
    for (int fifth = 0; fifth < 5; ++fifth) {
        SCOPED_TRACE(fifth);
        writeText(ics_, earlier);
        const bool killed = killedAfter(whole.size() * static_cast<std::uintmax_t>(fifth) / 5 + 1);
        const std::string now = vv::test::fileText(ics_);
        if (now == earlier) {
            EXPECT_TRUE(killed);
            ++killedMidway;
        } else {
            // Killed after the rename, or not at all: the new calendar, whole.
            EXPECT_EQ(vv::test::calendarEvents(now).size(), std::size_t{kTraces});
            EXPECT_TRUE(now.ends_with("END:VCALENDAR\r\n"));
        }
    }
    EXPECT_GT(killedMidway, 0) << "no run was stopped while it wrote";

    // The next run goes through, over what a killed one left.
    ASSERT_EQ(calendar("--ics " + q(ics_)).status, 0);
    EXPECT_EQ(vv::test::calendarEvents(vv::test::fileText(ics_)).size(), std::size_t{kTraces});
    EXPECT_FALSE(std::filesystem::exists(ics_ + ".partial"));
}

}  // namespace
