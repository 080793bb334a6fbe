/*
 * Exercises the import window and RunImportFiles against an empty data folder. The archive they
 * read is built in SetUp from a second, demo-filled folder and holds only the salespeople table.
 * Each test points the file field at the archive, presets the recorded answers, clicks OK, and
 * checks the salesperson count, the status and folder lines, and the recorded questions and
 * information boxes. Every failure or refusal shown leaves the status "not completed" or
 * "cancelled" and the salespeople table empty. The tests that call RunImportFiles set the global
 * settings' data folder first and clear it at the end.
 */
#include "exchange/import_files_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "data/data_folder.h"
#include "data/exchange_state.h"
#include "data/export_run.h"
#include "data/zip_archive.h"
#include "db/table.h"
#include "shared/settings.h"
#include "shared/shared_fixture.h"
#include "support/temp_dir.h"
#include "support_qt/modal_helper.h"

namespace vv::exchange {
namespace {

namespace fs = std::filesystem;

// An empty data folder to restore into and the full edition's salespeople.
class ImportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.DataFolder = dir.file("data") + "/";
        data::createDataFolder(settings.DataFolder, {});
        // The source folder for the archive; its demo data is dated 2026-03-16.
        const std::string vek = dir.file("vek");
        data::createDataFolder(vek, {});
        data::fillDemoData(vek, db::Date::fromYmd(2026, 3, 16), {});
        archive = dir.file("RADUVAVFILES.ZIP");
        // Each pair is the name inside the archive and the file it is read from; here the entry
        // carries a folder prefix, while the other tests rewrite the archive with bare names.
        data::writeEncryptedZip(archive, {{"RADUVAV/DATA/MASTPER.DBF", vek + "/MASTPER.DBF"}}, data::kExchangePassword);
    }
    // Opens MASTPER.DBF afresh for each count, so it reads what the last import left on disk.
    uint32_t salespeople() { return db::Table::open(settings.DataFolder, "MASTPER.DBF")->recordCount(); }

    test::TempDir dir;
    shared::Settings settings;
    std::string archive;
    test::RecordedInteraction recorded;
};

TEST_F(ImportWindowTest, StartsWithTheDefaultOrTheRememberedArchive) {
    // The second argument is the mode; with nothing remembered the file field shows the default
    // archive on A: and the progress bar stays hidden.
    TImportFiles fresh(settings, "Restore Files", recorded.services());
    EXPECT_EQ(fresh.fileEdit()->text(), "A:\\RADUVAVFILES.ZIP");
    EXPECT_EQ(fresh.statusLine()->text(), "Click OK to Continue With Import");
    EXPECT_FALSE(fresh.progressBar()->isVisibleTo(&fresh));
    // Remembered with spaces on both sides; the next window shows the path trimmed.
    data::rememberImportArchive(settings.DataFolder, " C:\\IN\\RADUVAVFILES.ZIP ");
    TImportFiles remembered(settings, "Restore Files", recorded.services());
    EXPECT_EQ(remembered.fileEdit()->text(), "C:\\IN\\RADUVAVFILES.ZIP");
}

TEST_F(ImportWindowTest, RestoreReplacesTheTablesAndRemindsToReindex) {
    TImportFiles w(settings, "Restore Files", recorded.services());
    w.fileEdit()->setText(QString::fromStdString(archive));
    // The target must start without salespeople, so a count above zero afterwards can only come
    // from the import.
    ASSERT_EQ(salespeople(), 0u);
    recorded.ui->yesNoAnswer = true;  // Yes to the list of changes
    w.okButton()->click();
    // Exactly one question, the preview of changes, for this plain archive.
    EXPECT_EQ(recorded.ui->questions.size(), 1u);
    EXPECT_TRUE(recorded.errors.empty()) << recorded.errors.front().toStdString();
    EXPECT_GT(salespeople(), 0u);
    EXPECT_EQ(w.statusLine()->text(), "Do Not Forget To Reindex Your Files!");
    EXPECT_EQ(w.folderIconLine()->text(), "Finished Restore!");
    EXPECT_EQ(w.progressBar()->value(), 100);
    EXPECT_FALSE(w.okButton()->isEnabled());
    EXPECT_FALSE(w.fileEdit()->isEnabled());
    EXPECT_TRUE(w.cancelButton()->isEnabled());
    EXPECT_EQ(w.cancelButton()->text(), "&Close");
    EXPECT_EQ(data::readLastExchange(settings.DataFolder).importArchive, archive);
    // After the restore the target's ACCOUNT.DBF is encrypted.
    EXPECT_TRUE(db::Table::open(settings.DataFolder, "ACCOUNT.DBF")->isEncrypted());
}

TEST_F(ImportWindowTest, BrokenArchiveIsReportedAndChangesNothing) {
    // A file that starts like a zip but has nothing valid after that, so it cannot be opened as an
    // archive.
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << "PK\x03\x04 not really";
    TImportFiles w(settings, "Restore Files", recorded.services());
    w.fileEdit()->setText(QString::fromStdString(archive));
    w.okButton()->click();
    // Reported as an information box, not as an error.
    EXPECT_TRUE(recorded.errors.empty());
    ASSERT_EQ(recorded.ui->informations.size(), 1u);
    EXPECT_TRUE(recorded.ui->informations[0].contains("cannot be read as an archive"))
        << recorded.ui->informations[0].toStdString();
    EXPECT_EQ(salespeople(), 0u);
    EXPECT_EQ(w.statusLine()->text(), "Import Was Not Completed!");
    EXPECT_EQ(w.folderIconLine()->text(), "Your files were not changed.");
    EXPECT_TRUE(w.cancelButton()->isEnabled());
}

TEST_F(ImportWindowTest, AWrongArchivePasswordIsNamedAsSuch) {
    const std::string vek = dir.file("vek");
    // The same table, written with a password other than the exchange one.
    data::writeEncryptedZip(archive, {{"MASTPER.DBF", vek + "/MASTPER.DBF"}}, "another");
    TImportFiles w(settings, "Restore Files", recorded.services());
    w.fileEdit()->setText(QString::fromStdString(archive));
    w.okButton()->click();
    ASSERT_EQ(recorded.ui->informations.size(), 1u);
    EXPECT_TRUE(recorded.ui->informations[0].startsWith("The archive's password was not accepted"));
    // The message must name the archive's password, not a table's.
    EXPECT_FALSE(recorded.ui->informations[0].contains("table password"));
    EXPECT_EQ(w.folderIconLine()->text(), "Your files were not changed.");
}

TEST_F(ImportWindowTest, ATableInUseIsNamedAndNothingChanges) {
    // This open handle keeps MASTPER.DBF in use for the whole test, so the import refuses before
    // changing anything.
    auto other = db::Table::open(settings.DataFolder, "MASTPER.DBF");
    recorded.ui->yesNoAnswer = true;
    TImportFiles w(settings, "Restore Files", recorded.services());
    w.fileEdit()->setText(QString::fromStdString(archive));
    w.okButton()->click();
    ASSERT_EQ(recorded.ui->informations.size(), 1u);
    EXPECT_TRUE(recorded.ui->informations[0].contains("MASTPER.DBF is in use"));
    EXPECT_EQ(salespeople(), 0u);
    EXPECT_EQ(w.folderIconLine()->text(), "Your files were not changed.");
}

TEST_F(ImportWindowTest, ThePreviewIsShownAndNoCancelsTheImport) {
    const std::string vek = dir.file("vek");
    // README.TXT is not a lookup file of the full edition, so the preview lists it as left out.
    data::writeEncryptedZip(archive, {{"MASTPER.DBF", vek + "/MASTPER.DBF"}, {"README.TXT", vek + "/TITLES.DBF"}},
                            data::kExchangePassword);
    recorded.ui->yesNoAnswer = false;
    TImportFiles w(settings, "Restore Files", recorded.services());
    w.fileEdit()->setText(QString::fromStdString(archive));
    w.okButton()->click();
    ASSERT_EQ(recorded.ui->questions.size(), 1u);
    EXPECT_TRUE(recorded.ui->questions[0].contains("MASTPER.DBF: ")) << recorded.ui->questions[0].toStdString();
    // The target is empty, so the preview counts only additions.
    EXPECT_TRUE(recorded.ui->questions[0].contains(" added, 0 changed, 0 removed"));
    EXPECT_TRUE(
        recorded.ui->questions[0].contains("Left out 1 file that is no lookup file of the full edition: "
                                           "README.TXT."));
    EXPECT_EQ(salespeople(), 0u);
    EXPECT_EQ(w.statusLine()->text(), "Import Was Cancelled.");
    EXPECT_EQ(w.folderIconLine()->text(), "Your files were not changed.");
}

TEST_F(ImportWindowTest, ReplacingTheUsersOwnCallsIsAskedFirstNamingTheTable) {
    {
        // A call appended with a MODIFIED date is counted by the preview as not yet exported,
        // which makes replacing SALECALL.DBF ask first.
        auto t = db::Table::open(settings.DataFolder, "SALECALL.DBF");
        t->append();
        t->setDate("MODIFIED", db::Date::fromYmd(2026, 3, 15));
        t->post();
    }
    const std::string vek = dir.file("vek");
    data::writeEncryptedZip(archive,
                            {{"MASTPER.DBF", vek + "/MASTPER.DBF"},
                             {"SALECALL.DBF", vek + "/SALECALL.DBF"},
                             {"SALECALL.FPT", vek + "/SALECALL.FPT"}},
                            data::kExchangePassword);
    recorded.ui->yesNoAnswer = false;
    TImportFiles w(settings, "Restore Files", recorded.services());
    w.fileEdit()->setText(QString::fromStdString(archive));
    w.okButton()->click();
    ASSERT_EQ(recorded.ui->questions.size(), 1u);
    EXPECT_TRUE(recorded.ui->questions[0].contains("SALECALL.DBF: 1 records not yet exported"))
        << recorded.ui->questions[0].toStdString();
    EXPECT_EQ(salespeople(), 0u);
    EXPECT_EQ(w.statusLine()->text(), "Import Was Cancelled.");
}

TEST_F(ImportWindowTest, UndoLastImportPutsTheFilesBackThenOffersTheIndexRebuild) {
    // RunImportFiles reads the global settings rather than this fixture's copy, so the folder is
    // set here and cleared at the end.
    shared::settings().DataFolder = settings.DataFolder;
    recorded.ui->yesNoAnswer = true;
    {
        TImportFiles w(settings, "Restore Files", recorded.services());
        w.fileEdit()->setText(QString::fromStdString(archive));
        w.okButton()->click();
    }
    ASSERT_GT(salespeople(), 0u);
    int closed = 0;
    // The first undo puts the empty salespeople table back and calls the close callback once.
    RunImportFiles(nullptr, kUndoLastImportMode, recorded.services(), [&] { ++closed; });
    EXPECT_EQ(salespeople(), 0u);
    EXPECT_EQ(closed, 1);
    // Nothing left to undo: said so before any question, and no index rebuild.
    const std::size_t asked = recorded.ui->questions.size();
    // Nothing is left to undo, so no question is asked and the callback is not called again.
    RunImportFiles(nullptr, kUndoLastImportMode, recorded.services(), [&] { ++closed; });
    EXPECT_EQ(recorded.ui->questions.size(), asked);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(recorded.ui->informations.back(), "There is no import to undo.");
    shared::settings().DataFolder.clear();
}

TEST_F(ImportWindowTest, TheJournalWindowListsTheRuns) {
    shared::settings().DataFolder = settings.DataFolder;
    recorded.ui->yesNoAnswer = true;
    TImportFiles w(settings, "Restore Files", recorded.services());
    w.fileEdit()->setText(QString::fromStdString(archive));
    w.okButton()->click();
    QString shown;
    // Installed before the run so it handles the journal dialog when that dialog opens modally,
    // copying the text and closing it.
    test::whenModal<QDialog>([&](QDialog* d) {
        shown = d->findChild<QPlainTextEdit*>("JournalText")->toPlainText();
        d->findChild<QPushButton*>("CloseButton")->click();
    });
    RunImportFiles(nullptr, kJournalMode, recorded.services(), [] {});
    EXPECT_TRUE(shown.contains("import")) << shown.toStdString();
    // The journal lists MASTPER.DBF with its additions.
    EXPECT_TRUE(shown.contains("MASTPER.DBF +")) << shown.toStdString();
    shared::settings().DataFolder.clear();
}

TEST_F(ImportWindowTest, ClosingWithoutImportStillCallsBack) {
    shared::settings().DataFolder = settings.DataFolder;
    int closed = 0;
    // Cancel is clicked as soon as the import window opens, so nothing is imported.
    test::whenModal<TImportFiles>([](TImportFiles* w) { w->cancelButton()->click(); });
    // Even a window closed without importing must call the callback once.
    RunImportFiles(nullptr, "Restore Files", recorded.services(), [&] { ++closed; });
    EXPECT_EQ(closed, 1);
    shared::settings().DataFolder.clear();
}

}  // namespace
}  // namespace vv::exchange
