// Another user (a real second process) changes the table a window lists:
// Edit of a record they deleted says so and shows the list afresh instead
// of opening an entry that would store into a record nobody sees; Save
// List As writes the list as it now is, and shows that list.
#include <fstream>
#include <sstream>

#include <QMessageBox>

#include "data/open_table.h"
#include "input/record_window_input.h"
#include "shared/record_grid.h"
#include "shared/record_window.h"
#include "support/child_process.h"

namespace vv::test {
namespace {

// The other user: deletes record args[2] of table args[1] in folder args[0].
VV_CHILD_BODY(deleteRecordElsewhere) {
    auto table = data::openTable(args[0], args[1]);
    table->go(static_cast<uint32_t>(std::stoul(args[2])));
    table->deleteRecord();
}

// The other user: adds a call for CROW in folder args[0].
VV_CHILD_BODY(addCallElsewhere) {
    auto calls = data::openTable(args[0], "SALECALL.DBF");
    calls->append();
    calls->setText("FILE_CODE", "CROW");
    calls->setText("DATE", "12/01/26");
    calls->setText("KEY", "000000000000099");
    calls->post();
}

void deleteInAnotherProcess(const std::string& folder, const std::string& file, uint32_t recno) {
    Child other = spawn("deleteRecordElsewhere", {folder, file, std::to_string(recno)});
    ASSERT_EQ(waitFor(other), 0);
}

// Edit on the highlighted row after another user deleted it: the message,
// the list without it, no entry, nothing stored.
template <typename Window>
void editRefused(InputTest& test, Window* w, const std::string& folder, const std::string& file) {
    const uint32_t recno = w->currentRecno();
    ASSERT_NE(recno, 0u);
    const int rowsBefore = w->grid()->tableModel().rowCount();
    deleteInAnotherProcess(folder, file, recno);
    test.whenModal([](QWidget* box) {
        InputTest::picture(box, QStringLiteral("deleted-by-another-user"));
        QTest::keyClick(box, Qt::Key_Return);
    });
    InputTest::alt('e');
    test.settle();
    ASSERT_FALSE(test.boxes().empty());
    EXPECT_EQ(test.boxes().back(), QString::fromLatin1(shared::kDeletedByAnotherUser));
    EXPECT_FALSE(w->inEntryMode());
    EXPECT_EQ(w->grid()->tableModel().rowCount(), rowsBefore - 1) << "the list as it is now";
    EXPECT_NE(w->currentRecno(), recno);
    EXPECT_TRUE(w->grid()->hasFocus());
}

class DeletedElsewhere : public CallsWindowInput {};

TEST_F(DeletedElsewhere, EditOfACallAnotherUserDeletedIsRefused) {
    calls::TSalesCalls* w = openCalls();
    clickRow(w->grid(), 1);
    settle();
    const auto before = records("SALECALL.DBF");
    editRefused(*this, w, dir_.str(), "SALECALL.DBF");
    const auto after = records("SALECALL.DBF");
    ASSERT_EQ(after.size(), before.size()) << "nothing appended";
    EXPECT_EQ(after[0].at("*"), "deleted");
    EXPECT_EQ(after[0].at("MODIFIED"), before[0].at("MODIFIED")) << "the deleted record is left as deleted";
}

TEST_F(DeletedElsewhere, SaveListAsWritesAndShowsTheListAsItNowIs) {
    calls::TSalesCalls* w = openCalls();
    clickRow(w->grid(), 1);
    settle();
    ASSERT_EQ(w->grid()->tableModel().rowCount(), 2);
    const uint32_t standingOn = w->currentRecno();
    Child other = spawn("addCallElsewhere", {dir_.str()});
    ASSERT_EQ(waitFor(other), 0);

    const std::string csv = dir_.file("list.csv");
    saveFilesAs(QString::fromStdString(csv));
    whenModal([](QWidget* box) {
        picture(box, QStringLiteral("list-changed"));
        QTest::keyClick(box, Qt::Key_Return);
    });                      // the list has changed
    answer(Qt::Key_Return);  // saved
    alt('v');
    settle();
    saveFilesAs({});

    EXPECT_EQ(w->grid()->tableModel().rowCount(), 3) << "the grid shows what was saved";
    EXPECT_EQ(w->currentRecno(), standingOn) << "and stays on its record";
    std::stringstream text;
    text << std::ifstream(csv, std::ios::binary).rdbuf();
    const std::string saved = text.str();
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 4) << "the captions and three calls:\n" << saved;
    EXPECT_NE(saved.find("CROW"), std::string::npos);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_TRUE(boxes()[0].contains(QStringLiteral("now holds 3 records"))) << boxes()[0].toStdString();
    EXPECT_TRUE(boxes()[1].startsWith(QStringLiteral("Saved 3 records to"))) << boxes()[1].toStdString();
}

class DeletedTrackingElsewhere : public TrackingWindowInput {};

TEST_F(DeletedTrackingElsewhere, EditOfATrackingRecordAnotherUserDeletedIsRefused) {
    tracking::TTracking* w = openTracking();
    ASSERT_NE(w, nullptr);
    clickRow(w->grid(), 0);
    settle();
    editRefused(*this, w, folder_.str(), "SALES.DBF");
}

}  // namespace
}  // namespace vv::test
