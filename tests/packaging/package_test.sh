#!/usr/bin/env bash
# Checks the Debian package: its control fields, the files it installs
# (unpacked into a scratch root with dpkg -x), the user guide, and that the installed
# vekvoro-admin makes and checks a demo folder.
set -uo pipefail
deb=${1:?usage: package_test.sh vekvoro_VERSION_ARCH.deb}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
passed=0
failed=0
check() {  # check "what" command...
    local what=$1
    shift
    if "$@" >/dev/null 2>&1; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $what"
    fi
}

field() { dpkg-deb -f "$deb" "$1"; }
check "the package is named vekvoro" test "$(field Package)" = vekvoro
check "it depends on Qt's widgets" grep -q libqt6widgets6 <<<"$(field Depends)"
check "it depends on Qt's platform plugins" grep -q qt6-qpa-plugins <<<"$(field Depends)"
check "it depends on libzip" grep -q libzip4 <<<"$(field Depends)"
check "it depends on OpenSSL's library" grep -q libssl3 <<<"$(field Depends)"

dpkg -x "$deb" "$root"
check "the program is installed" test -x "$root/usr/bin/vekvoro"
check "vekvoro-admin is installed" test -x "$root/usr/bin/vekvoro-admin"
desktop=$root/usr/share/applications/vekvoro.desktop
check "the menu entry is installed" test -f "$desktop"
check "the menu entry starts the program" grep -qx 'Exec=vekvoro' "$desktop"
check "the menu entry is in the Office category" grep -qx 'Categories=Office;' "$desktop"
if command -v desktop-file-validate >/dev/null; then
    check "the menu entry is valid" desktop-file-validate "$desktop"
fi
check "the icon is installed" test -s "$root/usr/share/icons/hicolor/scalable/apps/vekvoro.svg"
check "the note on the demo folder is installed" grep -q 'create-data ~/VekVoro --demo' \
    "$root/usr/share/doc/vekvoro/README.Debian"

guide=$root/usr/share/vekvoro/guide
check "the user guide is installed where F1 finds it" test -s "$guide/index.html"
check "the user guide has its style sheet" test -s "$guide/guide.css"
check "the user guide has a page for Sales Calls" test -s "$guide/sales-calls.html"
check "every page of the user guide is installed" \
    test "$(ls "$guide"/*.html | wc -l)" -eq "$(ls "$(dirname "$0")"/../../docs/guide/*.html | wc -l)"
# Its pictures come from the latest run of the input suite, when there was one.
if [ -d "$(dirname "$0")/../../build/pictures/1280x1024" ]; then
    check "the user guide shows the windows" test -s "$guide/pictures/sales-calls.png"
fi

demo=$root/home/VekVoro
check "the installed vekvoro-admin makes the demo folder" "$root/usr/bin/vekvoro-admin" create-data "$demo" --demo
check "the demo folder has the sample letters" test -n "$(ls "$demo/Letters" 2>/dev/null)"
check "the demo folder's indexes agree with their tables" "$root/usr/bin/vekvoro-admin" check "$demo"

echo "package test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
