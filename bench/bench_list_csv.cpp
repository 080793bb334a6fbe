// Saving the sales calls list as CSV: the 1,000,000-call table of
// bench_index.cpp in DATEDESC order with the grid's columns.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "data/list_csv.h"
#include "db/table.h"

namespace {

using namespace vv;

// The table is not built here: it must already exist in salecall-indexed, where bench_index.cpp's
// tableFolder makes it.
void BM_SaveCallListCsv1M(benchmark::State& state) {
    const char* env = std::getenv("VV_BENCH_DIR");
    const std::string dir = std::string(env ? env : "/tmp/vv-bench") + "/salecall-indexed";
    std::unique_ptr<db::Table> t;
    try {
        t = db::Table::open(dir, "SALECALL.DBF");
    } catch (const std::exception& e) {
        state.SkipWithError("run BM_RebuildTenTagsOf1M first: it makes the table");
        return;
    }
    t->setIndexName("DATEDESC");
    std::vector<data::ListColumn> columns;
    for (const char* f : {"DATE", "FILE_CODE", "ACCT_NAME", "C_LAST", "C_FIRST", "CALL_TYPE", "SALES_ID", "EVENT_NO",
                          "TRACE", "TRACE_CODE"})
        columns.push_back({f, t->fieldIndex(f)});
    const std::string out = dir + "/calls.csv";
    uint32_t written = 0;
    for (auto _ : state)
        data::saveListCsv(*t, columns, out, [&](uint32_t n) {
            written = n;
            return true;
        });
    state.counters["records"] = written;
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(out)) / 1e6;
    // The file is removed only after its size has been read for the MB counter.
    std::filesystem::remove(out);
}
BENCHMARK(BM_SaveCallListCsv1M)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
