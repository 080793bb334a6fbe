#!/usr/bin/env bash
# vekvoro-admin.exe under Wine on a demo folder, with Windows paths: a new
# folder, its check and rebuild, an export, the import of that export into
# another folder, and a folder deeper than the old 260-character limit.
# Usage: tests/windows/admin_smoke.sh <Windows build folder>
set -euo pipefail
build=$(realpath "$1")
admin="$build/src/cli/vekvoro-admin.exe"
work=$build/admin-smoke
rm -rf "$work" && mkdir -p "$work/out"
windows() { echo "Z:$(realpath -m "$1" | tr / '\\')"; }
run() { wine "$admin" "$@" 2>&1; }
passed=0 failed=0
expect() {  # description, pattern, output
    if grep -q -- "$2" <<<"$3"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; echo "$3" | tail -5; fi
}

data=$(windows "$work/data")
expect "create-data --demo" "Indexing" "$(run create-data "$data" --demo)"
expect "check" "Every index agrees with its table" "$(run check "$data")"
expect "reindex" "All Finished" "$(run reindex "$data\\")"
expect "export" "VEKEXPORT.ZIP" "$(run export "$data" --to "$(windows "$work/out")" --all)"
other=$(windows "$work/other")
run create-data "$other" >/dev/null
expect "import" "Restored" "$(run import "$other" "$(windows "$work/out")\\VEKEXPORT.ZIP")"
expect "imported records" "^[1-9][0-9]*" "$(run count "$other" EXPCALLS.DBF)"
expect "check after import" "Every index agrees with its table" "$(run check "$other")"
expect "report says what it lacks" "reports are not available" "$(run report calls "$data" --pdf "$(windows "$work/calls.pdf")" || true)"

deep=$work/$(printf 'a-folder-name-long-enough-to-pass-the-old-limit-%02d/' 1 2 3 4 5 6)data
mkdir -p "$(dirname "$deep")"
expect "create-data deep" "Indexing" "$(run create-data "$(windows "$deep")")"
expect "check deep" "Every index agrees with its table" "$(run check "\\\\?\\$(windows "$deep")")"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
