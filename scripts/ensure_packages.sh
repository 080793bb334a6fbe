#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Sourced by run.sh and test.sh; pass the package list as arguments.
ensure_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

VV_BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config clang-format libssl-dev zlib1g-dev libzip-dev
                   libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev libgl-dev
                   python3 python3-dbf python3-dbfread python3-icalendar poppler-utils unzip dpkg-dev
                   desktop-file-utils fonts-liberation2 xvfb xauth openbox)
VV_FUZZ_PACKAGES=(clang libclang-rt-dev)
# The Windows build and its tests under Wine (VV_WINDOWS=1 ./test.sh,
# scripts/release-windows.sh). OpenSSL and libzip are built from Debian's
# source packages (scripts/windows_deps.sh); googletest from libgtest-dev's;
# Qt from qt6-base's, with Debian's host tools (scripts/windows_qt.sh). The
# installer is made by NSIS; its icon drawn by rsvg-convert, packed by icotool.
VV_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                     mingw-w64-x86-64-dev libz-mingw-w64-dev wine wine64 dpkg-dev xz-utils
                     qt6-base-dev-tools nsis icoutils librsvg2-bin)
