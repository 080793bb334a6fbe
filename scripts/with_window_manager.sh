#!/usr/bin/env bash
# Runs a command on the current X display (xvfb-run's) with a window manager
# in charge, as on a desktop: windows get activated and keep the focus
# after a box closes. Usage: xvfb-run -a scripts/with_window_manager.sh CMD...
set -uo pipefail
ready=$(mktemp -u)
openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
wm=$!
for _ in $(seq 200); do [ -e "$ready" ] && break; sleep 0.05; done
rm -f "$ready"
"$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $rc
