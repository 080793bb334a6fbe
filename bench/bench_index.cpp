// Compound index hot paths on a SALECALL table of 1,000,000 records with the
// catalogue's layout and its ten tags: rebuilding the tags, an exact seek,
// appending with every tag maintained, and opening in DATEDESC order. The
// table is generated once into $VV_BENCH_DIR (or /tmp/vv-bench) and reused.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "data/catalogue.h"
#include "db/table.h"

namespace {

using namespace vv;
using db::Date;
using db::Table;

// kRecords is checked again when the folder is reused, so changing it forces a rebuild.
constexpr uint32_t kRecords = 1'000'000;
constexpr int kAccounts = 20'000;

std::string benchFolder() {
    const char* env = std::getenv("VV_BENCH_DIR");
    return env ? env : "/tmp/vv-bench";
}

// Both the first build and BM_RebuildTenTagsOf1M use this list, so they make the same tags as the
// catalogue defines for SALECALL.
std::vector<db::IndexTagDefinition> callTags() {
    std::vector<db::IndexTagDefinition> definitions;
    for (const auto& tag : data::tableDef("SALECALL.DBF").tags)
        definitions.push_back({tag.name, tag.expression, tag.descending, {}});
    return definitions;
}

// Record i belongs to account i modulo 20,000, e.g. record 20005 gets "ACCT5".
std::string fileCode(uint32_t i) { return "ACCT" + std::to_string(i % kAccounts); }
// Derived from i alone, so a benchmark can recompute record r's key without reading the table.
// Dates are scattered over 4,000 days from 2015-01-01.
Date callDate(uint32_t i) { return Date::fromYmd(2015, 1, 1).addDays(static_cast<int>((i * 7919u) % 4000)); }

void fillCall(Table& t, uint32_t i) {
    static const char* kSales[] = {"ABC", "XXX", "JDO", "MKT"};
    static const char* kLast[] = {"Smith", "García", "Müller", "Okafor", "Nguyen", "Rossi", "Dubois", "Kowalski"};
    static const char* kTypes[] = {"TEL", "APT", "EML", "SIT", "LTR"};
    t.setText("LOCCODE", "HVH01");
    t.setText("FILE_CODE", fileCode(i));
    t.setDate("DATE", callDate(i));
    t.setText("ACCT_NAME", "Account " + std::to_string(i % kAccounts));
    t.setText("C_LAST", kLast[i % 8] + std::to_string(i % 97));
    t.setText("CALL_TYPE", kTypes[i % 5]);
    t.setText("SALES_ID", kSales[i % 4]);
    // Only every tenth call gets an event number. All other records leave it empty.
    t.setText("EVENT_NO", i % 10 == 0 ? std::to_string(10000 + i % 900) : "");
    t.setText("KEY", "K" + std::to_string(1000000000 + i));
    if (i % 4 == 0) t.setText("MEMO", "Discussed the rates for next season with the travel manager.");
}

// The table with its ten tags, built once.
const std::string& tableFolder() {
    static const std::string folder = [] {
        const std::string dir = benchFolder() + "/salecall-indexed";
        std::filesystem::create_directories(dir);
        try {
            auto t = Table::open(dir, "SALECALL.DBF");
            // A folder is reused only when it has all kRecords records and ten tags. Any other
            // state, or an exception while opening, leads to recreating the table with overwrite.
            if (t->recordCount() == kRecords && t->tags().size() == 10) return dir;
        } catch (const std::exception&) {
        }
        db::CreateOptions co;
        co.overwrite = true;
        Table::create(dir, "SALECALL.DBF", data::tableDef("SALECALL.DBF").fields, co);
        auto t = Table::open(dir, "SALECALL.DBF", {.exclusive = true});
        for (uint32_t i = 0; i < kRecords; ++i) {
            t->append();
            fillCall(*t, i);
            t->post();
        }
        // The tags are built in one pass after all appends, not maintained per record.
        t->rebuildIndex(callTags());
        return dir;
    }();
    return folder;
}

void BM_RebuildTenTagsOf1M(benchmark::State& state) {
    // Called before the timed loop, so building the table is never measured.
    const std::string dir = tableFolder();
    auto t = Table::open(dir, "SALECALL.DBF", {.exclusive = true});
    const auto definitions = callTags();
    for (auto _ : state) t->rebuildIndex(definitions);
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_RebuildTenTagsOf1M)->Unit(benchmark::kMillisecond)->Iterations(2);

void exactSeek(benchmark::State& state, bool exclusive) {
    auto t = Table::open(tableFolder(), "SALECALL.DBF", {.exclusive = exclusive});
    // Seeks look up the FILE_CODE tag with two key parts, the file code and the date as dtos text.
    // Each pair is made from an existing record number, so each seek should succeed.
    t->setIndexName("FILE_CODE");
    std::mt19937 rng(7);
    // The program seeks over and over in the same tags: measure with the
    // tag's pages in memory, as after a few minutes of use.
    for (int i = 0; i < 300'000; ++i) {
        const uint32_t r = rng() % kRecords;
        t->seek(std::vector<std::string>{fileCode(r), callDate(r).dtos()});
    }
    int64_t found = 0;
    for (auto _ : state) {
        const uint32_t i = rng() % kRecords;
        found += t->seek(std::vector<std::string>{fileCode(i), callDate(i).dtos()});
    }
    // Each seek is counted as 1 when it succeeds, so any miss leaves found below the iteration
    // count.
    if (found != static_cast<int64_t>(state.iterations())) state.SkipWithError("a seek missed");
}
void BM_ExactSeekShared(benchmark::State& state) { exactSeek(state, false); }
void BM_ExactSeekExclusive(benchmark::State& state) { exactSeek(state, true); }
BENCHMARK(BM_ExactSeekShared)->Unit(benchmark::kMicrosecond)->Iterations(100'000);
BENCHMARK(BM_ExactSeekExclusive)->Unit(benchmark::kMicrosecond)->Iterations(100'000);

// Appends to a copy, so the shared table stays at a million records.
void appendWithTags(benchmark::State& state, bool exclusive) {
    constexpr uint32_t kAppends = 100'000;
    // The copy is deleted and remade on each iteration, so every run appends to exactly a million
    // records.
    const std::string copy = benchFolder() + "/salecall-append";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(copy);
        // Copies the whole folder, table and index together.
        std::filesystem::copy(tableFolder(), copy);
#ifndef _WIN32
        ::sync();  // the copy's write-back must not run inside the measurement
#endif
        auto t = Table::open(copy, "SALECALL.DBF", {.exclusive = exclusive});
        state.ResumeTiming();
        for (uint32_t i = 0; i < kAppends; ++i) {
            t->append();
            // Numbers continue after kRecords, so the new keys follow the existing pattern of
            // fileCode and callDate.
            fillCall(*t, kRecords + i);
            t->post();
        }
        // Closed inside the timed part, so writing out what is still pending is measured too.
        t->close();
    }
    // kIsRate divides the total appends by the elapsed time, giving records per second.
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(kAppends) * state.iterations(), benchmark::Counter::kIsRate);
}
void BM_AppendTenTagsExclusive(benchmark::State& state) { appendWithTags(state, true); }
void BM_AppendTenTagsShared(benchmark::State& state) { appendWithTags(state, false); }
// Real time is reported because much of the work is file writing, which CPU time would miss.
BENCHMARK(BM_AppendTenTagsExclusive)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_AppendTenTagsShared)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_OpenDateDescFirst50(benchmark::State& state) {
    const std::string dir = tableFolder();
    for (auto _ : state) {
        // The table is opened inside the loop, so the cost of opening and placing the DATEDESC
        // order is measured every time.
        auto t = Table::open(dir, "SALECALL.DBF");
        t->setIndexName("DATEDESC");
        int n = 0;
        // Stops after 50 records or at the end of the table. Reaching the end first counts as an
        // error.
        for (; n < 50 && !t->eof(); t->next()) {
            benchmark::DoNotOptimize(t->getText("ACCT_NAME"));
            ++n;
        }
        if (n != 50) state.SkipWithError("fewer than 50 records");
    }
}
BENCHMARK(BM_OpenDateDescFirst50)->Unit(benchmark::kMillisecond);

}  // namespace
