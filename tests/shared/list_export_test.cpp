// "Save List As..." from a record window's list: the columns in the order
// the user arranged them, the records in the list's order and filter, the
// window's own table left on its record.
#include "shared/list_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <QHeaderView>

#include "shared/record_grid.h"
#include "shared_fixture.h"
#include "support/temp_dir.h"

namespace vv::shared {
namespace {

TEST(ListExport, SavesTheListAsShownAndLeavesTheWindowsRecordAlone) {
    test::TempDir dir;
    test::fillTable(dir.str(), "TRACES.DBF",
                    {{{"FILE_CODE", "ZED"}, {"TRACE_DATE", "12/01/26"}, {"STATUS", "O"}},
                     {{"FILE_CODE", "ABLE"}, {"TRACE_DATE", "12/03/26"}, {"STATUS", "O"}},
                     {{"FILE_CODE", "MID"}, {"TRACE_DATE", "12/02/26"}, {"STATUS", "C"}}});
    test::indexTable(dir.str(), "TRACES.DBF");
    auto traces = db::Table::open(dir.str(), "TRACES.DBF");
    traces->setIndexName("DATE");
    traces->setFilter("STATUS = 'O'");
    RecordGrid grid(*traces, {{"TRACE_DATE", QStringLiteral("Date")}, {"FILE_CODE", QStringLiteral("File Code")}});
    grid.horizontalHeader()->moveSection(1, 0);  // the user dragged File Code to the front
    traces->last();
    const uint32_t standingOn = traces->recno();

    test::RecordedInteraction recorded;
    const std::string path = dir.file("list.csv");
    recorded.ui->savedFile = QString::fromStdString(path);
    saveListAs(*recorded.ui, nullptr, grid, QStringLiteral("Traces.csv"));

    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(text.str(),
              "\xEF\xBB\xBF"
              "File Code,Date\r\nZED,2026-12-01\r\nABLE,2026-12-03\r\n");
    EXPECT_EQ(traces->recno(), standingOn);
    ASSERT_EQ(recorded.ui->informations.size(), 1u);
    EXPECT_EQ(recorded.ui->informations[0], QStringLiteral("Saved 2 records to ") + QString::fromStdString(path));

    // A cancelled file dialog writes nothing and says nothing.
    recorded.ui->savedFile.clear();
    saveListAs(*recorded.ui, nullptr, grid, QStringLiteral("Traces.csv"));
    EXPECT_EQ(recorded.ui->informations.size(), 1u);
}

}  // namespace
}  // namespace vv::shared
