#include "traces/done_and_next.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include "data/open_table.h"
#include "data/record_key.h"
#include "db/error.h"
#include "db/table.h"
#include "shared/account_next_trace.h"
#include "shared/error_box.h"
#include "shared/record_grid.h"
#include "shared/settings.h"
#include "shared/user_interaction.h"
#include "traces/next_trace.h"
#include "traces/next_trace_dialog.h"
#include "traces/office_day_move.h"
#include "traces/traces_window.h"

namespace vv::traces {

namespace {

// How many rows after the completed one are remembered: one of them, still
// listed and open, gets the highlight when the loop ends.
constexpr int kRowsLookedAhead = 50;

}  // namespace

DoneAndNext::DoneAndNext(TTraces& window) : QObject(&window), window_(window) {}

void DoneAndNext::run() {
    db::Table* traces = window_.mainTable();
    if (!traces || window_.inEntryMode() || window_.currentRecno() == 0) return;
    if (completeAction(traces->getText("STATUS")) != CompleteAction::Close) {
        // Only an open trace can be done; the highlight stays.
        window_.services().ask().beep();
        return;
    }
    Loop loop;
    loop.done = traces->recno();
    shared::TableModel& rows = window_.grid()->tableModel();
    loop.row = std::max(0, rows.rowOfCurrent());
    for (int row = loop.row + 1; row < rows.rowCount() && row <= loop.row + kRowsLookedAhead; ++row)
        if (const uint32_t recno = rows.recnoAt(row)) loop.after.push_back(recno);

    shared::AddCallPrefill handOver;
    try {
        handOver = closeTraces(*traces, {loop.done}, window_.today(), shared::settings().SalesId);
    } catch (...) {
        if (traces->state() != db::Table::State::Browse) traces->cancel();
        window_.highlight(loop.done, loop.row);
        throw;
    }
    landAfter(loop);

    // The window may be closed while the form is open: the loop then ends.
    const QPointer<DoneAndNext> self(this);
    const bool opened = window_.services().openCall(
        handOver, &window_, [self, loop](const std::optional<shared::AddCallPrefill>& call) {
            if (!self) return;
            QTimer::singleShot(0, self, [self, loop, call] {
                shared::runGuarded(
                    &self->window_, [&] { self->finish(loop, call); }, self->window_.windowTitle());
            });
        });
    if (!opened) finish(loop, std::nullopt);
}

void DoneAndNext::finish(const Loop& loop, const std::optional<shared::AddCallPrefill>& call) {
    // Tables of its own: the window may be in the middle of an entry by now.
    const std::string& folder = shared::settings().DataFolder;
    const std::unique_ptr<db::Table> traces = data::openTable(folder, "TRACES.DBF");
    const db::Date today = window_.today();
    traces->go(loop.done);
    if (traces->recno() != loop.done) return backToList(loop, false);
    if (!call) {
        // No call was logged: the trace is open again, as it was before F9.
        if (traces->getText("STATUS") == kClosed)
            window_.storeRetrying(*traces, [&] { reopenTraces(*traces, {loop.done}, today); });
        return backToList(loop, true);
    }
    const std::string fileCode = traces->getText("FILE_CODE");
    const QString contact =
        QString::fromStdString(call->first + " " + call->last).simplified() + QStringLiteral(", ") +
        QString::fromStdString(call->acctName.empty() ? traces->getText("ACCT_NAME") : call->acctName);
    const OfficeDays days = configuredOfficeDays(shared::settings().ProgramFolder);
    if (const std::optional<db::Date> date = followUpDate(askNextTrace(&window_, contact, today, days), today, days)) {
        const TraceStamps stamps{shared::EntryKind::New, today, [] { return data::makeRecordKey(); }};
        window_.storeRetrying(*traces, [&] { appendNextTrace(*traces, loop.done, *date, stamps, &*call); });
    }
    // Whatever was chosen, the account waits on its earliest open trace.
    const std::unique_ptr<db::Table> accounts = data::openTable(folder, "ACCOUNT.DBF");
    accounts->setIndexName("FILE_CODE");
    window_.storeRetrying(*accounts, [&] { shared::keepNextTraceEarliest(*accounts, *traces, fileCode); });
    backToList(loop, false);
}

void DoneAndNext::backToList(const Loop& loop, bool onTheSameTrace) {
    if (!window_.mainTable() || window_.inEntryMode()) return;
    if (onTheSameTrace) {
        window_.grid()->reload();
        window_.highlight(loop.done, loop.row);
    } else {
        landAfter(loop);
    }
    // Back to the list, ready for the next F9.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window_.parentWidget()))
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    window_.activateWindow();
    window_.grid()->setFocus(Qt::OtherFocusReason);
}

void DoneAndNext::landAfter(const Loop& loop) {
    db::Table* traces = window_.mainTable();
    shared::RecordGrid* grid = window_.grid();
    grid->reload();
    shared::TableModel& rows = grid->tableModel();
    for (const uint32_t recno : loop.after) {
        traces->go(recno);
        if (traces->getText("STATUS") != kOpen) continue;
        grid->showCurrentRecord();
        const int row = grid->currentIndex().row();
        if (row >= 0 && rows.recnoAt(row) == recno) return window_.highlight(recno, row);
    }
    // Nothing after it is left open: the row where it stood, or the last.
    window_.highlight(0, loop.row);
}

}  // namespace vv::traces
