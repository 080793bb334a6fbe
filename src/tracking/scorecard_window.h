// TAccountProduction, "Account Production" under Daily Tracking: the
// scorecard (account_scorecard.h) as a list a sales manager works with.
// Filters by salesperson, segment, flag and account name; sorts by any
// column (click its caption); the columns can be moved and resized; the
// totals of what is shown stand below the list. A double-click (or Enter)
// opens the account's calls; Print gives the report on paper; Save List As
// writes what the list shows, in its order and with its columns, as CSV.
// Under the list the production chart shows room nights by week for the
// highlighted account, the accounts shown or the whole hotel; it prints
// with the report and Save Chart As writes it as a PNG picture.
#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "shared/window_services.h"
#include "tracking/account_scorecard.h"
#include "tracking/production_chart.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMdiArea;
class QSortFilterProxyModel;
class QTableView;

namespace vv::tracking {

class ProductionChartView;
class ScorecardModel;

// What the chart draws.
enum class ChartSubject { SelectedAccount, AccountsShown, WholeHotel };

class TAccountProduction : public QWidget {
    Q_OBJECT
public:
    // `openCalls` opens the sales calls of an account (its FILE_CODE).
    TAccountProduction(std::string dataFolder, shared::WindowServices services,
                       std::function<void(const std::string& fileCode)> openCalls, QWidget* parent = nullptr);
    ~TAccountProduction() override;

    // Reads the data folder again for the as-of date shown.
    void refresh();
    void printClicked();
    void saveListClicked();
    // The list as shown into `path` (the Save List As file dialog's choice).
    void saveList(const std::string& path);
    void saveChartClicked();

    const Scorecard& shown() const { return shown_; }
    QTableView* grid() const { return grid_; }
    ProductionChartView* chartView() const { return chart_; }
    // The chart of the subject chosen, as the window shows it.
    ProductionChart currentChart() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applySelection();
    void openCurrentCalls();
    void showChart();
    const ScorecardRow* currentRow() const;

    std::string folder_;
    shared::WindowServices services_;
    std::function<void(const std::string&)> openCalls_;
    Scorecard all_, shown_;
    ScorecardModel* model_ = nullptr;
    QSortFilterProxyModel* sorted_ = nullptr;
    QTableView* grid_ = nullptr;
    QComboBox* salesId_ = nullptr;
    QComboBox* segment_ = nullptr;
    QComboBox* flag_ = nullptr;
    QLineEdit* name_ = nullptr;
    QDateEdit* asOf_ = nullptr;
    QLabel* totals_ = nullptr;
    QComboBox* chartSubject_ = nullptr;
    ProductionChartView* chart_ = nullptr;
};

// Creates the window in the MDI area and shows it.
void OpenAccountProduction(QMdiArea& area, const std::string& dataFolder, shared::WindowServices services,
                           std::function<void(const std::string& fileCode)> openCalls);

}  // namespace vv::tracking
