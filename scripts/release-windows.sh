#!/usr/bin/env bash
# Makes the Windows releases:
# - dist/VekVoro-Setup-<version>.exe, the installer (NSIS): vekvoro.exe and
#   vekvoro-admin.exe built for Windows with MinGW-w64 against Qt built from
#   Debian's source (scripts/windows_qt.sh), with Qt's DLLs and plugins;
# - dist/vekvoro-admin-windows.zip: vekvoro-admin.exe alone as one static
#   program (no reports), and its README.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure_packages.sh
ensure_packages "${VV_BUILD_PACKAGES[@]}" "${VV_WINDOWS_PACKAGES[@]}"
jobs=${VV_JOBS:-2}
mkdir -p dist

build=${VV_WINDOWS_BUILD:-build/windows}
scripts/windows_build.sh "$build" "$jobs" vekvoro-admin
stage=$build/release/vekvoro-admin
rm -rf "$build/release" && mkdir -p "$stage"
cp "$build/src/cli/vekvoro-admin.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage/vekvoro-admin.exe"
sed 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
rm -f dist/vekvoro-admin-windows.zip
(cd "$build/release" && cmake -E tar cf "$OLDPWD/dist/vekvoro-admin-windows.zip" --format=zip vekvoro-admin)
echo "dist/vekvoro-admin-windows.zip"

gui=${VV_WINDOWS_GUI_BUILD:-build/windows-gui}
VV_WINDOWS_GUI=1 scripts/windows_build.sh "$gui" "$jobs" vekvoro vekvoro-admin
stage=$(realpath -m "$gui/release/Vek Voro")
rm -rf "$gui/release" && mkdir -p "$stage"
cmake --install "$gui" --prefix "$stage" --strip >/dev/null
sed -i 's/\r*$/\r/' "$stage/demo-hotel.cmd"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$gui/CMakeCache.txt")

# The installer's file lists, made from the staged tree: what it installs,
# and what its uninstaller deletes (those files and nothing else).
files=$gui/release/files.nsh
unfiles=$gui/release/unfiles.nsh
windows() { tr / '\\' <<<"$1"; }
(cd "$stage" && find . -type d | sort) | while read -r d; do
    d=${d#.}
    echo "SetOutPath \"\$INSTDIR$(windows "$d")\""
    (cd "$stage$d" && find . -maxdepth 1 -type f | sort) | while read -r f; do
        echo "File \"$stage$d/${f#./}\""
    done
done >"$files"
echo 'SetOutPath "$INSTDIR"' >>"$files"
{
    (cd "$stage" && find . -type f | sort) | while read -r f; do echo "Delete \"\$INSTDIR$(windows "${f#.}")\""; done
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r d; do echo "RMDir \"\$INSTDIR$(windows "${d#.}")\""; done
} >"$unfiles"

setup=dist/VekVoro-Setup-$version.exe
rm -f "$setup"
makensis -V2 -DVERSION="$version" -DICON="$(realpath "$gui/packaging/vekvoro.ico")" \
         -DOUTFILE="$(realpath -m "$setup")" -DFILES="$(realpath "$files")" -DUNFILES="$(realpath "$unfiles")" \
         packaging/windows/vekvoro.nsi >&2
echo "$setup"
