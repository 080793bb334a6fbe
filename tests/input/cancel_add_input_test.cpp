// Cancel of an Add or a Copy puts the list back on the record it showed
// before, highlighted: the next command (Delete above all) acts on what the
// user sees, never on an unseen last row.
#include <QItemSelectionModel>

#include "input/record_window_input.h"
#include "shared/record_grid.h"

namespace vv::test {
namespace {

class CancelledEntry : public CallsWindowInput {};

TEST_F(CancelledEntry, LeavesTheRecordShownBeforeHighlighted) {
    calls::TSalesCalls* w = openCalls();
    for (const char key : {'a', 'o'}) {  // Add, then Copy
        SCOPED_TRACE(key == 'a' ? "Add" : "Copy");
        ASSERT_TRUE(focusOn(w->grid()));
        ASSERT_EQ(w->grid()->tableModel().rowCount(), 2);
        clickRow(w->grid(), 1);  // the older call, BOLT
        settle();
        ASSERT_EQ(w->mainTable()->getText("FILE_CODE"), "BOLT");
        alt(key);
        ASSERT_TRUE(w->inEntryMode());
        alt('c');
        settle();
        EXPECT_FALSE(w->inEntryMode());
        EXPECT_EQ(w->currentRecno(), 1u) << "the call shown before";
        EXPECT_EQ(w->mainTable()->getText("FILE_CODE"), "BOLT");
        EXPECT_EQ(w->grid()->currentIndex().row(), 1);
        EXPECT_TRUE(w->grid()->selectionModel()->isRowSelected(1, {})) << "and highlighted";
        EXPECT_EQ(records("SALECALL.DBF").size(), 2u) << "nothing stored";
    }
    // Delete then asks about the call the list shows, named.
    whenModal([](QWidget* box) {
        picture(box, QStringLiteral("delete-question"));
        QTest::keyClick(box, Qt::Key_N);
    });
    alt('d');
    settle();
    ASSERT_FALSE(boxes().empty());
    EXPECT_TRUE(boxes().back().startsWith(QStringLiteral("Delete This Sales Call?"))) << boxes().back().toStdString();
    EXPECT_TRUE(boxes().back().contains(QStringLiteral("BOLT"))) << boxes().back().toStdString();
    EXPECT_EQ(records("SALECALL.DBF").size(), 2u) << "No deletes nothing";
}

}  // namespace
}  // namespace vv::test
