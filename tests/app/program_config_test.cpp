/*
 * Tests ProgramConfig, which reads folder and location values from SYSPATH.DBF in the program
 * folder and from SYSTEM.DBF and LOCINFO.DBF in the data folder, and on save writes edits back to
 * those tables and updates the shared Settings. It also tests its window, TProgramConfig, inside
 * an MDI area. The fixture builds a program folder and two data folders, and points SYSPATH at the
 * first. Each test opens a config, then saves or closes it, and checks both the tables (through
 * stored) and settings_.
 */
#include "app/program_config.h"

#include <filesystem>

#include <QLineEdit>
#include <QMdiArea>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/program_config_window.h"
#include "app/program_preferences_form.h"
#include "data/system_tables.h"
#include "db/error.h"
#include "shared/error_box.h"
#include "shared/mdi_child.h"
#include "shared/program_preferences.h"
#include "shared/shared_fixture.h"
#include "support/temp_dir.h"
#include "support_qt/system_tables_fixture.h"

namespace vv::app {
namespace {

// Folders live under a TempDir held by the fixture, so each test starts from the same tables.
class ProgramConfigTest : public ::testing::Test {
protected:
    // Every folder string ends in "/", because the tests compare them with stored paths that carry
    // the separator.
    ProgramConfigTest()
        : program_(root_.str() + "/program/"), data_(root_.str() + "/data/"), other_(root_.str() + "/other/") {
        std::filesystem::create_directories(program_);
        makeDataFolder(data_, "H01", "Harbour Hotel");
        makeDataFolder(other_, "H02", "Hill Lodge");
        // SYSPATH names data_ and its letters folder, so other_ is reached only when a test types
        // it into DataFolder.
        data::writeSysPath(program_, data_, data_ + "letters/");
        settings_.ProgramFolder = program_;
        settings_.DataFolder = data_;
        settings_.LocCode = "H01";
        // Set only here and not in SYSTEM.DBF, which holds "Field of H01", so a save that reloaded
        // user labels would show as a changed value.
        settings_.UserFieldLabels[1] = "Industry";
    }

    // Writes one record each to SYSTEM and LOCINFO. TIER1_RMS and TIER3_RMS get no value, which
    // the room-count test relies on.
    static void makeDataFolder(const std::string& folder, const char* code, const char* name) {
        test::makeTable(folder, "SYSTEM.DBF", {{"BACKUPTO", "A"}, {"USER_FLD1", std::string("Field of ") + code}});
        test::makeTable(folder, "LOCINFO.DBF",
                        {{"LOCCODE", code},
                         {"LOCNAM", name},
                         {"LOCADDR", "1 Main St"},
                         {"LOCCITY", "Portland"},
                         {"LOCSTATE", "ME"},
                         {"LOCZIP", "04101"},
                         {"TIER2_RMS", "120"}});
    }

    // Reads the field from the table's first record as text.
    std::string stored(const std::string& folder, const char* file, const char* field) {
        return test::firstRecordField(folder, file, field);
    }

    test::TempDir root_;
    std::string program_, data_, other_;
    shared::Settings settings_;
};

// width is the entry size the window uses; the window test sees the same 5 as the code entry's
// maxLength.
TEST_F(ProgramConfigTest, ShowsTheStoredValues) {
    ProgramConfig config(settings_);
    config.open();
    EXPECT_EQ(config.value(ConfigField::LocCode), "H01");
    EXPECT_EQ(config.value(ConfigField::LocName), "Harbour Hotel");
    EXPECT_EQ(config.value(ConfigField::BackupTo), "A");
    EXPECT_EQ(config.value(ConfigField::DataFolder), data_);
    EXPECT_EQ(config.value(ConfigField::LettersFolder), data_ + "letters/");
    EXPECT_EQ(config.width(ConfigField::LocCode), 5);
    EXPECT_EQ(config.width(ConfigField::DataFolder), 50);
}

// data_ is ".../data/" and bare is ".../data". Save writes it back with "/" appended, and an
// emptied letters folder becomes just "/".
TEST_F(ProgramConfigTest, FoldersGetTheirSeparatorAndTheDataFolderIsTakenAtOnce) {
    ProgramConfig config(settings_);
    config.open();
    const std::string bare = data_.substr(0, data_.size() - 1);
    config.setValue(ConfigField::DataFolder, bare);
    config.setValue(ConfigField::LettersFolder, "");
    config.save();
    EXPECT_EQ(stored(program_, "SYSPATH.DBF", "PROG_PATH"), data_);
    EXPECT_EQ(stored(program_, "SYSPATH.DBF", "MISC"), "/");
    // Folders nobody typed into get a separator too.
    EXPECT_EQ(stored(program_, "SYSPATH.DBF", "CONT_PATH"), "/");
    EXPECT_EQ(stored(program_, "SYSPATH.DBF", "REP_PATH"), "/");
    // Settings take the new folders during save, not on the next start.
    EXPECT_EQ(settings_.DataFolder, data_);
    EXPECT_EQ(settings_.ContractFolder, "/");
}

// The edited name is saved into the data folder that was open. Settings then take other_'s
// location name and code as current, while LocCode and the user labels keep their values.
TEST_F(ProgramConfigTest, NewDataFolderBringsItsLocationAtOnceButNotItsSwitches) {
    ProgramConfig config(settings_);
    config.open();
    config.setValue(ConfigField::LocName, "Harbour Hotel & Spa");
    config.setValue(ConfigField::DataFolder, other_);
    config.save();

    // The name went to data_'s LOCINFO, not to other_'s.
    EXPECT_EQ(stored(data_, "LOCINFO.DBF", "LOCNAM"), "Harbour Hotel & Spa");
    EXPECT_EQ(settings_.DataFolder, other_);
    EXPECT_EQ(settings_.LocName, "Hill Lodge");
    EXPECT_EQ(settings_.CurrentLocCode, "H02");
    EXPECT_EQ(settings_.LocCode, "H01");
    EXPECT_EQ(settings_.UserFieldLabels[1], "Industry");
}

// A save with no edits still writes: the room counts that had no value become "0", and TIER2_RMS
// keeps 120.
TEST_F(ProgramConfigTest, EmptyRoomCountsBecomeZeroAndOthersStay) {
    ProgramConfig config(settings_);
    config.open();
    config.save();
    EXPECT_EQ(stored(data_, "LOCINFO.DBF", "TIER1_RMS"), "0");
    EXPECT_EQ(stored(data_, "LOCINFO.DBF", "TIER2_RMS"), "120");
    EXPECT_EQ(stored(data_, "LOCINFO.DBF", "TIER3_RMS"), "0");
}

// SYSTEM.DBF in data_ is replaced by a table with no records.
TEST_F(ProgramConfigTest, TablesWithoutRecordsGetOneAndCancelDiscardsEdits) {
    test::makeTable(data_, "SYSTEM.DBF", {}, {}, false);
    {
        ProgramConfig config(settings_);
        config.open();
        config.setValue(ConfigField::LocName, "Not saved");
        config.close();
    }
    EXPECT_EQ(stored(data_, "LOCINFO.DBF", "LOCNAM"), "Harbour Hotel");
    // Opening and closing without a save added no record, so only save creates the missing one.
    EXPECT_EQ(test::recordCount(data_, "SYSTEM.DBF"), 0u);

    ProgramConfig config(settings_);
    config.open();
    config.setValue(ConfigField::BackupTo, "E");
    config.save();
    // Exactly one record is added, not one per field written.
    EXPECT_EQ(test::recordCount(data_, "SYSTEM.DBF"), 1u);
    EXPECT_EQ(stored(data_, "SYSTEM.DBF", "BACKUPTO"), "E");
}

// Open fails with FileNotFound, and the config is left closed.
TEST_F(ProgramConfigTest, MissingSysPathFailsWhenOpening) {
    std::filesystem::remove(program_ + "SYSPATH.DBF");
    ProgramConfig config(settings_);
    try {
        config.open();
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::FileNotFound);
    }
    EXPECT_FALSE(config.isOpen());
}

// A throwing save leaves the config open and still editable. Saving again with a folder that
// exists loads that folder's location.
TEST_F(ProgramConfigTest, FailedSaveCanBeRepeatedAfterTheFolderIsPutRight) {
    ProgramConfig config(settings_);
    config.open();
    config.setValue(ConfigField::DataFolder, root_.str() + "/missing/");
    EXPECT_THROW(config.save(), db::Error);
    config.setValue(ConfigField::DataFolder, other_);
    config.save();
    EXPECT_EQ(settings_.LocName, "Hill Lodge");
}

// The window as the user meets it, in an MDI area.
TEST_F(ProgramConfigTest, WindowEditsInUpperCaseWhereNeededAndClosesOnOk) {
    // RecordedInteraction stands in for the dialogs, and the error presenter is swapped so error
    // boxes land in errors.
    test::RecordedInteraction recorded;
    std::vector<shared::ErrorReport> errors;
    const auto previous =
        shared::setErrorPresenter([&](QWidget*, const shared::ErrorReport& r) { errors.push_back(r); });
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    // The window reads its values from settings_ as it is built, as the LocName check below shows.
    auto* window = new TProgramConfig(settings_, recorded.services());
    shared::showMdiChild(area, window, true);
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ProgramConfig"));
    EXPECT_EQ(window->editFor(ConfigField::LocName)->text(), QStringLiteral("Harbour Hotel"));

    QLineEdit* code = window->editFor(ConfigField::LocCode);
    code->clear();
    // Lowercase typed into the code and state entries comes out uppercase, while LocName takes
    // text as typed.
    QTest::keyClicks(code, QStringLiteral("h9x"));
    EXPECT_EQ(code->text(), QStringLiteral("H9X"));
    QLineEdit* state = window->editFor(ConfigField::LocState);
    state->clear();
    QTest::keyClicks(state, QStringLiteral("nh"));
    EXPECT_EQ(state->text(), QStringLiteral("NH"));
    // keyClicks appends to the existing text, giving "Harbour Hotel & Spa".
    QTest::keyClicks(window->editFor(ConfigField::LocName), QStringLiteral(" & Spa"));
    EXPECT_EQ(code->maxLength(), 5);

    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
    EXPECT_TRUE(errors.empty());
    // The sub-window may go later than the click, so the test waits for it instead of checking at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.subWindowList().isEmpty(); }));
    EXPECT_EQ(stored(data_, "LOCINFO.DBF", "LOCCODE"), "H9X");
    EXPECT_EQ(stored(data_, "LOCINFO.DBF", "LOCSTATE"), "NH");
    EXPECT_EQ(settings_.LocName, "Harbour Hotel & Spa");
    EXPECT_EQ(settings_.CurrentLocCode, "H9X");
    shared::setErrorPresenter(previous);
}

// The hotel's closed days are checked before anything is saved: a text that
// cannot be read is refused with what is wrong in it; a good one is kept,
// tidied, in the program's settings file beside SYSPATH.DBF with the label paper.
TEST_F(ProgramConfigTest, ClosedDaysThatCannotBeReadStopTheSaveAndGoodOnesAreKept) {
    // Here dialogs are checked through recorded.ui and recorded.errors, not through the error
    // presenter.
    test::RecordedInteraction recorded;
    QMdiArea area;
    area.resize(800, 700);
    area.show();
    auto* window = new TProgramConfig(settings_, recorded.services());
    shared::showMdiChild(area, window, true);
    // With no closed days stored, the entry shows "Sun Sat;": weekends closed, Monday to Friday
    // open.
    EXPECT_EQ(window->closedDaysEdit()->text(), QStringLiteral("Sun Sat;")) << "Monday to Friday until set";
    EXPECT_EQ(window->labelPaperBox()->currentText(), QStringLiteral("Letter"));
    QTest::keyClicks(window->editFor(ConfigField::LocName), QStringLiteral(" & Spa"));
    auto* ok = window->findChild<QPushButton*>(QStringLiteral("OKButton"));

    window->closedDaysEdit()->clear();
    // "Xmas" follows the date, so the text cannot be read.
    QTest::keyClicks(window->closedDaysEdit(), QStringLiteral("Sat Sun;12/25/26 Xmas"));
    QTest::mouseClick(ok, Qt::LeftButton);
    // One information message names the bad word. The tables, the settings file and the window are
    // all left as they were.
    ASSERT_EQ(recorded.ui->informations.size(), 1u);
    EXPECT_TRUE(recorded.ui->informations[0].contains(QStringLiteral("\"Xmas\" is not a date (MM/DD/yy)")))
        << recorded.ui->informations[0].toStdString();
    EXPECT_TRUE(recorded.ui->informations[0].contains(QStringLiteral("Nothing was saved")));
    EXPECT_FALSE(shared::storedOfficeDays(program_).has_value());
    EXPECT_EQ(stored(data_, "LOCINFO.DBF", "LOCNAM"), "Harbour Hotel") << "no table saved either";
    EXPECT_EQ(area.subWindowList().size(), 1) << "the window stays for a correction";

    window->closedDaysEdit()->clear();
    // "Sat Sun" comes back as "Sun Sat" once saved. Key_Down moves the paper box from Letter to
    // A4.
    QTest::keyClicks(window->closedDaysEdit(), QStringLiteral("Sat Sun;12/25/26"));
    QTest::keyClick(window->labelPaperBox(), Qt::Key_Down);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(recorded.errors.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.subWindowList().isEmpty(); }));
    EXPECT_EQ(shared::storedOfficeDays(program_), std::optional<std::string>("Sun Sat;12/25/26"));
    EXPECT_EQ(shared::storedLabelPaper(program_), shared::LabelPaper::A4);
    // Closed days and label paper are kept in VEKVORO.INI in the program folder.
    EXPECT_TRUE(std::filesystem::exists(program_ + "VEKVORO.INI"));
    EXPECT_EQ(stored(data_, "LOCINFO.DBF", "LOCNAM"), "Harbour Hotel & Spa");
    // storedPreferences reads the same closed-days text that storedOfficeDays returns.
    EXPECT_EQ(storedPreferences(program_).closedDays, "Sun Sat;12/25/26");
}

}  // namespace
}  // namespace vv::app
