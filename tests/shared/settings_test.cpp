/*
 * Checks that a table opened from a local folder reports the "Local" connection, and that
 * UserFieldLabels accepts indices 1 to 5 but throws std::out_of_range for 0 and 6.
 */
#include "shared/settings.h"

#include <gtest/gtest.h>

#include "db/table.h"
#include "shared/paths.h"
#include "support/temp_dir.h"
#include "support_qt/system_tables_fixture.h"

namespace vv::shared {
namespace {

TEST(SettingsTest, TableOpenedLocallyHasTheLocalConnection) {
    test::TempDir dir;
    test::makeTable(dir.str(), "SYSTEM.DBF", {{"BACKUPTO", "A"}});
    EXPECT_EQ(ConnectionTypeName(*db::Table::open(dir.str(), "SYSTEM.DBF")), "Local");
}

TEST(SettingsTest, UserFieldLabelsAreNumberedOneToFive) {
    Settings s;
    s.UserFieldLabels[1] = "first";
    s.UserFieldLabels[5] = "fifth";
    EXPECT_EQ(s.UserFieldLabels[1], "first");
    EXPECT_EQ(s.UserFieldLabels[5], "fifth");
    EXPECT_THROW(s.UserFieldLabels[0], std::out_of_range);
    EXPECT_THROW(s.UserFieldLabels[6], std::out_of_range);
}

}  // namespace
}  // namespace vv::shared
