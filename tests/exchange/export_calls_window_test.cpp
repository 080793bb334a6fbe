/*
 * Drives the export window through its buttons against a demo data folder. A recorded interaction
 * catches the user's boxes and folder prompts instead of showing them. Each test builds a window
 * on the fixture's settings, sets the location field, clicks OK, and reads the outcome from
 * several places: the window's labels and buttons, the archive written to disk, and the exchange
 * state kept in the data folder. A run ends either ready for another try, with OK enabled and
 * Cancel offered, or done, with OK disabled and Close offered.
 */
#include "exchange/export_calls_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "data/data_folder.h"
#include "data/exchange_state.h"
#include "data/paths.h"
#include "db/table.h"
#include "shared/settings.h"
#include "shared/shared_fixture.h"
#include "support/temp_dir.h"

namespace vv::exchange {
namespace {

namespace fs = std::filesystem;

// A demo data folder, an empty place for the archive, and the boxes recorded.
class ExportWindowTest : public ::testing::Test {
protected:
    // The data folder is given with a trailing slash, and the output folder starts empty, so any
    // archive a test finds there was written by the run under test.
    void SetUp() override {
        settings.DataFolder = dir.file("data") + "/";
        out = dir.file("out");
        fs::create_directories(out);
        data::createDataFolder(settings.DataFolder, {});
        // The summary keeps how many calls, traces and tracking records the demo fill wrote; the
        // re-export tests compare the window's count labels against it.
        demo = data::fillDemoData(settings.DataFolder, db::Date::today(), {});
    }
    // Every window shares the one settings object and recorded services, so boxes and questions
    // from earlier windows in a test pile up in recorded until cleared.
    std::unique_ptr<TExportCalls> window(const std::string& location) {
        auto w = std::make_unique<TExportCalls>(settings, recorded.services());
        w->locationEdit()->setText(QString::fromStdString(location));
        return w;
    }

    test::TempDir dir;
    shared::Settings settings;
    std::string out;
    data::DemoSummary demo;
    // Holds the error and information boxes, questions and folder requests the window raised, and
    // the answers preset on ui before the click that needs them.
    test::RecordedInteraction recorded;
};

TEST_F(ExportWindowTest, OpensWithTheRememberedLocationAndTheLastExportDate) {
    // Stored before the window is built so the new window shows it; 2026-02-27 appears as
    // 02/27/26.
    data::setLastExportDate(settings.DataFolder, db::Date::fromYmd(2026, 2, 27));
    TExportCalls fresh(settings, recorded.services());
    EXPECT_EQ(fresh.locationEdit()->text(), "A:\\");
    EXPECT_EQ(fresh.lastExportLine()->text(), "You Last Exported On:  02/27/26");
    EXPECT_TRUE(fresh.newButton()->isChecked());
    EXPECT_EQ(fresh.explanationLine(2)->text(), "Added or Modified since the last Export Date");
    fresh.allButton()->click();
    EXPECT_EQ(fresh.explanationLine(1)->text(), "Export All Calls will Re-Export All Calls/Traces");
    EXPECT_EQ(fresh.explanationLine(2)->text(), "These Calls/Traces will not be Duplicated when Imported into Vek");

    // Remembered with spaces on both sides; the next window shows the location trimmed.
    data::rememberExportLocation(settings.DataFolder, "  E:\\OUTBOX  ");
    TExportCalls remembered(settings, recorded.services());
    EXPECT_EQ(remembered.locationEdit()->text(), "E:\\OUTBOX");
}

TEST_F(ExportWindowTest, ReExportAllShowsTheCountsAndOffersOnlyClose) {
    auto w = window(out);
    w->allButton()->click();
    w->okButton()->click();
    // The streamed message reads errors.front() only when the check fails, that is when errors is
    // not empty.
    EXPECT_TRUE(recorded.errors.empty()) << recorded.errors.front().toStdString();
    EXPECT_TRUE(recorded.ui->informations.empty());
    EXPECT_EQ(w->countLabel(0)->text().toInt(), demo.calls);
    EXPECT_EQ(w->countLabel(1)->text().toInt(), demo.traces);
    EXPECT_EQ(w->countLabel(2)->text().toInt(), demo.tracking);
    // The status says where the archive went, in full.
    EXPECT_TRUE(w->statusLine()->text().startsWith("Finished Export!"));
    EXPECT_TRUE(w->statusLine()->text().contains(QString::fromStdString(out))) << w->statusLine()->text().toStdString();
    EXPECT_FALSE(w->okButton()->isEnabled());
    EXPECT_EQ(w->cancelButton()->text(), "&Close");
    // The archive lands inside the chosen folder, and a finished run also moves the last export
    // date to today and remembers the location.
    EXPECT_TRUE(fs::exists(out + "/VEKEXPORT.ZIP"));
    EXPECT_EQ(data::lastExportDate(settings.DataFolder), db::Date::today());
    EXPECT_EQ(data::readLastExchange(settings.DataFolder).exportLocation, out);
}

// A location that is not there (the default A:\ without such a drive) is
// never replaced silently: the user is told and asked for a folder.
TEST_F(ExportWindowTest, MissingLocationIsToldAndAFolderAskedFor) {
    // Taken once, before the loop: neither missing location may change it.
    const db::Date lastBefore = data::lastExportDate(settings.DataFolder);
    for (const std::string& location : {dir.file("no/such/drive"), std::string(kDefaultExportLocation)}) {
        SCOPED_TRACE(location);
        // recorded is shared by both passes, so each pass starts from empty lists to count its own
        // box and folder request.
        recorded.ui->informations.clear();
        recorded.ui->folderRequests.clear();
        auto w = window(location);
        w->okButton()->click();
        ASSERT_EQ(recorded.ui->informations.size(), 1u);
        EXPECT_TRUE(recorded.ui->informations[0].contains("does not exist"));
        EXPECT_EQ(recorded.ui->folderRequests.size(), 1u);
        EXPECT_TRUE(w->okButton()->isEnabled());
        EXPECT_EQ(w->cancelButton()->text(), "&Cancel");
        EXPECT_EQ(data::lastExportDate(settings.DataFolder), lastBefore) << "nothing was exported";
    }
    // The picked folder answers the next folder request, so the missing default location leads to
    // out and the export goes through there.
    recorded.ui->pickedFolder = QString::fromStdString(out);
    auto w = window(kDefaultExportLocation);
    w->okButton()->click();
    EXPECT_TRUE(fs::exists(out + "/VEKEXPORT.ZIP"));
    EXPECT_TRUE(w->statusLine()->text().contains(QString::fromStdString(out)));
}

TEST_F(ExportWindowTest, FailedArchiveSaysNothingWasMarked) {
    // A non-empty directory already standing at the archive's path keeps the archive from being
    // written.
    fs::create_directories(out + "/VEKEXPORT.ZIP/blocked");
    auto w = window(out);
    w->allButton()->click();
    w->okButton()->click();
    ASSERT_EQ(recorded.ui->informations.size(), 1u);
    EXPECT_TRUE(recorded.ui->informations[0].startsWith("Export Was Not Completed!"));
    EXPECT_TRUE(recorded.ui->informations[0].contains("Nothing was marked exported"));
    EXPECT_EQ(w->statusLine()->text(), "Export Was Not Completed!");
    // The counts are still filled in although the archive failed.
    EXPECT_EQ(w->countLabel(0)->text().toInt(), demo.calls);
    // The export folder's EXPCALLS.DBF holds no records: no call was marked as exported.
    EXPECT_EQ(db::Table::open(data::exportFolder(settings.DataFolder), "EXPCALLS.DBF")->recordCount(), 0u);
}

TEST_F(ExportWindowTest, LockedRecordAsksAndCancelLeavesItUnmarked) {
    // A second handle put into edit state on the first call holds that record, so the export
    // cannot lock it.
    auto other = db::Table::open(settings.DataFolder, "SALECALL.DBF");
    other->first();
    other->edit();
    // Yes to the first retry, No to the second: the question is asked twice, then the record is
    // left unmarked and listed in the notes.
    recorded.ui->retryAnswers = {true, false};
    auto w = window(out);
    w->allButton()->click();
    w->okButton()->click();
    EXPECT_EQ(recorded.ui->retryQuestions,
              (std::vector<QString>{"Cannot lock record...try again?", "Cannot lock record...try again?"}));
    EXPECT_EQ(w->countLabel(0)->text().toInt(), demo.calls);
    auto* notes = w->findChild<QLabel*>("SkippedLine");
    EXPECT_TRUE(notes->isVisibleTo(w.get()));
    EXPECT_TRUE(notes->text().contains("go again with the next export")) << notes->text().toStdString();
}

TEST_F(ExportWindowTest, ASecondExportSaysOneIsRunningAndStaysReady) {
    auto w = window(out);
    data::ExportHooks hooks;
    // The checkpoint runs inside runExport once its work is staged; clicking OK there starts the
    // window's export while this one is still running.
    hooks.checkpoint = [&](std::string_view step) {
        if (step == "staged") w->okButton()->click();
    };
    // The direct run finishes normally, and the window's attempt is turned away with only the busy
    // message.
    const auto r = data::runExport({settings.DataFolder, out, data::ExportChoice::All, db::Date::today(), {}}, hooks);
    EXPECT_EQ(r.outcome, data::ExportOutcome::Finished);
    EXPECT_EQ(recorded.ui->informations, (std::vector<QString>{QString::fromLatin1(data::kExportBusyMessage)}));
    EXPECT_TRUE(w->okButton()->isEnabled());
    EXPECT_EQ(w->cancelButton()->text(), "&Cancel");
}

TEST_F(ExportWindowTest, TheFinishedWindowNamesTheKeptEarlierArchive) {
    // A first export to out leaves an archive there, so the window's export must keep that earlier
    // one and name it in the notes.
    ASSERT_EQ(data::runExport({settings.DataFolder, out, data::ExportChoice::All, db::Date::today(), {}}).outcome,
              data::ExportOutcome::Finished);
    auto w = window(out);
    w->allButton()->click();
    w->okButton()->click();
    auto* notes = w->findChild<QLabel*>("SkippedLine");
    EXPECT_TRUE(notes->isVisibleTo(w.get()));
    EXPECT_TRUE(notes->text().startsWith("The earlier archive was kept as ")) << notes->text().toStdString();
}

}  // namespace
}  // namespace vv::exchange
