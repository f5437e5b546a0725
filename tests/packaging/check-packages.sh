#!/usr/bin/env bash
# Checks the Debian packages tavrel and tavrel-server that scripts/package.sh made in FOLDER, and
# fails on any fault:
#  1. each package holds exactly the files of tavrel.files / tavrel-server.files plus the files of
#     the data folders it ships (data/letters; data/lexicon), with sound control fields;
#  2. lintian finds no error or warning (when lintian is installed);
#  3. unpacked into a temporary folder, the server runs from it with the demo data (the lexicon read
#     from the unpacked tree), tavrel-call answers from it, --backup and --check work, and the
#     client starts from its desktop entry's command and connects;
#  4. installed with apt into a throw-away root (an overlay over this machine's root in a private
#     mount namespace: needs root, skipped otherwise), the maintainer scripts make the system user
#     and /var/lib/tavrel, enable the service, systemd-analyze verifies the installed unit, the
#     service's command runs as its user, and removing keeps the database while purging forgets
#     the service;
#  5. in a container booted with systemd as PID 1 from such an overlay (systemd-nspawn, as root;
#     skipped where no container boots), apt install starts the service, tavrel-call answers it,
#     the client from its desktop entry connects, a crash restarts it, systemctl stop ends it
#     cleanly, and removal stops it and keeps the database.
#
#   check-packages.sh FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source_root="$(cd "$here/../.." && pwd)"
folder="$(cd "${1:?usage: check-packages.sh FOLDER}" && pwd)"

shopt -s nullglob
clients=("$folder"/tavrel_*.deb)
servers=("$folder"/tavrel-server_*.deb)
shopt -u nullglob
if [ ${#clients[@]} -ne 1 ] || [ ${#servers[@]} -ne 1 ]; then
    echo "FAIL: $folder must hold one tavrel_*.deb and one tavrel-server_*.deb" >&2
    exit 1
fi
client="${clients[0]}"
server="${servers[0]}"

work="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-packages.XXXXXX")"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
step() { echo "== $*"; }

# --- 1. file lists and control fields -------------------------------------------------------------
expected_files() {
    local list="$1"
    shift
    {
        grep -v '^#' "$list"
        for data in "$@"; do
            if [ -d "$source_root/data/$data" ]; then
                (cd "$source_root/data" && find "$data" \( -type f -o -type l \)) | sed 's|^|/usr/share/tavrel/|'
            fi
        done
    } | sort
}
package_files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print substr($6, 2) }' | sort; }

check_files() {
    local name="$1" deb="$2" list="$3"
    shift 3
    expected_files "$here/$list" "$@" >"$work/$name.expected"
    package_files "$deb" >"$work/$name.actual"
    local missing unexpected
    missing=$(comm -23 "$work/$name.expected" "$work/$name.actual")
    unexpected=$(comm -13 "$work/$name.expected" "$work/$name.actual")
    [ -z "$missing" ] || fail "$name lacks: $(echo $missing)"
    [ -z "$unexpected" ] || fail "$name holds files no list names: $(echo $unexpected)"
    echo "$name: $(wc -l <"$work/$name.actual") files"
}

depends_on() {
    local deb="$1" package="$2"
    dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$package" ||
        fail "$(dpkg-deb -f "$deb" Package) does not depend on $package"
}

step "file lists and control fields"
check_files tavrel "$client" tavrel.files letters
check_files tavrel-server "$server" tavrel-server.files lexicon dosing
for package in qt6-qpa-plugins libqt6widgets6 libqt6help6 libqt6sql6-sqlite; do depends_on "$client" "$package"; done
for package in adduser libsqlite3-0 libsodium23 libxmlsec1-openssl; do depends_on "$server" "$package"; done
mkdir -p "$work/control"
dpkg-deb -e "$server" "$work/control"
for script in postinst prerm postrm; do
    [ -x "$work/control/$script" ] || fail "tavrel-server has no executable $script"
done
grep -qx /etc/default/tavrel-server "$work/control/conffiles" 2>/dev/null ||
    fail "/etc/default/tavrel-server is not a conffile of tavrel-server"

# --- 2. lintian ----------------------------------------------------------------------------------
step "lintian"
if command -v lintian >/dev/null; then
    # As root lintian says so first; that note is no finding.
    if ! lintian --fail-on error,warning "$client" "$server" 2> >(grep -v 'running with root' >&2); then
        fail "lintian found errors or warnings"
    fi
else
    echo "lintian is not installed: skipped"
fi

# --- 3. the unpacked tree -------------------------------------------------------------------------
# Starts a server; sets server_pid and port once it listens. Its stderr log goes to $1.
start_server() {
    local log="$1"
    shift
    rm -f "$work/server.out"
    mkfifo "$work/server.out"
    "$@" >"$work/server.out" 2>"$log" &
    server_pid=$!
    pids+=("$server_pid")
    local first=""
    exec 3<"$work/server.out"
    if ! IFS= read -r -t 60 first <&3; then
        exec 3<&-
        fail "the server did not start: $(cat "$log")"
        return 1
    fi
    # Keep draining its standard output so it never blocks.
    cat <&3 >/dev/null &
    exec 3<&-
    port="${first##*:}"
    case "$first" in
        "listening on "*) ;;
        *) fail "unexpected first line from the server: $first"; return 1 ;;
    esac
}

stop_server() {
    kill -TERM "$server_pid"
    local code=0
    wait "$server_pid" || code=$?
    [ "$code" = 0 ] || fail "the server ended with status $code after SIGTERM"
}

# Waits up to 60 s for a line matching the pattern in the file.
wait_for_line() {
    local file="$1" pattern="$2"
    for _ in $(seq 600); do
        grep -q -- "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

step "unpacked tree"
tree="$work/tree"
dpkg-deb -x "$client" "$tree"
dpkg-deb -x "$server" "$tree"
for program in tavrel tavrel-call tavrel-server; do
    if ldd "$tree/usr/bin/$program" | grep -q 'not found'; then
        fail "$program lacks libraries: $(ldd "$tree/usr/bin/$program" | grep 'not found')"
    fi
done
if start_server "$work/tree-server.log" "$tree/usr/bin/tavrel-server" --db "$work/tree.db" --demo \
    --listen 127.0.0.1 --port 0; then
    lexicon=$(sqlite3 "$work/tree.db" "SELECT COUNT(*) FROM lexicon")
    [ "$lexicon" -gt 0 ] || fail "the unpacked server loaded no demo lexicon from $tree/usr/share/tavrel"
    answer=$(TAVREL_CODES='PROV1234;PROV1234!!' "$tree/usr/bin/tavrel-call" S=127.0.0.1 P="$port" \
        CONTEXT="KDTV ANTICOAGULATION CONTEXT" "KDTV PATIENT" --lit 100 2>&1) ||
        fail "tavrel-call from the unpacked tree failed: $answer"
    case "$answer" in
        *DOE,JOHN*) echo "tavrel-call answered: ${answer%%$'\n'*}" ;;
        *) fail "tavrel-call did not name the demo patient: $answer" ;;
    esac
    out=$("$tree/usr/bin/tavrel-server" --db "$work/tree.db" --backup "$work/tree-backup.db" 2>&1) ||
        fail "--backup from the unpacked tree: $out"
    out=$("$tree/usr/bin/tavrel-server" --db "$work/tree-backup.db" --check 2>&1) ||
        fail "--check of the backup: $out"

    # The client as its desktop entry starts it (Exec=), pointed at the server: it connects.
    exec_line=$(sed -n 's/^Exec=//p' "$tree/usr/share/applications/tavrel.desktop")
    [ "$exec_line" = "tavrel" ] || fail "the desktop entry runs '$exec_line', not tavrel"
    sessions_before=$(grep -c ' open from ' "$work/tree-server.log" || true)
    QT_QPA_PLATFORM=offscreen "$tree/usr/bin/$exec_line" S=127.0.0.1 P="$port" D=100 \
        >"$work/client.log" 2>&1 &
    client_pid=$!
    pids+=("$client_pid")
    if wait_for_line "$work/tree-server.log" "session $((sessions_before + 1)) open from"; then
        echo "the client started from the desktop entry's command and connected"
    else
        fail "the client did not connect: $(cat "$work/client.log")"
    fi
    kill -TERM "$client_pid" 2>/dev/null || true
    wait "$client_pid" 2>/dev/null || true
    stop_server
fi

# --- 4. a throw-away root -------------------------------------------------------------------------
step "throw-away root"
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null ||
    ! unshare --mount --propagation private true 2>/dev/null; then
    echo "needs root and mount namespaces: skipped"
else
    mkdir -p "$work/root/upper" "$work/root/work" "$work/root/merged"
    cp "$client" "$server" "$work/root/"
    code=0
    unshare --mount --propagation private \
        bash "$here/throwaway-root.sh" "$work/root" "$(basename "$client")" "$(basename "$server")" || code=$?
    case "$code" in
        0) ;;
        77) echo "no overlay over this machine's root can be mounted: skipped" ;;
        *) fail "the throw-away root install" ;;
    esac
fi

# --- 5. a container booted with systemd ---------------------------------------------------------
step "container booted with systemd"
if [ "$(id -u)" != 0 ] || ! command -v systemd-nspawn >/dev/null || ! command -v unshare >/dev/null; then
    echo "needs root and systemd-nspawn: skipped"
else
    mkdir -p "$work/boot/upper" "$work/boot/work" "$work/boot/merged"
    cp "$client" "$server" "$work/boot/"
    code=0
    unshare --mount --propagation private \
        bash "$here/boot-check.sh" "$work/boot" "$(basename "$client")" "$(basename "$server")" || code=$?
    case "$code" in
        0) ;;
        77) echo "no container could be booted here: skipped" ;;
        *) fail "the checks in the booted container" ;;
    esac
fi

if [ "$status" = 0 ]; then
    echo "packages checked: $(basename "$client") $(basename "$server")"
fi
exit "$status"
