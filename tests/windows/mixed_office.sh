#!/usr/bin/env bash
# An office that mixes Linux and Windows desktops on one data folder: Linux
# copies and Windows copies (under Wine, locking through LockFileEx) post
# sales calls and change earlier ones at the same time. Afterwards each
# copy's calls are all there, and both the Linux and the Windows
# vekvoro-admin find every index in agreement with its table.
# The copies are the data tests' salesperson bodies (shared_sales_calls_test.cpp).
# Usage: tests/windows/mixed_office.sh <work folder> <Linux build folder> <Windows build folder>
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(realpath -m "$1")
linux=$(realpath "$2")
windows_build=$(realpath "$3")
rm -rf "$work" && mkdir -p "$work"
source "$here/scripts/wine_env.sh" "$windows_build"
data=$work/data
windows() { echo "Z:$(realpath -m "$1" | tr / '\\')"; }
posts=${VV_MIXED_POSTS:-40}

"$linux/src/cli/vekvoro-admin" create-data "$data" >/dev/null
pids=()
for who in 1 2; do
    "$linux/tests/data_tests" --vv-child=salespersonCopy "$data" "$who" "$posts" "$((100 + who))" &
    pids+=($!)
done
for who in 3 4; do
    wine "$windows_build/tests/data_tests.exe" --vv-child=salespersonCopy "$(windows "$data")" "$who" "$posts" \
        "$((100 + who))" &
    pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || { echo "FAILED: a copy stopped with an error"; failed=1; }; done

for who in 1 2 3 4; do
    n=$("$linux/src/cli/vekvoro-admin" count "$data" SALECALL.DBF --filter "SALES_ID = 'S$who'")
    [ "$n" = "$posts" ] || { echo "FAILED: copy $who has $n calls of $posts"; failed=1; }
done
linux_check=$("$linux/src/cli/vekvoro-admin" check "$data" 2>&1 || true)
grep -q "Every index agrees with its table" <<<"$linux_check" || { echo "FAILED: Linux check"; echo "$linux_check" | tail -5; failed=1; }
windows_check=$(wine "$windows_build/src/cli/vekvoro-admin.exe" check "$(windows "$data")" 2>&1 || true)
grep -q "Every index agrees with its table" <<<"$windows_check" || { echo "FAILED: Windows check"; echo "$windows_check" | tail -5; failed=1; }
[ "$failed" -eq 0 ] && echo "Linux and Windows copies: $((4 * posts)) calls, every index agrees"
exit "$failed"
