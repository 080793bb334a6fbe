// Move to Next Office Day in the traces window: a toolbar button whose menu
// moves the selected traces, or every overdue open trace of the list, to the
// next day the office is open (office_day_move.h), then says how many moved
// and how many were left to another user.
#pragma once

#include <cstdint>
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

    TTraces& window_;
};

}  // namespace vv::traces
