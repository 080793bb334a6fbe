// The trace filter dialog (TTraceFilter): empty boxes for file code, event
// number, last name, trace dates, salesperson, trace code, completion dates
// and status, each typed in capitals; OK builds the results
// (buildTraceFilter), Cancel or the close box leaves the caller's texts.
#pragma once

#include <QString>

#include "db/date.h"
#include "shared/filter_dialog.h"
#include "shared/filter_result.h"
#include "traces/trace_filter.h"

class QLineEdit;

namespace vv::traces {

class TTraceFilter : public shared::FilterDialog {
    Q_OBJECT
public:
    // `services`' today is what "/" and a date without a year are read against.
    TTraceFilter(const QString& caption, const shared::WindowServices& services, QWidget* parent = nullptr);

    // What the boxes hold now (a date box without a usable date is empty).
    TraceFilterEntries entries() const;

    QLineEdit* fileCode() const { return fileCode_; }
    QLineEdit* eventNo() const { return eventNo_; }
    QLineEdit* lastName() const { return lastName_; }
    QLineEdit* beginDate() const { return begin_; }
    QLineEdit* endDate() const { return end_; }
    QLineEdit* salesId() const { return salesId_; }
    QLineEdit* traceCode() const { return traceCode_; }
    QLineEdit* completedBegin() const { return completedBegin_; }
    QLineEdit* completedEnd() const { return completedEnd_; }
    QLineEdit* status() const { return status_; }

private:
    db::Date today_;
    QLineEdit* fileCode_ = nullptr;
    QLineEdit* eventNo_ = nullptr;
    QLineEdit* lastName_ = nullptr;
    QLineEdit* begin_ = nullptr;
    QLineEdit* end_ = nullptr;
    QLineEdit* salesId_ = nullptr;
    QLineEdit* traceCode_ = nullptr;
    QLineEdit* completedBegin_ = nullptr;
    QLineEdit* completedEnd_ = nullptr;
    QLineEdit* status_ = nullptr;
};

// RunTraceFilter: shows the dialog modally when `caption` is "Trace Filter"
// (any other caption is refused as a Cancel). OK: the built results.
// Cancel: the expression "Cancel" with `previous`'s filter text and heading lines.
shared::FilterResult RunTraceFilter(const QString& caption, const shared::FilterResult& previous,
                                    const shared::WindowServices& services, QWidget* parent = nullptr);

}  // namespace vv::traces
