// A data folder that is not as it should be (read-only for this user, a
// table missing) is named for what it is, the windows show what they can,
// and nothing on disk changes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "input/record_window_input.h"
#include "support/read_only_file_system.h"

namespace vv::test {
namespace {

// Every file of the folder with its bytes.
std::map<std::string, std::string> folderBytes(const std::string& folder) {
    // Keyed by file name, so the before-and-after comparison does not depend on directory order
    // and shows any file added, removed or changed.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // directory_iterator does not recurse: only the folder's own regular files are compared,
        // and subfolders are skipped.
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

class FolderMessages : public CallsWindowInput {};

TEST_F(FolderMessages, AReadOnlyFolderIsShownAndEveryChangeIsRefusedNamingIt) {
    makeCallsFolder(dir_.str());
    const auto before = folderBytes(dir_.str());
    // The window gets this file system through services.dataFiles; it counts each write it
    // refuses.
    ReadOnlyFileSystem readOnly;
    shared::WindowServices services = programServices();
    services.dataFiles = &readOnly;
    calls::TSalesCalls* w = calls::OpenSalesCalls(*area_, "File_Code = ''", services);
    activate(w);
    ASSERT_TRUE(focusOn(w->grid()));
    EXPECT_GT(w->grid()->model()->rowCount(), 0) << "the calls are shown";
    // A refusal during opening shows that the window tried to write and then fell back to showing
    // the calls.
    EXPECT_GT(readOnly.refusals(), 0) << "the folder was tried for writing first";

    for (char command : {'a', 'e', 'd'}) {
        // The answer is queued before the key because the message box is modal and would otherwise
        // block alt() from returning.
        answer(Qt::Key_Return);
        alt(command);
        settle();
        EXPECT_FALSE(w->inEntryMode()) << command;
        ASSERT_FALSE(boxes().empty());
        // boxes().back() is the message of the command just pressed, since each pass adds one.
        EXPECT_TRUE(boxes().back().contains(QStringLiteral("is read-only for you"))) << boxes().back().toStdString();
        EXPECT_FALSE(boxes().back().contains(QStringLiteral("Index Files"))) << "no index is at fault";
    }
    picture(w, QStringLiteral("calls-read-only-folder"));
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
    // Closing the windows before the final comparison also catches anything written on close.
    area_->closeAllSubWindows();
    settle();
    EXPECT_EQ(folderBytes(dir_.str()), before);
}

TEST_F(FolderMessages, AMissingTracesTableIsNamedAndTheCallsStillShow) {
    makeCallsFolder(dir_.str());
    // The table goes with its index and memo files, so the folder has no trace of TRACES at all.
    for (const char* file : {"TRACES.DBF", "TRACES.CDX", "TRACES.FPT"})
        std::filesystem::remove(std::filesystem::path(dir_.str()) / file);
    const auto before = folderBytes(dir_.str());
    // The answer is queued before opening because the message comes up inside OpenSalesCalls.
    answer(Qt::Key_Return);  // the message as the window opens
    calls::TSalesCalls* w = calls::OpenSalesCalls(*area_, "File_Code = ''", programServices());
    settle();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("TRACES.DBF is missing from the data folder")))
        << boxes()[0].toStdString();
    EXPECT_TRUE(boxes()[0].contains(QStringLiteral("restore it from a backup"))) << boxes()[0].toStdString();
    EXPECT_TRUE(boxes()[0].contains(QStringLiteral("The list shows what it can"))) << boxes()[0].toStdString();
    activate(w);
    ASSERT_TRUE(focusOn(w->grid()));
    EXPECT_GT(w->grid()->model()->rowCount(), 0) << "the calls are shown";

    answer(Qt::Key_Return);
    alt('a');
    settle();
    EXPECT_FALSE(w->inEntryMode());
    // The first box from opening and the second from Add: two in all.
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1], boxes()[0]) << "Add says the same";
    EXPECT_TRUE(unexpectedBoxes().empty()) << unexpectedBoxes().front().toStdString();
    area_->closeAllSubWindows();
    settle();
    EXPECT_EQ(folderBytes(dir_.str()), before);
}

}  // namespace
}  // namespace vv::test
