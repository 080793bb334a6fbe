// Every field, button and grid of every window has a name a screen reader
// can speak: its own accessible name, the text of the label that is its
// buddy, or a button's own text. A "..." or an icon is no name.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextEdit>

#include "app/every_window.h"
#include "app/window_controls.h"

namespace vv::test {
namespace {

class AccessibleNames : public EveryWindowTest {};

TEST_F(AccessibleNames, EveryControlOfEveryWindowHasAName) {
    for (const ProgramWindow& w : everyWindow()) {
        SCOPED_TRACE(w.name);
        QWidget* window = open(w);
        if (!window) continue;
        QStringList unnamed;
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (!reached(control, window)) continue;
            if (spokenName(control, window).isEmpty()) unnamed << describe(control);
        }
        EXPECT_TRUE(unnamed.isEmpty()) << w.name << ": without an accessible name:\n  "
                                       << unnamed.join(QStringLiteral("\n  ")).toStdString();
        closeAll();
    }
}

// The names the shared pieces give: a lookup and a calendar button are
// named after their field's caption, the arrows after what they do.
TEST_F(AccessibleNames, ButtonsWithoutWordsAreNamedAfterTheirField) {
    struct Expected {
        std::size_t window;  // in everyWindow()
        const char* name;
    };
    const std::vector<Expected> cases{
        {0, "Look up File Code"},
        {0, "Calendar for Date Of Call"},
        {0, "Previous record"},
        {0, "Next record"},
        {0, "Look up Last Name"},
        {0, "Posted On"},
        {0, "Notes"},
        {1, "Browse Traces"},
        {4, "Call Dates Through"},
        {4, "Look up Salesperson"},
        {12, "Browse for Data Directory"},
    };
    std::size_t open_ = everyWindow().size();
    QWidget* window = nullptr;
    for (const Expected& e : cases) {
        if (e.window != open_) {
            closeAll();
            window = open(everyWindow()[e.window]);
            open_ = e.window;
        }
        ASSERT_NE(window, nullptr);
        QStringList names;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (!w->accessibleName().isEmpty()) names << w->accessibleName();
        EXPECT_TRUE(names.contains(QString::fromLatin1(e.name)))
            << everyWindow()[e.window].name << " has no \"" << e.name
            << "\" among: " << names.join(QStringLiteral(", ")).toStdString();
    }
}

// What is shown only in colour is also there as words.
TEST_F(AccessibleNames, ColourSignalsAreAlsoWords) {
    QWidget* traces = open(everyWindow()[1]);
    ASSERT_NE(traces, nullptr);
    auto* grid = traces->findChild<QAbstractItemView*>(QStringLiteral("dxDBGrid1"));
    ASSERT_NE(grid, nullptr);
    int red = 0;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QModelIndex cell = grid->model()->index(row, 0);
        const bool isRed = grid->model()->data(cell, Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
        const QString note = grid->model()->data(cell, Qt::AccessibleDescriptionRole).toString();
        EXPECT_EQ(isRed, note == QLatin1String("overdue")) << "row " << row;
        EXPECT_EQ(note, grid->model()->data(cell, Qt::ToolTipRole).toString());
        red += isRed;
    }
    EXPECT_GT(red, 0) << "the demo hotel has overdue traces";
    closeAll();

    QWidget* tracking = open(everyWindow()[2]);
    ASSERT_NE(tracking, nullptr);
    for (QLabel* label : tracking->findChildren<QLabel*>())
        if (label->styleSheet().contains(QLatin1String("red"))) {
            EXPECT_FALSE(label->accessibleDescription().isEmpty()) << describe(label).toStdString();
        }
}

}  // namespace
}  // namespace vv::test
