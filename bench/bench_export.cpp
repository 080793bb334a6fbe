// The export of 100,000 changed records (calls, traces and tracking in the
// proportions of a busy office) into the outbox and the checked archive.
// Target: one run within 5 s. Measured on the 2-core development machine
// (busy with other builds): 3.3 to 4.6 s per run, 2.8 to 3.4 s of CPU,
// about half of it deflating at level 9; the copies are staged apart and the records marked
// only once the archive is in place, each under its lock and checked
// unchanged. Marking the records in file order took it down from 7.0 s
// earlier: visiting calls newest first re-read the table's read-ahead
// window for nearly every record. The data folder is generated once into
// $VV_BENCH_DIR (or /tmp/vv-bench)/export and reused; "Re-Export All" is
// measured, so every run copies every record whatever the marks say.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/data_folder.h"
#include "data/export_run.h"
#include "db/table.h"

namespace {

using namespace vv;

constexpr int kCalls = 40'000, kTraces = 40'000, kTracking = 20'000;

std::string benchFolder() {
    const char* env = std::getenv("VV_BENCH_DIR");
    return std::string(env ? env : "/tmp/vv-bench") + "/export";
}

// Built by appending: GCC 12 at -O3 warns falsely about "text" + std::string.
std::string numbered(std::string prefix, long long n) {
    prefix += std::to_string(n);
    return prefix;
}

void fill(const std::string& data, const char* table, int count, bool memo) {
    db::OpenOptions exclusive;
    exclusive.exclusive = true;
    auto t = db::Table::open(data, table, exclusive);
    const db::Date today = db::Date::fromYmd(2026, 3, 16);
    for (int i = 0; i < count; ++i) {
        t->append();
        t->setText("LOCCODE", "HVH01");
        if (t->findField("FILE_CODE")) t->setText("FILE_CODE", numbered("F", i % 900));
        t->setText("SALES_ID", i % 3 ? "JDU" : "XXX");
        t->setText("U_CODE1", "IND");
        t->setText("KEY", numbered("", 100000000000000LL + i));
        if (t->findField("ACCT_NAME")) t->setText("ACCT_NAME", numbered("Pacific Northwest Logistics ", i % 500));
        if (t->findField("C_LAST")) t->setText("C_LAST", "Kowalski");
        if (t->findField("ROOMS")) {
            t->setInt("ROOMS", 1 + i % 9);
            t->setNumber("RATE", 129.5);
            t->setNumber("RMREV", 129.5 * (1 + i % 9));
        }
        t->setDate(t->findField("DATE") ? "DATE" : "TRACE_DATE", today.addDays(-(i % 700)));
        t->setDate("MODIFIED", today.addDays(-(i % 30)));
        t->setDate("EXPORTED", today.addDays(-40));
        if (memo && i % 2 == 0) t->setText("MEMO", "Met the travel manager; sent rates for the spring programme.");
        t->post();
    }
}

const std::string& dataFolder() {
    static const std::string folder = [] {
        const std::string data = benchFolder();
        const std::string done = data + "/complete";
        if (!std::filesystem::exists(done)) {
            std::filesystem::remove_all(data);
            data::createDataFolder(data, {});
            fill(data, "SALECALL.DBF", kCalls, true);
            fill(data, "TRACES.DBF", kTraces, true);
            fill(data, "SALES.DBF", kTracking, false);
            std::filesystem::create_directories(done);
        }
        std::filesystem::create_directories(data + "/out");
        return data;
    }();
    return folder;
}

void BM_Export100kRecordsAndArchive(benchmark::State& state) {
    const std::string& data = dataFolder();
    for (auto _ : state) {
        // Each run keeps the archive before it: only the last one stays.
        state.PauseTiming();
        for (const auto& e : std::filesystem::directory_iterator(data + "/out"))
            if (e.path().filename().string().rfind("VEKEXPORT-", 0) == 0) std::filesystem::remove(e.path());
        state.ResumeTiming();
        const auto r = data::runExport({data, data + "/out", data::ExportChoice::All, db::Date::today(), {}});
        if (r.outcome != data::ExportOutcome::Finished) state.SkipWithError(r.problem.c_str());
        benchmark::DoNotOptimize(r.counts.calls);
    }
    state.counters["records"] = kCalls + kTraces + kTracking;
}
BENCHMARK(BM_Export100kRecordsAndArchive)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
