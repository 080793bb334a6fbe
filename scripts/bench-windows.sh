#!/usr/bin/env bash
# The engine's benchmarks on Linux and under Wine on the same machine, on the
# same tables (Wine reaches them through drive Z:): scan, filtered count,
# append with ten tags, exact seek. Extra arguments go to both runs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure_packages.sh
ensure_packages "${VV_BUILD_PACKAGES[@]}" "${VV_WINDOWS_PACKAGES[@]}"
jobs=${VV_JOBS:-2}
linux=${VV_LINUX_BENCH_BUILD:-build/bench}
windows=${VV_WINDOWS_BUILD:-build/windows}
filter=${VV_BENCH_FILTER:-FullScanThreeFields|FilteredCount|AppendTenTagsShared|ExactSeekShared}
data=${VV_BENCH_DIR:-/tmp/vv-bench}

cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVV_BUILD_TESTS=OFF -DVV_BUILD_BENCH=ON \
      -DVV_BUILD_GUI=OFF >/dev/null
cmake --build "$linux" -j "$jobs" --target vv_bench
VV_WINDOWS_BENCH=1 scripts/windows_deps.sh "$windows/deps" "$jobs"
cmake -S . -B "$windows" -DVV_BUILD_BENCH=ON -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
      -DVV_WINDOWS_DEPS="$PWD/$windows/deps/prefix" -DCMAKE_BUILD_TYPE=Release -DVV_BUILD_GUI=OFF -G Ninja >/dev/null
cmake --build "$windows" -j "$jobs" --target vv_bench

mkdir -p "$data"
echo "== Linux"
VV_BENCH_DIR=$data "$linux/bench/vv_bench" --benchmark_filter="$filter" --benchmark_counters_tabular=true "$@"
echo "== Windows (Wine)"
source scripts/wine_env.sh "$windows"
VV_BENCH_DIR="Z:$(realpath "$data")" wine "$windows/bench/vv_bench.exe" --benchmark_filter="$filter" \
    --benchmark_counters_tabular=true "$@"
