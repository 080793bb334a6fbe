// Today on the largest demo hotel (1,000,000 calls, 1,000,000 tracking
// records, 20,000 traces): the window's first paint (the day's work and
// the call pace, read before it shows), the room pace read behind it, and
// the weekly chart drawn from it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QPainter>
#include <QThreadPool>

#include "bench_hotel.h"
#include "data/login_name.h"
#include "shared/program_preferences.h"
#include "shared/settings.h"
#include "today/today_figures.h"
#include "today/today_window.h"
#include "tracking/production_chart.h"

namespace {

using namespace vv;
using bench::hotel;
using bench::kAsOf;

shared::WindowServices fixedDay() {
    shared::WindowServices services = shared::WindowServices::standard();
    services.today = [] { return kAsOf; };
    return services;
}

// From nothing to the window drawn on screen, for everyone's traces (the
// longest list) and for one salesperson's, remembered from the last time.
// The room pace read behind it is let finish outside the timing.
void BM_TodayFirstPaint(benchmark::State& state) {
    const std::string dir = hotel();
    const std::string programFolder = dir + "/program/";
    std::filesystem::create_directories(programFolder);
    shared::settings().ProgramFolder = programFolder;
    shared::storeTodaySalesperson(programFolder, data::loginName(), state.range(0) == 0 ? "" : "ABC");
    QMdiArea area;
    area.resize(1280, 900);
    std::size_t rows = 0;
    for (auto _ : state) {
        auto* window = new today::TodayWindow(area, dir, fixedDay());
        benchmark::DoNotOptimize(window->grab());
        rows = window->due().size();
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        delete window;
        state.ResumeTiming();
    }
    state.counters["traces due"] = static_cast<double>(rows);
}
BENCHMARK(BM_TodayFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TodayRoomPace(benchmark::State& state) {
    const std::string dir = hotel();
    std::size_t behind = 0;
    for (auto _ : state) behind = today::roomPace(dir, kAsOf, "ABC").furthestBehind.size();
    state.counters["behind"] = static_cast<double>(behind);
}
BENCHMARK(BM_TodayRoomPace)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProductionChartDrawn(benchmark::State& state) {
    const today::RoomPace pace = today::roomPace(hotel(), kAsOf, "");
    const tracking::ProductionChart chart =
        tracking::productionChart(pace.accounts, pace.hotel, QStringLiteral("Whole hotel"));
    QImage image(1600, 700, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        tracking::drawProductionChart(painter, QRectF(0, 0, 1600, 700), chart);
    }
}
BENCHMARK(BM_ProductionChartDrawn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
