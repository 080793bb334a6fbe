# Wine for the Windows tests and tools: its own prefix in the build folder,
# quiet, without the Mono and Gecko installers. Source it with the build folder.
export WINEPREFIX=$(realpath -m "${1:?build folder}")/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -d "$WINEPREFIX" ]; then
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
fi
# The tests' folders under a short base: Wine's own temporary folder is too
# long for the 50 characters SYSPATH.DBF gives a folder.
export VV_TEST_TMP='C:\vvt'
