// The largest demo hotel of the benchmarks: 2,000 accounts with 1,000,000
// tracking records, 1,000,000 calls and 20,000 traces, indexed. Generated
// once into $VV_BENCH_DIR (or /tmp/vv-bench) and reused by every benchmark
// that reads a whole hotel.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "data/data_folder.h"
#include "db/table.h"

namespace vv::bench {

using db::Date;
using db::Table;

// kRecords is the size of both SALES.DBF and SALECALL.DBF.
inline constexpr int kAccounts = 2'000;
inline constexpr uint32_t kRecords = 1'000'000;
// A fixed "as of" date, so results do not depend on the day of the run.
inline const Date kAsOf = Date::fromYmd(2026, 9, 30);

// For example, code(7) is "ACCT7". ACCOUNT, SALECALL and TRACES all use these codes, so calls and
// traces point at existing accounts.
inline std::string code(int account) { return "ACCT" + std::to_string(account); }

// Appends and posts count records, with set filling fields of record i in between. The catalogue's
// tags are rebuilt only once all records are in, so no tag is maintained per append.
inline void fill(const std::string& dir, const char* table, uint32_t count,
                 const std::function<void(Table&, uint32_t)>& set) {
    auto t = Table::open(dir, table, {.exclusive = true});
    for (uint32_t i = 0; i < count; ++i) {
        t->append();
        set(*t, i);
        t->post();
    }
    std::vector<db::IndexTagDefinition> tags;
    for (const auto& tag : data::tableDef(table).tags) tags.push_back({tag.name, tag.expression, tag.descending, {}});
    t->rebuildIndex(tags);
}

inline const std::string& hotel() {
    static const std::string folder = [] {
        const char* env = std::getenv("VV_BENCH_DIR");
        const std::string dir = std::string(env ? env : "/tmp/vv-bench") + "/hotel-v2";
        try {
            // Only SALECALL's record count is checked. A missing or unreadable folder throws, and
            // that exception falls through to a full regeneration below.
            if (Table::open(dir, "SALECALL.DBF")->recordCount() == kRecords) return dir;
        } catch (const std::exception&) {
        }
        // The old folder is removed first, so a half-written earlier attempt leaves nothing
        // behind.
        std::filesystem::remove_all(dir);
        data::createDataFolder(dir, {});
        fill(dir, "ACCOUNT.DBF", kAccounts, [](Table& t, uint32_t i) {
            const int a = static_cast<int>(i);
            t.setText("FILE_CODE", code(a));
            // Accounts 0, 50, 100 and so on get no CORP_NO, while tracking records use C0 to
            // C1999. Tracking for those 40 numbers therefore has no account carrying that number.
            if (a % 50 != 0) t.setText("CORP_NO", "C" + std::to_string(a));
            t.setText("ACCT_NAME", "Account " + std::to_string(a));
            t.setText("SALES_ID", a % 3 ? "ABC" : "XYZ");
            t.setText("SEGMENT", a % 4 ? "CORP" : "GOVT");
        });
        fill(dir, "SALES.DBF", kRecords, [](Table& t, uint32_t i) {
            t.setText("CORP_NO", "C" + std::to_string(i % kAccounts));
            // Multiplying by 7919 scatters dates over 640 days from 2025-01-01 instead of rising
            // with record order.
            t.setDate("DATE", Date::fromYmd(2025, 1, 1).addDays(static_cast<int>((i * 7919u) % 640)));
            t.setInt("ROOMS", 1 + i % 5);
            t.setNumber("RMREV", 119.5 * (1 + i % 5));
        });
        fill(dir, "SALECALL.DBF", kRecords, [](Table& t, uint32_t i) {
            t.setText("FILE_CODE", code(static_cast<int>(i % kAccounts)));
            // Call dates are scattered the same way, over 2,460 days from 2020-01-01.
            t.setDate("DATE", Date::fromYmd(2020, 1, 1).addDays(static_cast<int>((i * 104729u) % 2460)));
            t.setText("C_LAST", "Contact " + std::to_string(i % 977));
            t.setText("SALES_ID", i % 3 ? "ABC" : "XYZ");
        });
        fill(dir, "TRACES.DBF", 20'000, [](Table& t, uint32_t i) {
            t.setText("FILE_CODE", code(static_cast<int>(i % kAccounts)));
            t.setDate("TRACE_DATE", Date::fromYmd(2026, 1, 1).addDays(static_cast<int>(i % 365)));
            t.setText("STATUS", i % 3 ? "C" : "O");
            t.setText("SALES_ID", i % 2 ? "ABC" : "XYZ");
            t.setText("ACCT_NAME", "Account " + std::to_string(i % kAccounts));
        });
        // Returned only after every table is filled and indexed.
        return dir;
    }();
    return folder;
}

}  // namespace vv::bench
