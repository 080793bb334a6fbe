#include "data/shipped_fingerprints.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "db/table.h"
#include "support/temp_dir.h"

namespace vv::data {
namespace {

using db::Date;

const Date kMonday = Date::fromYmd(2026, 3, 16);
const Date kTuesday = kMonday.addDays(1);
const Date kWednesday = kMonday.addDays(2);

// Whether a record whose MODIFIED = EXPORTED = `day` goes again, after a
// file written by an export on Tuesday that shipped KEY1 (fingerprint 7)
// and left KEY2 out on Monday.
TEST(ShippedFingerprints, ARecordGoesAgainUnlessItsShippedFingerprintIsTheSame) {
    test::TempDir dir;
    ShippedFingerprints written = ShippedFingerprints::read(dir.path().string(), kMonday);
    written.startExport(kTuesday);
    written.shipped("SALECALL.DBF", "KEY1", 7);
    written.leftOut("SALECALL.DBF", "KEY2", kMonday);
    written.write(dir.path().string());
    const auto shipped = ShippedFingerprints::read(dir.path().string(), Date());
    ASSERT_EQ(shipped.day(), kTuesday);

    const struct {
        const char* table;
        const char* key;
        Date day;
        Fingerprint now;
        bool again;
        const char* why;
    } cases[] = {
        {"SALECALL.DBF", "KEY1", kTuesday, 7, false, "as shipped"},
        {"SALECALL.DBF", "KEY1", kTuesday, 8, true, "changed after it was shipped"},
        {"TRACES.DBF", "KEY1", kTuesday, 7, true, "another table's record: never compared"},
        {"SALECALL.DBF", "KEY2", kMonday, 0, true, "left out: still to ship"},
        {"SALECALL.DBF", "KEY3", kTuesday, 7, true, "stamped on the file's day but not on record"},
        {"SALECALL.DBF", "KEY3", kWednesday, 7, true, "stamped after the file was written"},
        {"SALECALL.DBF", "KEY3", kMonday, 7, false, "compared by the export of a later day"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shipped.changedSinceShipped(c.table, c.key, c.day, [&] { return c.now; }), c.again) << c.why;

    // An export of the same day keeps the day's entries; one of a later day
    // drops them, but not what is still to ship.
    ShippedFingerprints sameDay = shipped;
    sameDay.startExport(kTuesday);
    EXPECT_EQ(sameDay.size(), 2u);
    ShippedFingerprints nextDay = shipped;
    nextDay.startExport(kWednesday);
    EXPECT_EQ(nextDay.size(), 0u) << "the export itself puts back what it left out again";
}

TEST(ShippedFingerprints, WithoutAReadableFileTheLastExportsDayCountsAndNothingIsOnRecord) {
    test::TempDir dir;
    EXPECT_EQ(ShippedFingerprints::read(dir.path().string(), kMonday).day(), kMonday);
    std::ofstream(dir.file(kShippedFileName)) << "not ours\n";
    const auto shipped = ShippedFingerprints::read(dir.path().string(), kMonday);
    EXPECT_EQ(shipped.day(), kMonday);
    EXPECT_EQ(shipped.size(), 0u);
    EXPECT_TRUE(shipped.changedSinceShipped("SALECALL.DBF", "KEY1", kMonday, [] { return Fingerprint{7}; }));
}

TEST(ShippedFingerprints, TheFingerprintIsFixedByTheValuesAlone) {
    test::TempDir dir;
    db::Table::create(dir.path().string(), "T.DBF",
                      {{"NAME", db::FieldType::Character, 10, 0}, {"MEMO", db::FieldType::Memo, 10, 0}});
    auto t = db::Table::open(dir.path().string(), "T.DBF");
    t->append();
    t->setText("NAME", "Acme");
    t->setText("MEMO", "Lunch");
    t->post();
    // FNV-1a of "Acme      \x1fLunch\x1f": the same in every build, so a
    // file written by one is read alike by the next.
    EXPECT_EQ(fingerprintOf(*t, {0, 1}), 0x2703d1f49f7dacd1ull);
    EXPECT_EQ(shippedKeyOf(*t, -1), "#1");
    EXPECT_EQ(shippedKeyOf(*t, 0), "Acme");
}

}  // namespace
}  // namespace vv::data
