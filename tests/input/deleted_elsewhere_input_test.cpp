// Another user (a real second process) deletes the record this window still
// lists; Edit then says so and shows the list afresh instead of opening an
// entry that would store into a record nobody sees.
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
    test.answer(Qt::Key_Return);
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
