/*
 * Wires the Move to Next Office Day toolbar button of the traces window to the move itself. Each
 * menu action runs inside shared::runGuarded under the window's title and picks its record
 * numbers: either the grid's selection or every overdue open trace of the list. Both hand them to
 * move, which reads today and the configured office days and moves the traces inside the window's
 * keepingPlace. It then opens TRACES.DBF and ACCOUNT.DBF of its own so that each account a trace
 * moved for waits on its earliest open trace, and finally tells the user what happened.
 */
#include "traces/next_office_day_command.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "data/open_table.h"
#include "db/table.h"
#include "shared/account_next_trace.h"
#include "shared/error_box.h"
#include "shared/record_grid.h"
#include "shared/settings.h"
#include "shared/user_interaction.h"
#include "traces/next_trace.h"
#include "traces/office_day_move.h"
#include "traces/traces_window.h"

namespace vv::traces {

NextOfficeDayCommand::NextOfficeDayCommand(TTraces& window, QToolBar& bar) : QObject(&window), window_(window) {
    auto* button = new QToolButton(&bar);
    button->setText(QStringLiteral("&Move to Next Office Day"));
    button->setToolTip(QStringLiteral("Move to Next Office Day"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    connect(menu->addAction(QStringLiteral("&Selected Traces")), &QAction::triggered, this, [this] {
        shared::runGuarded(
            &window_, [this] { moveSelected(); }, window_.windowTitle());
    });
    connect(menu->addAction(QStringLiteral("All &Overdue Traces of the List")), &QAction::triggered, this, [this] {
        shared::runGuarded(
            &window_, [this] { moveOverdue(); }, window_.windowTitle());
    });
    button->setMenu(menu);
    bar.addWidget(button);
}

void NextOfficeDayCommand::moveSelected() {
    // Does nothing without a table, while a record is being entered, or when the window has no
    // current record (record number 0).
    if (!window_.mainTable() || window_.inEntryMode() || window_.currentRecno() == 0) return;
    move(window_.grid()->selectedRecnos());
}

void NextOfficeDayCommand::moveOverdue() {
    if (!window_.mainTable() || window_.inEntryMode()) return;
    // Takes the whole list's overdue open traces as the window filters and orders it, whatever the
    // grid has selected.
    move(overdueOpenTraces(*window_.mainTable(), window_.today()));
}

void NextOfficeDayCommand::move(const std::vector<uint32_t>& recnos) {
    const db::Date today = window_.today();
    // The office days are read from the settings again on every move, not kept from an earlier
    // one.
    const OfficeDays days = configuredOfficeDays(shared::settings().ProgramFolder);
    MoveResult moved;
    window_.keepingPlace([&] { moved = moveToNextOfficeDay(*window_.mainTable(), recnos, today, days); });
    keepNextTracesEarliest(moved.accounts);
    // The date in the message is worked out again from the same today and office days, so it is
    // the day moveToNextOfficeDay used.
    window_.services().ask().information(&window_, movedMessage(moved, days.nextAfter(today)));
}

void NextOfficeDayCommand::keepNextTracesEarliest(const std::set<std::string>& fileCodes) {
    // With no account touched (nothing moved), no table is opened at all.
    if (fileCodes.empty()) return;
    const std::string& folder = shared::settings().DataFolder;
    const std::unique_ptr<db::Table> traces = data::openTable(folder, "TRACES.DBF");
    const std::unique_ptr<db::Table> accounts = data::openTable(folder, "ACCOUNT.DBF");
    // The FILE_CODE tag is set once, before the loop, for every account looked up below.
    accounts->setIndexName("FILE_CODE");
    // Each account is stored on its own through the window's storeRetrying, one call per file
    // code.
    for (const std::string& fileCode : fileCodes)
        window_.storeRetrying(*accounts, [&] { shared::keepNextTraceEarliest(*accounts, *traces, fileCode); });
}

}  // namespace vv::traces
