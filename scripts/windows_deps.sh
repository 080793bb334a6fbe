#!/usr/bin/env bash
# Builds OpenSSL and libzip for Windows (MinGW-w64, static) from Debian's
# source packages into <deps folder>/prefix, once: a finished build leaves a
# stamp and later runs reuse it. zlib comes built from libz-mingw-w64-dev.
# With VV_WINDOWS_BENCH=1, Google Benchmark too (for scripts/bench-windows.sh).
# Usage: scripts/windows_deps.sh <deps folder> [jobs]
set -euo pipefail
deps=$(realpath -m "$1")
jobs=${2:-2}
here=$(cd "$(dirname "$0")/.." && pwd)
prefix=$deps/prefix
host=x86_64-w64-mingw32
mkdir -p "$deps/src" "$prefix"

# Source packages need a deb-src entry for the mirror the machine already uses.
ensure_source_list() {
    apt-get source --print-uris openssl/bookworm >/dev/null 2>&1 && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $sudo tee /etc/apt/sources.list.d/vekvoro-src.sources >/dev/null
    $sudo apt-get update -qq
}

# Unpacks the upstream sources of a Debian source package into $deps/<package>.
unpack() {  # package
    local tarball
    tarball=$(ls "$deps"/src/"$1"_*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -1 || true)
    if [ -z "$tarball" ]; then
        ensure_source_list
        (cd "$deps/src" && apt-get source --download-only "$1/bookworm" >/dev/null 2>&1)
        tarball=$(ls "$deps"/src/"$1"_*.orig.tar.* | grep -v '\.asc$' | head -1)
    fi
    rm -rf "${deps:?}/$1" && mkdir -p "$deps/$1"
    tar -xaf "$tarball" -C "$deps/$1" --strip-components=1
    : >"$deps/$1.log"
    echo "Building $1 for Windows (log: $deps/$1.log)"
}

# Runs a build step with its output in the package's log, shown when it fails.
logged() {  # package, command...
    local package=$1
    shift
    "$@" >>"$deps/$package.log" 2>&1 || { tail -40 "$deps/$package.log"; return 1; }
}

# A CMake project of $deps/<package>, built and installed into the prefix.
cmake_install() {  # package, options...
    local package=$1
    shift
    logged "$package" cmake -S "$deps/$package" -B "$deps/$package/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
          -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
    logged "$package" cmake --build "$deps/$package/build" -j "$jobs"
    logged "$package" cmake --install "$deps/$package/build"
}

if [ ! -f "$prefix/.openssl-done" ]; then
    unpack openssl
    (cd "$deps/openssl" &&
        logged openssl ./Configure mingw64 --cross-compile-prefix=$host- --prefix="$prefix" --libdir=lib \
            no-shared no-tests no-module no-engine no-dso &&
        logged openssl make -s -j "$jobs" build_libs &&
        logged openssl make -s install_dev)
    rm -rf "$deps/openssl"
    touch "$prefix/.openssl-done"
fi

if [ ! -f "$prefix/.libzip-done" ]; then
    unpack libzip
    cmake_install libzip -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
        -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
        -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
    rm -rf "$deps/libzip"
    touch "$prefix/.libzip-done"
fi

if [ "${VV_WINDOWS_BENCH:-0}" = 1 ] && [ ! -f "$prefix/.benchmark-done" ]; then
    unpack benchmark
    cmake_install benchmark -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
        -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON
    rm -rf "$deps/benchmark"
    touch "$prefix/.benchmark-done"
fi
