// The frame of the record windows' filter dialogs (calls, traces): a blue
// heading over rows of captioned entries, the two hint lines, OK and
// Cancel. A dialog derives from it, adds its rows and calls finish().
//
// runFilterDialog shows one modally: OK builds the results; Cancel or the
// close box hands back the caller's filter text and heading lines as they
// were, with the expression "Cancel".
#pragma once

#include <functional>

#include <QDialog>

#include "shared/filter_result.h"
#include "shared/lookup_session.h"
#include "shared/window_services.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace vv::shared {

class FilterDialog : public QDialog {
    Q_OBJECT
protected:
    // `services`: the opening window's; the dialog asks and reads dates through them.
    FilterDialog(const QString& windowTitle, const QString& heading, WindowServices services, QWidget* parent);

    const WindowServices& services() const { return services_; }

    // A caption and its entry on the next row; returns the caption.
    QLabel* addRow(const QString& caption, QWidget* entry);
    // `edit` with its lookup button on the next row.
    QLabel* addLookupRow(const QString& caption, QLineEdit* edit, LookupRequest lookup);
    // The hint lines (blue when `blueHints`), OK and Cancel; `first` takes the focus.
    void finish(QLineEdit* first, bool blueHints);

private:
    WindowServices services_;
    QVBoxLayout* column_;
    QGridLayout* grid_;
    int row_ = 0;
};

FilterResult runFilterDialog(QDialog& dialog, const FilterResult& previous, const std::function<FilterResult()>& build);

}  // namespace vv::shared
