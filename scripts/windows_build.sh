#!/usr/bin/env bash
# The Windows build: OpenSSL and libzip built once for MinGW-w64 (see
# windows_deps.sh), then the engine, the data layer, vekvoro-admin and their
# tests cross-compiled into <build folder>. Also sets up Wine to run them.
# Usage: scripts/windows_build.sh <build folder> <jobs> [targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
jobs=$2
shift 2
# The dependencies are built once per machine, outside the clone, keyed by
# the script that builds them and the cross compiler's version: a fresh
# checkout (CI) reuses them.
key=$( (cat scripts/windows_deps.sh; x86_64-w64-mingw32-g++-posix --version 2>/dev/null | head -1) | sha256sum | cut -c1-16)
deps=${VV_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vekvoro/windows-deps-$key}
scripts/windows_deps.sh "$deps" "$jobs"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVV_WERROR=ON -DVV_BUILD_GUI=OFF \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DVV_WINDOWS_DEPS="$deps/prefix" >/dev/null
if [ $# -gt 0 ]; then
    cmake --build "$dir" -j "$jobs" --target "$@"
else
    cmake --build "$dir" -j "$jobs"
fi
