#!/usr/bin/env bash
# Builds everything with warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, then runs each fuzzer briefly.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure_packages.sh
ensure_packages "${VV_BUILD_PACKAGES[@]}" "${VV_FUZZ_PACKAGES[@]}"

jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVV_WERROR=ON -DVV_SANITIZE=ON >/dev/null
cmake --build build/test -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

fuzz_seconds=${VV_FUZZ_SECONDS:-20}
if [ "$fuzz_seconds" -gt 0 ]; then
    cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
          -DVV_BUILD_FUZZ=ON -DVV_BUILD_TESTS=OFF -DVV_BUILD_GUI=OFF >/dev/null
    cmake --build build/fuzz -j "$jobs" --target fuzzers
    for fuzzer in build/fuzz/fuzz/fuzz_*; do
        [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
        name=$(basename "$fuzzer")
        corpus=build/fuzz/corpus/$name
        mkdir -p "$corpus"
        seeds=fuzz/seeds/${name#fuzz_}
        dict=fuzz/${name#fuzz_}.dict
        echo "Fuzzing $name for ${fuzz_seconds}s"
        "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
                  $( [ -f "$dict" ] && echo "-dict=$dict" ) \
                  "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) 2>build/fuzz/$name.log \
            || { tail -50 build/fuzz/$name.log; echo "$name found a problem"; exit 1; }
    done
fi

# The windows driven through keyboard and mouse need a real X server with a
# window manager, on a 1280x1024 screen.
ensure_packages xvfb xauth openbox
rm -rf build/pictures
VV_SCREENSHOT_DIR="$PWD/build/pictures/1280x1024" xvfb-run -a -s "-screen 0 1280x1024x24" \
    scripts/with_window_manager.sh ctest --test-dir build/test --output-on-failure -L input
# The same windows on a 1024x768 screen and at 200 % (a 2560x2048 screen):
# they fit and nothing is cut; their pictures are kept beside the others.
for screen in "1024x768 1" "2560x2048 2"; do
    set -- $screen
    VV_SCREENSHOT_DIR="$PWD/build/pictures/$1-x$2" QT_SCALE_FACTOR=$2 QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 ${1}x24" scripts/with_window_manager.sh \
        build/test/tests/input_tests --gtest_filter='WindowSizes.*:FolderMessages.*' --gtest_brief=1
done
# The user guide shows the pictures just taken (cmake/VvGuide.cmake).
cmake --build build/test --target guide

# The Debian package, with the guide and its new pictures: built in
# Release, unpacked and checked.
deb=$(scripts/package.sh)
tests/packaging/package_test.sh "$deb"

# With VV_WINDOWS=1: the Windows build (MinGW-w64), the engine's and data
# layer's tests and vekvoro-admin.exe on a demo folder, all under Wine; then
# the whole program: its installer installed, used and removed under Wine,
# its windows driven through keyboard and mouse, and Linux and Windows
# copies working on one data folder at once.
if [ "${VV_WINDOWS:-0}" = 1 ]; then
    ensure_packages "${VV_WINDOWS_PACKAGES[@]}"
    scripts/windows_build.sh build/windows "$jobs" db_tests data_tests paths_tests vekvoro-admin
    (
        source scripts/wine_env.sh build/windows
        # Under Wine each stop of the fault tests costs seconds: every fourth
        # change there (Linux stops at every one).
        VV_FAULT_STRIDE=4 ctest --test-dir build/windows --output-on-failure
        tests/windows/admin_smoke.sh build/windows
    )
    setup=$(scripts/release-windows.sh | tail -1)
    ls -l "$setup"
    VV_WINDOWS_GUI=1 scripts/windows_build.sh build/windows-gui "$jobs" input_tests
    xvfb-run -a -s "-screen 0 1280x1024x24" scripts/with_window_manager.sh \
        tests/windows/program_test.sh build/windows-gui/install-test "$setup"
    xvfb-run -a -s "-screen 0 1280x1024x24" scripts/with_window_manager.sh \
        bash -c 'source scripts/wine_env.sh build/windows-gui &&
                 VV_SCREENSHOT_DIR=$PWD/build/windows-gui/screenshots \
                 ctest --test-dir build/windows-gui --output-on-failure -L input'
    tests/windows/mixed_office.sh build/windows/mixed-office build/test build/windows
fi

# Every other test; its summary is the last word.
ctest --test-dir build/test --output-on-failure -j "$jobs" -LE input
