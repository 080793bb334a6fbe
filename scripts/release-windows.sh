#!/usr/bin/env bash
# Makes dist/vekvoro-admin-windows.zip: vekvoro-admin.exe, built for Windows
# with MinGW-w64 as one static program, and its README.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure_packages.sh
ensure_packages "${VV_BUILD_PACKAGES[@]}" "${VV_WINDOWS_PACKAGES[@]}"
build=${VV_WINDOWS_BUILD:-build/windows}
scripts/windows_build.sh "$build" "${VV_JOBS:-2}" vekvoro-admin
stage=$build/release/vekvoro-admin
rm -rf "$build/release" && mkdir -p "$stage" dist
cp "$build/src/cli/vekvoro-admin.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage/vekvoro-admin.exe"
sed 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
rm -f dist/vekvoro-admin-windows.zip
(cd "$build/release" && cmake -E tar cf "$OLDPWD/dist/vekvoro-admin-windows.zip" --format=zip vekvoro-admin)
echo "dist/vekvoro-admin-windows.zip"
