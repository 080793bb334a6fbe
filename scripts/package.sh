#!/usr/bin/env bash
# Builds the program in Release and makes its Debian package with CPack;
# prints the package's path. Install it with: apt install ./vekvoro_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure_packages.sh
ensure_packages "${VV_BUILD_PACKAGES[@]}" dpkg-dev
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVV_BUILD_TESTS=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build/package -j "$(nproc)" >/dev/null
(cd build/package && rm -f vekvoro_*.deb && cpack -G DEB >/dev/null)
ls "$PWD"/build/package/vekvoro_*.deb
