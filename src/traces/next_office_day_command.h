// Move to Next Office Day in the traces window: a toolbar button whose menu
// moves the selected traces, or every overdue open trace of the list, to the
// next day the office is open (office_day_move.h), then says how many moved
// and how many were left to another user. The accounts concerned then wait
// on their earliest open trace.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <QObject>

class QToolBar;

namespace vv::traces {

class TTraces;

class NextOfficeDayCommand : public QObject {
    Q_OBJECT
public:
    // Adds the button to `bar`.
    NextOfficeDayCommand(TTraces& window, QToolBar& bar);

    void moveSelected();
    void moveOverdue();

private:
    void move(const std::vector<uint32_t>& recnos);
    // Each account whose traces moved waits on its earliest open trace.
    void keepNextTracesEarliest(const std::set<std::string>& fileCodes);

    TTraces& window_;
};

}  // namespace vv::traces
