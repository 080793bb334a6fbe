// Today: the window the program opens with. For the salesperson chosen at
// its top (remembered for each user) it shows the day's work — the open
// traces due today and overdue, Enter opening one in Traces and F9
// completing it there as Done & Next does — beside the pace: calls this
// week against last week, room nights and revenue this month and this year
// against the same days last year (the salesperson's accounts and the whole
// hotel), the accounts furthest behind last year's pace, and the weekly
// room nights chart. What the rules compute is in today_figures.h.
//
// The day's work is read at once; the room pace reads every tracking
// record, so it is read on a worker thread and shown when ready. Whenever
// a window (or another user) stores a record in the tables read here, the
// window reads the day's work again, and the pace when the tracking records
// or the accounts changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QWidget>

#include "shared/window_services.h"
#include "today/today_figures.h"

class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QMdiArea;
class QPushButton;
class QTableWidget;
class QTimer;

namespace vv::tracking {
class ProductionChartView;
}

namespace vv::today {

class TodayWindow : public QWidget {
    Q_OBJECT
public:
    // `area`: where the traces windows it hands traces to open.
    TodayWindow(QMdiArea& area, std::string dataFolder, shared::WindowServices services, QWidget* parent = nullptr);
    ~TodayWindow() override;

    // Reads everything again (the Refresh button, a stored record).
    void refresh();
    // The highlighted trace in a traces window; with `doneAndNext`, Done &
    // Next runs there at once (F9).
    void openCurrentTrace(bool doneAndNext);

    const std::vector<DueTrace>& due() const { return due_; }
    // True once the room pace of the latest refresh is shown.
    bool paceShown() const { return paceShown_; }
    QTableWidget* dueList() const { return dueList_; }
    tracking::ProductionChartView* chart() const { return chart_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void salespersonChosen();
    void showDayWork();
    void readPaceAway();
    // After another window stored: the day's work, and the pace when its tables changed.
    void refreshStored();
    void showPace(const RoomPace& pace);
    void showPaceError(const QString& message);
    void watchTables();
    std::string salesId() const;
    db::Date currentDay() const;  // the services' clock

    QMdiArea& area_;
    std::string folder_;
    shared::WindowServices services_;
    db::Date today_;
    std::vector<DueTrace> due_;
    bool paceShown_ = false;
    bool paceStale_ = false;  // SALES or ACCOUNT changed since the pace was read
    // Tells a finished worker whether its figures are still the ones wanted.
    int generation_ = 0;

    QComboBox* salesperson_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QLabel* dueCaption_ = nullptr;
    QTableWidget* dueList_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* doneButton_ = nullptr;
    QLabel* callPace_ = nullptr;
    QTableWidget* roomPace_ = nullptr;
    QTableWidget* behind_ = nullptr;
    tracking::ProductionChartView* chart_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* settle_ = nullptr;
};

// Brings the open Today window forward, or opens one.
TodayWindow* OpenToday(QMdiArea& area, const std::string& dataFolder, shared::WindowServices services);

}  // namespace vv::today
