#!/usr/bin/env bash
# Starts the reference server with fresh demo data and the client for the demo patient
# DOE,JOHN Q (100). Sign on with the demo codes the sign-on window names (PROV1234 / PROV1234!!).
# Closing the client stops the server.
#
#   scripts/demo.sh [PATIENT]          e.g. 101 (not enrolled), 102 (complex), 103, 104
#
# Without a display ($DISPLAY and $WAYLAND_DISPLAY unset) the client runs on a virtual X server
# that is shown through VNC on this machine's loopback address only (the VNC server asks no
# password, so it is never offered to the network): set TAVREL_DEMO_VNC_PORT to choose the port
# (default 5900), and reach it from elsewhere through ssh -L.
set -euo pipefail
cd "$(dirname "$0")/.."

patient="${1:-100}"
case "$patient" in
    ''|*[!0-9]*) echo "demo: the patient must be a number, e.g. 100" >&2; exit 2 ;;
esac

# TAVREL_BUILD_DIR names another build folder (default build/).
build="${TAVREL_BUILD_DIR:-build}"
bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target tavrel tavrel-server

work="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-demo.XXXXXX")"
server_pid=""
display_pids=()
cleanup() {
    for pid in "${display_pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
        kill -TERM "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server writes "listening on HOST:PORT" as its first line once it accepts connections.
mkfifo "$work/server.out"
"$build/bin/tavrel-server" --demo --db "$work/demo.db" --listen 127.0.0.1 --port 0 >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
exec 3<"$work/server.out"
if ! IFS= read -r -t 30 first <&3; then
    echo "demo: the server did not start; its log:" >&2
    cat "$work/server.log" >&2
    exit 1
fi
# Keep draining the server's standard output so it never blocks on a full pipe.
cat <&3 >/dev/null &
port="${first##*:}"
case "$first:$port" in
    "listening on "*:[0-9]*) ;;
    *) echo "demo: unexpected first line from the server: $first" >&2; exit 1 ;;
esac
echo "demo: server listening on 127.0.0.1:$port (database $work/demo.db)"
echo "demo: sign on with access code PROV1234 and verify code PROV1234!!"

client=("$build/bin/tavrel" "S=127.0.0.1" "P=$port" "D=$patient")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    vnc_port="${TAVREL_DEMO_VNC_PORT:-5900}"
    echo "demo: no display is available (DISPLAY and WAYLAND_DISPLAY are unset)."
    # Xvfb picks a free display number itself and writes it to the descriptor it is given.
    exec 4<> <(:)
    Xvfb -displayfd 4 -screen 0 1400x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    display_pids+=($!)
    if ! IFS= read -r -t 15 display_number <&4; then
        echo "demo: the virtual X server did not start; its log:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    x11vnc -display ":$display_number" -localhost -rfbport "$vnc_port" -forever -shared -nopw -quiet \
        >"$work/vnc.log" 2>&1 &
    display_pids+=($!)
    echo "demo: the client is shown through VNC: connect a VNC viewer on this machine to 127.0.0.1:$vnc_port"
    echo "demo: (from another machine: ssh -L $vnc_port:127.0.0.1:$vnc_port $(hostname), then view localhost:$vnc_port)"
    DISPLAY=":$display_number" "${client[@]}" || status=$?
else
    "${client[@]}" || status=$?
fi
exit "${status:-0}"
