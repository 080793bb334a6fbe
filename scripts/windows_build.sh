#!/usr/bin/env bash
# The Windows build: OpenSSL and libzip built once for MinGW-w64 (see
# windows_deps.sh), then the engine, the data layer, vekvoro-admin and their
# tests cross-compiled into <build folder>, each program one static .exe.
# With VV_WINDOWS_GUI=1 the whole program instead: Qt built once for
# MinGW-w64 (windows_qt.sh), then vekvoro.exe, vekvoro-admin.exe with its
# reports, and the Qt tests, with Qt's DLLs beside them.
# Usage: [VV_WINDOWS_GUI=1] scripts/windows_build.sh <build folder> <jobs> [targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
jobs=$2
shift 2
# The dependencies are built once per machine, outside the clone, keyed by
# the script that builds them and the cross compiler's version: a fresh
# checkout (CI) reuses them.
compiler=$(x86_64-w64-mingw32-g++-posix --version 2>/dev/null | head -1)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vekvoro
key=$( (cat scripts/windows_deps.sh; echo "$compiler") | sha256sum | cut -c1-16)
deps=${VV_WINDOWS_DEPS_CACHE:-$cache/windows-deps-$key}
scripts/windows_deps.sh "$deps" "$jobs"
options=(-DVV_BUILD_GUI=OFF -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake")
if [ "${VV_WINDOWS_GUI:-0}" = 1 ]; then
    key=$( (cat scripts/windows_qt.sh; echo "$compiler") | sha256sum | cut -c1-16)
    qt=${VV_WINDOWS_QT_CACHE:-$cache/windows-qt-$key}
    scripts/windows_qt.sh "$qt" "$jobs"
    options=(-DVV_BUILD_GUI=ON -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64-qt.cmake"
             -DVV_WINDOWS_QT="$qt/prefix")
fi
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVV_WERROR=ON "${options[@]}" \
      -DVV_WINDOWS_DEPS="$deps/prefix" >/dev/null
if [ $# -gt 0 ]; then
    nice -n 10 cmake --build "$dir" -j "$jobs" --target "$@"
else
    nice -n 10 cmake --build "$dir" -j "$jobs"
fi
