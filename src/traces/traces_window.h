// The traces window (TTraces, "Traces/Appointments"): the traces in trace
// date order on the browse page with overdue rows in red, the trace's
// fields on the details page, and the toolbar's Add, Edit, Delete, Copy,
// Complete, Find, Print, Save as Calendar and Letters, with the follow-up
// loop (Done & Next, F9, done_and_next.h), Move to Next Office Day
// (next_office_day_command.h) and Print Labels. The entry rules are
// TraceCodeRules, traceRequiredFields and writeTraceStamps; Complete is
// closeTraces and reopenTraces; this class wires them to the record-window
// frame.
//
// The toolbar's handlers as the original form named them:
//   dxBarButton1Click addTrace     dxBarButton2Click editTrace
//   dxBarButton3Click deleteTrace  dxBarButton9Click copyTrace
//   dxBarButton6Click complete     dxBarButton4Click find
//   dxBarButton5Click print        dxBarListItem1Click openLetter (the frame's)
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shared/record_window.h"
#include "traces/trace_rules.h"

class QMdiArea;

namespace vv::traces {

class DoneAndNext;
class NextOfficeDayCommand;

class TTraces : public shared::RecordWindow {
    Q_OBJECT
public:
    explicit TTraces(shared::WindowServices services, QWidget* parent = nullptr);
    ~TTraces() override;

    // --- Toolbar commands
    void addTrace() { startEntry(shared::EntryAction::Add); }
    void editTrace() { startEntry(shared::EntryAction::Edit); }
    void copyTrace() { startEntry(shared::EntryAction::Copy); }
    void deleteTrace();
    void complete();
    void find();
    void print();
    // Save as Calendar (Ctrl+Shift+C): the open traces of the list as an .ics file.
    void saveAsCalendar();
    // Done & Next (F9): see DoneAndNext.
    void doneAndNext();
    // Move to Next Office Day: the selected traces, or every overdue open
    // trace of the list; says how many moved.
    void moveSelectedToNextOfficeDay();
    void moveOverdueToNextOfficeDay();

    // Find and Print once the filter dialog has answered.
    void findWith(const shared::FilterResult& filter);
    void printWith(const shared::FilterResult& filter);

    // --- Details page, for the handlers and the tests
    shared::CodeField* fileCode() const { return fileCode_; }
    shared::CodeField* contact() const { return contact_; }  // C_FIRST with the contact pick
    shared::CodeField* salesId() const { return salesId_; }
    shared::CodeField* traceCode() const { return traceCode_; }
    shared::DateField* traceDate() const { return trace_; }
    QLabel* accountLabel() const { return accountName_; }
    QLabel* dayLabel() const { return weekday_; }
    QLabel* salespersonLabel() const { return salespersonName_; }
    QWidget* editorOf(const std::string& field) const;
    db::Table* accounts() const { return accounts_; }

    // The salesperson button's second half: the pick, empty when none was made.
    void salespersonPicked(const std::string& salesId);

protected:
    void openTables() override;
    void rememberCopiedFields() override;
    void writeInitialValues(shared::EntryAction action) override;
    std::vector<shared::RequiredCheck> requiredChecks() override;
    void writeStamps(shared::EntryKind kind) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbar();
    void buildDetails();

    db::Table* accounts_ = nullptr;
    db::Table* traceCodes_ = nullptr;
    db::Table* salespeople_ = nullptr;
    std::unique_ptr<TraceCodeRules> rules_;
    std::vector<std::pair<std::string, std::string>> copied_;
    DoneAndNext* doneAndNext_ = nullptr;
    NextOfficeDayCommand* nextOfficeDay_ = nullptr;

    shared::CodeField* fileCode_ = nullptr;
    shared::CodeField* contact_ = nullptr;
    shared::CodeField* salesId_ = nullptr;
    shared::CodeField* traceCode_ = nullptr;
    shared::DateField* trace_ = nullptr;
    QLabel* accountName_ = nullptr;
    QLabel* weekday_ = nullptr;
    QLabel* salespersonName_ = nullptr;
    QLabel* account_ = nullptr;  // under the grid: the highlighted trace's account
};

// OpenTraces: a new traces window in `area` on every open trace, in trace
// date order, the filter label naming the salesperson `value` (the menu
// passes an empty one and the mode "SALES_ID").
TTraces* OpenTraces(QMdiArea& area, const std::string& value, const std::string& mode, shared::WindowServices services);
// Opens a traces window on the traces of `filter` (told as `filterText`)
// with trace `recno` highlighted (the first when the list no longer holds
// it): how another window hands a trace over.
TTraces* OpenTracesAt(QMdiArea& area, const std::string& filter, const QString& filterText, uint32_t recno,
                      shared::WindowServices services);

}  // namespace vv::traces
