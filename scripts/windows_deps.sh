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

fetch() {  # package, tarball glob
    local tarball
    tarball=$(ls "$deps"/src/$2 2>/dev/null | head -1 || true)
    if [ -z "$tarball" ]; then
        ensure_source_list
        (cd "$deps/src" && apt-get source --download-only "$1/bookworm" >/dev/null 2>&1)
        tarball=$(ls "$deps"/src/$2 | head -1)
    fi
    echo "$tarball"
}

if [ ! -f "$prefix/.openssl-done" ]; then
    tarball=$(fetch openssl 'openssl_*.orig.tar.gz')
    rm -rf "$deps/openssl" && mkdir -p "$deps/openssl"
    tar -xzf "$tarball" -C "$deps/openssl" --strip-components=1
    echo "Building OpenSSL for Windows"
    (cd "$deps/openssl" &&
        ./Configure mingw64 --cross-compile-prefix=$host- --prefix="$prefix" --libdir=lib \
            no-shared no-tests no-module no-engine no-dso >/dev/null &&
        make -s -j "$jobs" build_libs >/dev/null &&
        make -s install_dev >/dev/null)
    rm -rf "$deps/openssl"
    touch "$prefix/.openssl-done"
fi

if [ ! -f "$prefix/.libzip-done" ]; then
    tarball=$(fetch libzip 'libzip_*.orig.tar.xz')
    rm -rf "$deps/libzip" && mkdir -p "$deps/libzip"
    tar -xJf "$tarball" -C "$deps/libzip" --strip-components=1
    echo "Building libzip for Windows"
    cmake -S "$deps/libzip" -B "$deps/libzip/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
          -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
          -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
          -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
          -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >/dev/null
    cmake --build "$deps/libzip/build" -j "$jobs" >/dev/null
    cmake --install "$deps/libzip/build" >/dev/null
    rm -rf "$deps/libzip"
    touch "$prefix/.libzip-done"
fi

if [ "${VV_WINDOWS_BENCH:-0}" = 1 ] && [ ! -f "$prefix/.benchmark-done" ]; then
    tarball=$(fetch benchmark 'benchmark_*.orig.tar.gz')
    rm -rf "$deps/benchmark" && mkdir -p "$deps/benchmark"
    tar -xzf "$tarball" -C "$deps/benchmark" --strip-components=1
    echo "Building Google Benchmark for Windows"
    cmake -S "$deps/benchmark" -B "$deps/benchmark/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
          -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
          -DBENCHMARK_ENABLE_INSTALL=ON -DBUILD_SHARED_LIBS=OFF >/dev/null
    cmake --build "$deps/benchmark/build" -j "$jobs" >/dev/null
    cmake --install "$deps/benchmark/build" >/dev/null
    rm -rf "$deps/benchmark"
    touch "$prefix/.benchmark-done"
fi
