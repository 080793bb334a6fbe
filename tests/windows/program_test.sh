#!/usr/bin/env bash
# The Windows installer under Wine, as an IT department would use it: a
# silent install into a fresh Wine prefix, the Start menu's demo hotel, the
# installed vekvoro.exe drawing its main window on that folder, the
# installed vekvoro-admin.exe checking it and printing a report, and a
# silent uninstall that leaves the data and the settings. Needs an X server
# (xvfb-run with scripts/with_window_manager.sh).
# Usage: tests/windows/program_test.sh <work folder> <VekVoro-Setup-*.exe>
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(realpath -m "$1")
setup=$(realpath "$2")
rm -rf "$work" && mkdir -p "$work"
source "$here/scripts/wine_env.sh" "$work"
c=$WINEPREFIX/drive_c
user_home=$c/users/$(whoami)
installed="$c/Program Files/Vek Voro"
menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vek Voro"
passed=0 failed=0
check() {  # description, command...
    local description=$1
    shift
    if "$@" >"$work/last.log" 2>&1; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $description"
        tail -5 "$work/last.log"
    fi
}
contains() { grep -q -- "$1" <<<"$2"; }
admin() { wine "$installed/vekvoro-admin.exe" "$@" 2>&1; }

wine "$setup" /S
wineserver -w
for file in vekvoro.exe vekvoro-admin.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6PrintSupport.dll \
            libstdc++-6.dll platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll \
            imageformats/qico.dll demo-hotel.cmd guide/index.html guide/guide.css Uninstall.exe; do
    check "installed $file" test -s "$installed/$file"
done
for entry in "Vek Voro" "Vek Voro Demo Hotel" "Vek Voro User Guide" "Uninstall Vek Voro"; do
    check "Start menu entry $entry" test -s "$menu/$entry.lnk"
done
check "uninstall entry" wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VekVoro' /v UninstallString

# The Start menu's demo hotel: makes the folder, points the program at it and
# starts it (here taking its picture and leaving).
wine cmd /c "C:\\Program Files\\Vek Voro\\demo-hotel.cmd" --screenshot 'C:\demo-start.png' >"$work/demo.log" 2>&1 || true
wineserver -w
# Now and then, just after the install, Wine's launcher fails to start cmd at
# all ("ShellExecuteEx failed") and the entry's script never runs: once more.
if grep -q "ShellExecuteEx failed" "$work/demo.log" && ! grep -q "Making the demo hotel" "$work/demo.log"; then
    echo "Wine did not start the demo entry; starting it again:"
    cat "$work/demo.log"
    wine cmd /c "C:\\Program Files\\Vek Voro\\demo-hotel.cmd" --screenshot 'C:\demo-start.png' >"$work/demo.log" 2>&1 || true
    wineserver -w
fi
check "demo hotel made" test -s "$user_home/VekVoro/ACCOUNT.DBF"
check "the user's SYSPATH.DBF" test -s "$user_home/AppData/Local/vekvoro/SYSPATH.DBF"
check "picture from the demo entry" test -s "$c/demo-start.png"

# Started again as from its Start menu entry: straight onto the demo folder.
check "vekvoro.exe --screenshot" wine "$installed/vekvoro.exe" --screenshot 'C:\main-window.png'
cp "$c/main-window.png" "$work/" 2>/dev/null || true
check "main window drawn" python3 "$here/tests/windows/picture_check.py" "$work/main-window.png" 800 500 50

data='C:\users\'"$(whoami)"'\VekVoro'
check "admin check" contains "Every index agrees with its table" "$(admin check "$data")"
admin report calls "$data" --pdf 'C:\calls.pdf' >"$work/report.log" || true
check "calls report as PDF" grep -q '^%PDF' "$c/calls.pdf"

wine "$installed/Uninstall.exe" /S
wineserver -w
check "program removed" test ! -e "$installed/vekvoro.exe"
check "Qt removed" test ! -e "$installed/platforms"
check "user guide removed" test ! -e "$installed/guide"
check "Start menu entries removed" test ! -e "$menu"
check "demo folder kept" test -s "$user_home/VekVoro/ACCOUNT.DBF"
check "settings kept" test -s "$user_home/AppData/Local/vekvoro/SYSPATH.DBF"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
