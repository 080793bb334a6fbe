// Opening the guide from a window, when the guide or the browser is not
// there: the user is told where it was looked for, or which file to open.
// (F1 itself is pressed in the windows by tests/input/guide_input_test.cpp.)
#include "app/guide_help.h"

#include <filesystem>
#include <fstream>

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/guide_pages.h"
#include "shared/shared_fixture.h"
#include "support/temp_dir.h"

namespace vv::app {
namespace {

class GuideHelpTest : public ::testing::Test {
protected:
    // The program's folder, with the guide beside it when `installed`.
    QString programFolder(bool installed) {
        const std::filesystem::path folder = dir_.path() / (installed ? "with" : "without");
        std::filesystem::create_directories(folder / "guide");
        if (installed) std::ofstream(folder / "guide" / kGuideIndexPage) << "<html></html>";
        return QString::fromStdString(folder.string());
    }

    // Opens the page of a field in a dialog over the main window.
    void openFromTheDialog(const QString& folder) {
        shared::WindowServices services = recorded_.services();
        services.openDocument = [this](const QUrl& url) {
            opened_.push_back(url);
            return browserStarts_;
        };
        QMainWindow main;
        auto* help = new GuideHelp(&main, services, folder);
        QDialog dialog(&main);
        dialog.setObjectName(QStringLiteral("ExportCalls"));
        auto* field = new QLineEdit(&dialog);
        help->showFor(field);
    }

    test::TempDir dir_;
    test::RecordedInteraction recorded_;
    std::vector<QUrl> opened_;
    bool browserStarts_ = true;
};

TEST_F(GuideHelpTest, OpensThePageOfTheWindowInTheGuideBesideTheProgram) {
    const QString folder = programFolder(true);
    openFromTheDialog(folder);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], QUrl::fromLocalFile(folder + QStringLiteral("/guide/export.html")));
    EXPECT_TRUE(recorded_.ui->informations.empty());
}

TEST_F(GuideHelpTest, WithoutTheGuideSaysWhereItWasLookedFor) {
    const QString folder = programFolder(false);
    openFromTheDialog(folder);
    EXPECT_TRUE(opened_.empty());
    ASSERT_EQ(recorded_.ui->informations.size(), 1u);
    EXPECT_EQ(recorded_.ui->informations[0], guideMissingMessage(folder));
}

TEST_F(GuideHelpTest, WithoutABrowserNamesThePageToOpen) {
    browserStarts_ = false;
    const QString folder = programFolder(true);
    openFromTheDialog(folder);
    ASSERT_EQ(recorded_.ui->informations.size(), 1u);
    EXPECT_TRUE(
        recorded_.ui->informations[0].contains(QDir::toNativeSeparators(folder + QStringLiteral("/guide/export.html"))))
        << recorded_.ui->informations[0].toStdString();
}

}  // namespace
}  // namespace vv::app
