/*
 * Asks for a CSV file, then writes the grid's list from a copy of the grid's table through
 * data::saveListCsv. Columns follow the header's visual order. A progress dialog's Cancel stops
 * the save through the callback's return value, and the user is told the count written or that
 * nothing was saved.
 */
#include "shared/list_export.h"

#include <QHeaderView>
#include <QProgressDialog>

#include "data/list_csv.h"
#include "db/table.h"
#include "shared/list_copy.h"
#include "shared/record_grid.h"
#include "shared/user_interaction.h"

namespace vv::shared {

void saveListAs(UserInteraction& ask, QWidget* parent, const RecordGrid& grid, const QString& suggestedName) {
    const QString file =
        ask.pickSaveFile(parent, QStringLiteral("Save List As"), suggestedName, QStringLiteral("CSV files (*.csv)"));
    // An empty name means the file dialog was cancelled, so no table is opened.
    if (file.isEmpty()) return;
    // A second table object walks the list, so the window's own stays on its record.
    auto copy = openListCopy(grid.table());

    std::vector<data::ListColumn> columns;
    const QHeaderView* header = grid.horizontalHeader();
    const auto& gridColumns = grid.tableModel().columns();
    // Visual positions are mapped to logical columns so that moved columns come out where the user
    // sees them. Hidden sections and sections past the model's columns are skipped, and a column
    // without a field gets index -1.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical) || logical >= int(gridColumns.size())) continue;
        const GridColumn& c = gridColumns[std::size_t(logical)];
        columns.push_back({c.title.toStdString(), c.field.empty() ? -1 : copy->fieldIndex(c.field)});
    }

    // A range of 0 to 0 shows a busy bar rather than a percentage.
    QProgressDialog progress(QStringLiteral("Saving the list..."), QStringLiteral("Cancel"), 0, 0, parent);
    progress.setWindowTitle(QStringLiteral("Save List As"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    uint32_t written = 0;
    const bool finished = data::saveListCsv(*copy, columns, file.toStdString(), [&](uint32_t n) {
        written = n;
        // 0 while the records are read, before the rows go out in the list's order.
        progress.setLabelText(n == 0 ? QStringLiteral("Reading the list...")
                                     : QStringLiteral("Saving the list... %1 records").arg(n));
        progress.setValue(0);
        return !progress.wasCanceled();
    });
    progress.close();
    ask.information(parent, finished ? QStringLiteral("Saved %1 records to %2").arg(written).arg(file)
                                     : QStringLiteral("The list was not saved."));
}

}  // namespace vv::shared
