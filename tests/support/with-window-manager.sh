#!/bin/sh
# with-window-manager.sh OPENBOX PROGRAM [ARGS...]
# Runs PROGRAM on the current X display under openbox, as on a clinic's desktop: the window
# manager decorates, places and focuses the windows. PROGRAM starts once openbox has taken the
# display (its start-up command marks that); openbox ends with it.
set -eu
openbox=$1
shift
ready=$(mktemp -u)
"$openbox" --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
wm=$!
tries=0
while [ ! -e "$ready" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$wm" 2>/dev/null; then
        echo "openbox did not start" >&2
        kill "$wm" 2>/dev/null || true
        exit 1
    fi
    sleep 0.05
done
rm -f "$ready"
status=0
"$@" || status=$?
kill "$wm" 2>/dev/null || true
wait "$wm" 2>/dev/null || true
exit "$status"
