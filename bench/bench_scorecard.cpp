// The account production scorecard over a hotel of 2,000 accounts with
// 1,000,000 tracking records and 1,000,000 calls: everything the window
// shows when it opens. The folder is generated once into $VV_BENCH_DIR (or
// /tmp/vv-bench) and reused.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_hotel.h"
#include "tracking/account_scorecard.h"

namespace {

using namespace vv;
using bench::hotel;
using bench::kAsOf;

void BM_OpenScorecard(benchmark::State& state) {
    const std::string dir = hotel();
    tracking::ScorecardSettings settings;
    settings.asOf = kAsOf;
    std::size_t rows = 0;
    for (auto _ : state) rows = tracking::buildScorecard(dir, settings).rows.size();
    state.counters["accounts"] = static_cast<double>(rows);
}
BENCHMARK(BM_OpenScorecard)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
