#!/usr/bin/env bash
# Starts the reference server with fresh demo data and the client for the demo patient
# DOE,JOHN Q (100). Sign on with the demo codes the sign-on window names (PROV1234 / PROV1234!!).
# Closing the client stops the server.
#
#   scripts/demo.sh [--token] [PATIENT]   e.g. 101 (not enrolled), 102 (complex), 103, 104
#
# --token also starts the test token service on loopback and points the client at it (through
# machine settings in the demo's own folder): the demo user PROVIDER,PAULA, whose identity the
# demo binds, is signed on by token without the sign-on window. Stop the token service
# (kill the PID the demo prints) to see the sign-on window appear after the configured wait.
#
# Without a display ($DISPLAY and $WAYLAND_DISPLAY unset) the client runs on a virtual X server
# that is shown through VNC on this machine's loopback address only (the VNC server asks no
# password, so it is never offered to the network): set TAVREL_DEMO_VNC_PORT to choose the port
# (default 5900), and reach it from elsewhere through ssh -L.
set -euo pipefail
cd "$(dirname "$0")/.."

token=""
if [ "${1:-}" = "--token" ]; then
    token=1
    shift
fi
patient="${1:-100}"
case "$patient" in
    ''|*[!0-9]*) echo "demo: the patient must be a number, e.g. 100" >&2; exit 2 ;;
esac

# TAVREL_BUILD_DIR names another build folder (default build/).
build="${TAVREL_BUILD_DIR:-build}"
bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(tavrel tavrel-server)
[ -n "$token" ] && targets+=(tavrel-test-token-service)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

work="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-demo.XXXXXX")"
server_pid=""
token_pid=""
display_pids=()
cleanup() {
    for pid in "${display_pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    if [ -n "$token_pid" ]; then
        kill -TERM "$token_pid" 2>/dev/null || true
    fi
    if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
        kill -TERM "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

server_args=(--demo --db "$work/demo.db" --listen 127.0.0.1 --port 0)
if [ -n "$token" ]; then
    # The token service's certificates are made at build time for the tests and the demo.
    certs="$build/tests/test-certs"
    mkfifo "$work/token.out"
    "$build/bin/tavrel-test-token-service" >"$work/token.out" 2>"$work/token.log" &
    token_pid=$!
    exec 5<"$work/token.out"
    if ! IFS= read -r -t 30 token_first <&5; then
        echo "demo: the token service did not start; its log:" >&2
        cat "$work/token.log" >&2
        exit 1
    fi
    cat <&5 >/dev/null &
    token_port="${token_first##*:}"
    case "$token_first:$token_port" in
        "listening on "*:[0-9]*) ;;
        *) echo "demo: unexpected first line from the token service: $token_first" >&2; exit 1 ;;
    esac
    server_args+=(--token-certificate "$certs/signer.pem" --token-issuer "https://sts.tavrel.test/Issuer/smtoken/SAML2"
        --token-audience "https://tavrel.test/tavrel-server")
    # The client's machine settings live in the demo's folder, never in /etc/xdg.
    mkdir -p "$work/xdg"
    cat >"$work/xdg/Zelvo.conf" <<CONF
[Common]
IAM\\Address=https://127.0.0.1:$token_port/STS/RequestSecurityToken
IAM\\Workstation\\ClientCertificate=$certs/client.pem
IAM\\Workstation\\ClientKey=$certs/client.key
IAM\\Workstation\\ServiceCA=$certs/ca.pem
IAM\\Workstation\\WaitSeconds=3
CONF
    export XDG_CONFIG_DIRS="$work/xdg"
    echo "demo: token service listening on 127.0.0.1:$token_port (PID $token_pid; stop it to see the sign-on window)"
fi

# The server writes "listening on HOST:PORT" as its first line once it accepts connections.
mkfifo "$work/server.out"
"$build/bin/tavrel-server" "${server_args[@]}" >"$work/server.out" 2>"$work/server.log" &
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
if [ -n "$token" ]; then
    # The demo workstation certificate's identity is bound to PROVIDER,PAULA, as a first code
    # sign-on after a token would have done.
    sqlite3 "$work/demo.db" "INSERT OR IGNORE INTO token_bindings(kind, identity, user_id, bound_at)
        SELECT 'secid', lower('S-1-5-21-3623811015-3361044348-30300820-1013'), id, strftime('%s', 'now')
        FROM users WHERE name = 'PROVIDER,PAULA'"
    echo "demo: PROVIDER,PAULA is signed on by token"
fi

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
