/*
 * Checks how the data folder is located and recorded, first through the LocateData rules and then
 * through the TLocateData dialog built on them. The fixture makes a temporary root holding an
 * empty program folder and a data folder with SYSTEM.DBF and ACCOUNT.DBF. LocateData is driven as
 * prepare() followed by accept() or createAndAccept(). The tests then read back SYSPATH.DBF in the
 * program folder, SYSTEM.DBF in the data folder and the settings' DataFolder. Calling accept()
 * without prepare() has no SYSPATH.DBF to write, so the engine's error escapes. The dialog tests
 * record error boxes in a list and press buttons found by their object names.
 */
#include "app/locate_data.h"

#include <filesystem>
#include <fstream>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/locate_data_dialog.h"
#include "app/settings_folder.h"
#include "db/table.h"
#include "data/system_tables.h"
#include "db/error.h"
#include "shared/error_box.h"
#include "shared/paths.h"
#include "support/temp_dir.h"
#include "support_qt/modal_helper.h"
#include "support_qt/system_tables_fixture.h"

namespace vv::app {
namespace {

using shared::toNativePath;

class LocateDataTest : public ::testing::Test {
protected:
    // Both folders end in '/', because the tests add file names straight onto them and the stored
    // paths are compared with their trailing separator.
    LocateDataTest() : program_(root_.str() + "/program/"), data_(root_.str() + "/vekdata/") {
        std::filesystem::create_directories(program_);
        makeDataFolder(data_);
    }

    // Gives the smallest folder accept() takes as a data folder: SYSTEM.DBF with one record, and
    // ACCOUNT.DBF, which may be empty. BACKUPTO is checked later to show that accepting edits only
    // PROG_PATH.
    static void makeDataFolder(const std::string& folder) {
        test::makeTable(folder, "SYSTEM.DBF", {{"BACKUPTO", "A"}});
        std::ofstream(folder + "ACCOUNT.DBF") << "";
    }

    // Reads `field` of the first record of `file` in `folder`.
    std::string stored(const char* file, const char* field, const std::string& folder) {
        return test::firstRecordField(folder, file, field);
    }

    // Declared before program_ and data_ because members are built in declaration order, and their
    // initialisers call root_.str().
    test::TempDir root_;
    std::string program_, data_;
    // A settings object of the test's own, handed to LocateData, so whatever the rules write can
    // be checked here without touching the process-wide settings.
    shared::Settings settings_;
};

// The contract and letters folders depend on whether the data folder's path contains "vek",
// without regard to case. "v-e-k" does not match, and the report folder is the same in every case.
TEST_F(LocateDataTest, FoldersFollowTheDriveAndWhetherTheFolderMentionsVek) {
    struct Case {
        const char* folder;
        const char* contract;
        const char* letters;
    } cases[] = {
        {"/srv/vekdata/", "c:\\vek\\contract\\", "c:\\vek\\letters\\"},
        {"/srv/VEK/data/", "c:\\vek\\contract\\", "c:\\vek\\letters\\"},
        {"/srv/hotel/data/", "c:\\contract\\", "c:\\letters\\"},
        {"/srv/v-e-k/", "c:\\contract\\", "c:\\letters\\"},
    };
    for (const Case& c : cases) {
        const LocatedFolders f = locatedFoldersFor(c.folder);
        EXPECT_EQ(f.dataFolder, c.folder);
        // Streaming the folder in names the failing case, since one loop runs all four.
        EXPECT_EQ(f.contractFolder, toNativePath(c.contract)) << c.folder;
        EXPECT_EQ(f.lettersFolder, toNativePath(c.letters)) << c.folder;
        EXPECT_EQ(f.reportFolder, toNativePath("c:\\vek\\reports\\")) << c.folder;
    }
}

// prepare() records the program folder, creates an empty SYSPATH.DBF and offers the default
// folder. Once SYSPATH.DBF holds a record, prepare() offers that record's folder instead.
TEST_F(LocateDataTest, AppearingCreatesAnEmptySysPathAndOffersTheUsualFolder) {
    LocateData rules(settings_, program_);
    EXPECT_EQ(rules.prepare(), toNativePath("c:\\vek\\data"));
    EXPECT_EQ(settings_.ProgramFolder, program_);
    ASSERT_TRUE(data::sysPathExists(program_));
    EXPECT_EQ(test::recordCount(program_, "SYSPATH.DBF"), 0u);
    // An empty SYSPATH.DBF offers the same.
    EXPECT_EQ(rules.prepare(), toNativePath("c:\\vek\\data"));

    data::writeSysPath(program_, "/srv/hotel/", "/srv/hotel/letters/");
    EXPECT_EQ(rules.prepare(), "/srv/hotel/");
}

// accept() takes the typed text by reference and adds the missing separator, for example
// "/…/vekdata" becomes "/…/vekdata/". It then writes the data folder and the three derived folders
// to SYSPATH.DBF and PROG_PATH to SYSTEM.DBF.
TEST_F(LocateDataTest, AcceptingRecordsTheFolderWithItsSeparatorInBothTables) {
    LocateData rules(settings_, program_);
    rules.prepare();
    // Drops the trailing '/', so the check below shows it coming back.
    std::string typed = data_.substr(0, data_.size() - 1);
    ASSERT_EQ(rules.accept(typed), LocateData::Result::Accepted);

    EXPECT_EQ(typed, data_);
    EXPECT_EQ(settings_.DataFolder, data_);
    EXPECT_EQ(stored("SYSPATH.DBF", "PROG_PATH", program_), data_);
    EXPECT_EQ(stored("SYSPATH.DBF", "CONT_PATH", program_), toNativePath("c:\\vek\\contract\\"));
    EXPECT_EQ(stored("SYSPATH.DBF", "MISC", program_), toNativePath("c:\\vek\\letters\\"));
    EXPECT_EQ(stored("SYSPATH.DBF", "REP_PATH", program_), toNativePath("c:\\vek\\reports\\"));
    EXPECT_EQ(stored("SYSTEM.DBF", "PROG_PATH", data_), data_);
    EXPECT_EQ(stored("SYSTEM.DBF", "BACKUPTO", data_), "A");

    // Accepting again edits the same records.
    ASSERT_EQ(rules.accept(typed), LocateData::Result::Accepted);
    // Both tables keep one record after a second accept, so accepting edits the records instead of
    // appending new ones.
    EXPECT_EQ(test::recordCount(program_, "SYSPATH.DBF"), 1u);
    EXPECT_EQ(test::recordCount(data_, "SYSTEM.DBF"), 1u);
}

// Having SYSTEM.DBF is not enough: without ACCOUNT.DBF the folder is reported as not found.
// Neither table and no setting is touched.
TEST_F(LocateDataTest, FolderWithoutAccountTableIsRefusedEvenWithSystemTable) {
    const std::string other = root_.str() + "/other/";
    test::makeTable(other, "SYSTEM.DBF", {{"BACKUPTO", "A"}});
    LocateData rules(settings_, program_);
    rules.prepare();
    // A marker value, so any write to DataFolder shows up.
    settings_.DataFolder = "unchanged";
    std::string typed = other;
    EXPECT_EQ(rules.accept(typed), LocateData::Result::PathNotFound);
    EXPECT_EQ(settings_.DataFolder, "unchanged");
    EXPECT_EQ(test::recordCount(program_, "SYSPATH.DBF"), 0u);
    EXPECT_EQ(stored("SYSTEM.DBF", "PROG_PATH", other), "");
}

// SYSPATH.DBF keeps 50 characters a folder: a longer one is refused with a
// message naming the limit, and nothing is written anywhere.
TEST_F(LocateDataTest, FolderLongerThanSysPathHoldsIsRefusedBeforeAnythingIsSaved) {
    // The 60-character folder name alone already exceeds the 50 characters SYSPATH.DBF holds.
    const std::string longFolder = root_.str() + "/" + std::string(60, 'd') + "/";
    makeDataFolder(longFolder);
    LocateData rules(settings_, program_);
    rules.prepare();
    settings_.DataFolder = "unchanged";
    std::string typed = longFolder;
    EXPECT_EQ(rules.accept(typed), LocateData::Result::PathTooLong);
    EXPECT_NE(rules.problem().find("50"), std::string::npos) << rules.problem();
    EXPECT_EQ(settings_.DataFolder, "unchanged");
    EXPECT_EQ(test::recordCount(program_, "SYSPATH.DBF"), 0u);
    EXPECT_EQ(stored("SYSTEM.DBF", "PROG_PATH", longFolder), "");
}

// A first start of an installed program: SYSPATH.DBF goes to the user's own
// settings folder unless a copy run from a folder has one beside it.
TEST_F(LocateDataTest, SysPathStaysBesideACopyThatHasOneAndGoesToTheUsersSettingsOtherwise) {
    // While the program folder has no SYSPATH.DBF, settingsFolderFor creates the user folder and
    // returns it. Once prepare() has made SYSPATH.DBF beside the program, that program folder is
    // returned instead.
    const std::string user = root_.str() + "/config/vekvoro";
    EXPECT_EQ(settingsFolderFor(program_, user), user);
    EXPECT_TRUE(std::filesystem::is_directory(user));
    LocateData(settings_, program_).prepare();  // makes SYSPATH.DBF in the program folder
    EXPECT_EQ(settingsFolderFor(program_, user), program_);
}

// "Create New Data Folder": an empty folder becomes a data folder ready to
// work in, and is taken at once; one that holds the data already is taken as it is.
TEST_F(LocateDataTest, ANewDataFolderIsMadeReadyAndTaken) {
    // A folder that does not exist yet is created with the tables and the SALECALL index, and
    // ACCOUNT.DBF is encrypted. As with accept(), the name passed in is updated in place, and the
    // checks below use the updated name.
    LocateData rules(settings_, program_);
    rules.prepare();
    std::string fresh = root_.str() + "/new data";
    ASSERT_EQ(rules.createAndAccept(fresh, false, {}), LocateData::Result::Accepted);
    EXPECT_EQ(settings_.DataFolder, fresh);
    EXPECT_EQ(stored("SYSPATH.DBF", "PROG_PATH", program_), fresh);
    for (const char* table : {"SALECALL.DBF", "TRACES.DBF", "SALES.DBF", "LETTERS.DBF"})
        EXPECT_TRUE(std::filesystem::exists(fresh + table)) << table;
    EXPECT_TRUE(std::filesystem::exists(fresh + "SALECALL.CDX"));
    EXPECT_TRUE(db::Table::open(fresh, "ACCOUNT.DBF")->isEncrypted());

    // A folder that already holds SYSTEM.DBF and ACCOUNT.DBF is taken without being rebuilt.
    std::string existing = data_;
    EXPECT_EQ(rules.createAndAccept(existing, false, {}), LocateData::Result::Accepted);
    EXPECT_EQ(settings_.DataFolder, data_);
}

// prepare() is skipped on purpose: with no SYSPATH.DBF, accept() throws the engine's db::Error
// rather than returning a Result.
TEST_F(LocateDataTest, WithoutSysPathTheEngineErrorReachesTheCaller) {
    LocateData rules(settings_, program_);
    std::string typed = data_;
    try {
        rules.accept(typed);
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::FileNotFound);
    }
}

// The dialog as the user meets it.
class LocateDataDialogTest : public LocateDataTest {
protected:
    // Replaces the process-wide error presenter with one that appends to errors_. TearDown puts
    // the previous one back, so later tests are not affected.
    void SetUp() override {
        previous_ = shared::setErrorPresenter([this](QWidget*, const shared::ErrorReport& r) { errors_.push_back(r); });
    }
    void TearDown() override { shared::setErrorPresenter(previous_); }

    template <typename T>
    T* child(TLocateData& dialog, const char* name) {
        // Qt's findChild returns null when no child has that object name, so a renamed control
        // shows up as a crash in the test.
        return dialog.findChild<T*>(QString::fromLatin1(name));
    }

    std::vector<shared::ErrorReport> errors_;
    shared::ErrorPresenter previous_;
};

// A folder that does not exist is refused with a message box, and the dialog stays open. A valid
// folder is recorded and closes the dialog as accepted.
TEST_F(LocateDataDialogTest, ShowsItsTextsAndRefusesAWrongFolderBeforeTakingTheRightOne) {
    TLocateData dialog(settings_, program_);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Locate Data"));
    EXPECT_EQ(child<QLabel>(dialog, "Label1")->text(), QStringLiteral("Locate Data"));
    EXPECT_EQ(child<QLabel>(dialog, "Label25")->text(), QStringLiteral("Data Directory:"));
    EXPECT_EQ(child<QLabel>(dialog, "Label2")->text(), QStringLiteral("The program could not locate it's data files."));
    EXPECT_EQ(
        child<QLabel>(dialog, "Label3")->text(),
        QStringLiteral("Please enter the correct path or click the folder button above to locate the correct path."));
    EXPECT_TRUE(child<QPushButton>(dialog, "BitBtn2")->isDefault());
    EXPECT_EQ(child<QPushButton>(dialog, "BitBtn3")->text(), QStringLiteral("&Cancel"));

    auto* edit = child<QLineEdit>(dialog, "Edit1");
    // The dialog prepares on construction, so the edit starts with the folder prepare() offers.
    EXPECT_EQ(edit->text().toStdString(), toNativePath("c:\\vek\\data"));

    QString message, caption;
    // The handler is registered before the click because the message box is modal and would block
    // the click's return. It captures the box's texts and then dismisses it.
    test::whenModal<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        caption = box->windowTitle();
        box->accept();
    });
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(root_.str() + "/nowhere"));
    QTest::mouseClick(child<QPushButton>(dialog, "BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(message, QStringLiteral("Path Not Found!"));
    EXPECT_EQ(caption, QStringLiteral("Error"));
    EXPECT_TRUE(dialog.isVisible());
    // The separator is appended to the edit's text even though the folder was refused.
    EXPECT_EQ(edit->text().toStdString(), root_.str() + "/nowhere/");

    edit->setText(QString::fromStdString(data_));
    QTest::mouseClick(child<QPushButton>(dialog, "BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(stored("SYSPATH.DBF", "PROG_PATH", program_), data_);
    // The not-found refusal uses a plain message box, not the error presenter, so no error reports
    // were recorded.
    EXPECT_TRUE(errors_.empty());
}

// Cancelling after prepare() leaves the empty SYSPATH.DBF and writes no data folder, even with a
// valid folder typed in.
TEST_F(LocateDataDialogTest, CancelLeavesOnlyTheEmptySysPath) {
    TLocateData dialog(settings_, program_);
    dialog.show();
    child<QLineEdit>(dialog, "Edit1")->setText(QString::fromStdString(data_));
    QTest::mouseClick(child<QPushButton>(dialog, "BitBtn3"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(test::recordCount(program_, "SYSPATH.DBF"), 0u);
    EXPECT_EQ(settings_.DataFolder, "");
}

// ACCOUNT.DBF lets the folder pass the existence check, but there is no SYSTEM.DBF to write
// PROG_PATH to. The failure reaches the error presenter once, and the dialog stays open for
// another try.
TEST_F(LocateDataDialogTest, ATableThatCannotBeWrittenIsReportedAndTheDialogStaysOpen) {
    TLocateData dialog(settings_, program_);
    dialog.show();
    const std::string noSystem = root_.str() + "/vek2/";
    std::filesystem::create_directories(noSystem);
    std::ofstream(noSystem + "ACCOUNT.DBF") << "";
    child<QLineEdit>(dialog, "Edit1")->setText(QString::fromStdString(noSystem));
    QTest::mouseClick(child<QPushButton>(dialog, "BitBtn2"), Qt::LeftButton);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(errors_[0].text.contains(QStringLiteral("SYSTEM"), Qt::CaseInsensitive))
        << errors_[0].text.toStdString();
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
}  // namespace vv::app
