#!/usr/bin/env bash
# Builds Qt 6 for Windows (MinGW-w64, shared libraries) from Debian's qt6-base
# source package into <Qt folder>/prefix, once: a finished build leaves a
# stamp and later runs reuse it. Only what the program needs: Core, Gui,
# Widgets, PrintSupport, Test, the windows platform plugin and the Windows
# print support plugin. moc, rcc and uic are Debian's own (qt6-base-dev-tools),
# the same 6.4.2 as the Linux build's Qt.
# Usage: scripts/windows_qt.sh <Qt folder> [jobs]
set -euo pipefail
qt=$(realpath -m "$1")
jobs=${2:-2}
prefix=$qt/prefix
host=x86_64-w64-mingw32
[ -f "$prefix/.qt-done" ] && exit 0
mkdir -p "$qt/src"

# Source packages need a deb-src entry for the mirror the machine already uses.
ensure_source_list() {
    apt-get source --print-uris qt6-base/bookworm >/dev/null 2>&1 && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $sudo tee /etc/apt/sources.list.d/vekvoro-src.sources >/dev/null
    $sudo apt-get update -qq
}

log=$qt/qt.log
logged() {
    "$@" >>"$log" 2>&1 || { tail -40 "$log"; return 1; }
}

if [ ! -f "$qt/qtbase/.unpacked" ]; then
    if ! ls "$qt"/src/qt6-base_*.orig.tar.xz >/dev/null 2>&1; then
        ensure_source_list
        (cd "$qt/src" && apt-get source --download-only qt6-base/bookworm >/dev/null 2>&1)
    fi
    rm -rf "$qt/qtbase" "$qt/build" && mkdir -p "$qt/qtbase"
    tar -xaf "$(ls "$qt"/src/qt6-base_*.orig.tar.xz | head -1)" -C "$qt/qtbase" --strip-components=1
    # Debian's security fixes, as in the Linux build's Qt; its other patches
    # concern its own packaging and Linux architectures.
    tar -xaf "$(ls "$qt"/src/qt6-base_*.debian.tar.xz | head -1)" -C "$qt/src"
    for patch in $(grep '^cve-' "$qt/src/debian/patches/series"); do
        patch -d "$qt/qtbase" -p1 -s <"$qt/src/debian/patches/$patch"
    done
    touch "$qt/qtbase/.unpacked"
fi
: >"$log"
echo "Building Qt for Windows (log: $log)"

# The cross compiler as in cmake/mingw-w64-x86_64.cmake, but linking the C++
# runtime as DLLs: Qt's libraries and the program share one runtime.
cat >"$qt/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_CXX_COMPILER $host-g++-posix)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$host)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

# Debian's source lacks src/3rdparty/wintab (excluded from its archive), so
# tablet events are off: the windows plugin guards its tablet code with that
# feature. The plugin does not compile without OpenGL in 6.4.2, so OpenGL
# stays on (loaded at run time). zlib, libpng and the others come from Qt's
# own copies, built in: no extra DLLs to ship.
logged nice -n 10 cmake -S "$qt/qtbase" -B "$qt/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_harfbuzz=OFF
logged nice -n 10 cmake --build "$qt/build" -j "$jobs"
logged cmake --install "$qt/build"
rm -rf "$qt/build" "$qt/qtbase" "$qt/src/debian"
touch "$prefix/.qt-done"
