# Wine for the Windows tests and tools: its own prefix in the build folder,
# quiet, without the Mono and Gecko installers. Source it with the build folder.
export WINEPREFIX=$(realpath -m "${1:?build folder}")/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -d "$WINEPREFIX" ]; then
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
fi
# A crash prints its backtrace and ends the program: Wine's crash dialog
# would wait, unseen, for a click until the test's time runs out.
if [ ! -f "$WINEPREFIX/.vv-no-crash-dialog" ]; then
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 &&
        touch "$WINEPREFIX/.vv-no-crash-dialog"
    wineserver -w || true
fi
# The tests' folders under a short base: Wine's own temporary folder is too
# long for the 50 characters SYSPATH.DBF gives a folder.
export VV_TEST_TMP='C:\vvt'
