#!/usr/bin/env bash
# An office that mixes Linux and Windows desktops on one data folder: Linux
# copies and Windows copies (under Wine, locking through LockFileEx) post
# sales calls and change earlier ones at the same time (the Linux ones from
# before the Windows ones start until after they end). Afterwards each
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
posts=${VV_MIXED_POSTS:-200}
stop=$work/stop

"$linux/src/cli/vekvoro-admin" create-data "$data" >/dev/null
count() { "$linux/src/cli/vekvoro-admin" count "$data" SALECALL.DBF --filter "SALES_ID = 'S$1'"; }
# Two Linux copies log calls all the while two Windows copies log theirs.
for who in 1 2; do
    "$linux/tests/data_tests" --vv-child=salespersonUntilStopped "$data" "$who" "$((100 + who))" "$stop" \
        >"$work/linux-$who.count" &
    linux_pids+=($!)
done
until [ "$(count 1)" -gt 0 ] && [ "$(count 2)" -gt 0 ]; do sleep 0.1; done
for who in 3 4; do
    wine "$windows_build/tests/data_tests.exe" --vv-child=salespersonCopy "$(windows "$data")" "$who" "$posts" \
        "$((100 + who))" &
    windows_pids+=($!)
done
failed=0
for pid in "${windows_pids[@]}"; do wait "$pid" || { echo "FAILED: a Windows copy stopped with an error"; failed=1; }; done
touch "$stop"
for pid in "${linux_pids[@]}"; do wait "$pid" || { echo "FAILED: a Linux copy stopped with an error"; failed=1; }; done

for who in 1 2 3 4; do
    if [ "$who" -le 2 ]; then expected=$(cat "$work/linux-$who.count"); else expected=$posts; fi
    n=$(count "$who")
    [ "$n" = "$expected" ] || { echo "FAILED: copy $who has $n calls of $expected"; failed=1; }
    echo "copy $who ($([ "$who" -le 2 ] && echo Linux || echo Windows)): $n calls"
done
linux_check=$("$linux/src/cli/vekvoro-admin" check "$data" 2>&1 || true)
grep -q "Every index agrees with its table" <<<"$linux_check" || { echo "FAILED: Linux check"; echo "$linux_check" | tail -5; failed=1; }
windows_check=$(wine "$windows_build/src/cli/vekvoro-admin.exe" check "$(windows "$data")" 2>&1 || true)
grep -q "Every index agrees with its table" <<<"$windows_check" || { echo "FAILED: Windows check"; echo "$windows_check" | tail -5; failed=1; }
[ "$failed" -eq 0 ] && echo "Linux and Windows copies at once: every call there, every index agrees"
exit "$failed"
