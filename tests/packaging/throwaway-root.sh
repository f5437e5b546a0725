#!/usr/bin/env bash
# Part of check-packages.sh, run by it in a private mount namespace: mounts an overlay over this
# machine's root whose every write lands in ROOT/upper, installs both packages into it with apt,
# checks what the maintainer scripts did, runs the service's command as its user, removes and
# purges the server. Nothing outside ROOT changes: the namespace's mounts end with this script,
# /run is a fresh tmpfs (so the scripts never reach this machine's systemd) and a policy-rc.d
# refuses every service start.
#
#   throwaway-root.sh ROOT CLIENT_DEB SERVER_DEB     (ROOT holds upper/, work/, merged/ and the debs)
# Exits 77 when this machine allows no overlay over its root (some containers).
set -euo pipefail
base="$1"
client="$2"
server="$3"
root="$base/merged"

status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

if ! mount -t overlay overlay -o "lowerdir=/,upperdir=$base/upper,workdir=$base/work" "$root"; then
    exit 77
fi
mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"
mount -t tmpfs tmpfs "$root/run"
mount -t tmpfs tmpfs "$root/tmp"
mkdir -p "$root/tmp/packages"
cp "$base/$client" "$base/$server" "$root/tmp/packages/"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"; }
as_tavrel() { chroot --userspec=tavrel:tavrel "$root" /usr/bin/env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$@"; }
apt() {
    in_root DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends \
        -o Dpkg::Use-Pty=0 "$@" >"$root/tmp/apt.log" 2>&1 || {
        cat "$root/tmp/apt.log" >&2
        return 1
    }
}

if ! apt install "/tmp/packages/$server" "/tmp/packages/$client"; then
    echo "FAIL: apt-get install of the packages" >&2
    exit 1
fi
echo "installed with apt: $client $server"

# What postinst made.
IFS=: read -r _ _ uid _ _ home shell < <(in_root getent passwd tavrel) || fail "no tavrel user"
[ "${uid:-0}" -lt 1000 ] && [ "${uid:-0}" -gt 0 ] || fail "tavrel is not a system user (uid ${uid:-none})"
[ "${home:-}" = /var/lib/tavrel ] || fail "tavrel's home is ${home:-none}"
[ "${shell:-}" = /usr/sbin/nologin ] || fail "tavrel's shell is ${shell:-none}"
owner=$(in_root stat -c '%U:%G %a' /var/lib/tavrel) || owner="missing"
[ "$owner" = "tavrel:tavrel 750" ] || fail "/var/lib/tavrel is $owner, not tavrel:tavrel 750"
[ -L "$root/etc/systemd/system/multi-user.target.wants/tavrel-server.service" ] ||
    fail "the service was not enabled"
if in_root sh -c 'command -v systemd-analyze' >/dev/null; then
    out=$(in_root systemd-analyze verify /lib/systemd/system/tavrel-server.service 2>&1) ||
        fail "systemd-analyze verify of the installed unit: $out"
    [ -z "$out" ] || fail "systemd-analyze verify of the installed unit: $out"
fi

# The service's command, with the settings of /etc/default/tavrel-server, as the service's user
# (on a free loopback port, with the demo set so tavrel-call can sign on).
mkfifo "$root/tmp/server.out"
# (chroot itself, not a function, goes to the background: $! is then the server's own process.)
chroot --userspec=tavrel:tavrel "$root" /usr/bin/env -i PATH=/usr/bin:/bin /bin/sh -c \
    '. /etc/default/tavrel-server &&
    exec /usr/bin/tavrel-server --db "$TAVREL_DB" --listen 127.0.0.1 --port 0 $TAVREL_OPTIONS --demo' \
    >"$root/tmp/server.out" 2>"$root/tmp/server.log" &
server_pid=$!
trap 'kill -TERM "$server_pid" 2>/dev/null || true' EXIT
exec 3<"$root/tmp/server.out"
if IFS= read -r -t 60 first <&3; then
    cat <&3 >/dev/null &
    port="${first##*:}"
    answer=$(in_root TAVREL_CODES='PROV1234;PROV1234!!' tavrel-call S=127.0.0.1 P="$port" \
        CONTEXT="KDTV ANTICOAGULATION CONTEXT" "KDTV PATIENT" --lit 100 2>&1) || fail "tavrel-call: $answer"
    case "$answer" in
        *DOE,JOHN*) echo "the service's command runs as tavrel; tavrel-call answered" ;;
        *) fail "tavrel-call did not name the demo patient: $answer" ;;
    esac
    out=$(as_tavrel tavrel-server --db /var/lib/tavrel/tavrel.db --check 2>&1) || fail "--check as tavrel: $out"
else
    fail "the service's command did not start: $(cat "$root/tmp/server.log")"
fi
exec 3<&-
kill -TERM "$server_pid" 2>/dev/null || true
code=0
wait "$server_pid" || code=$?
[ "$code" = 0 ] || fail "the server ended with status $code after SIGTERM: $(cat "$root/tmp/server.log")"

# Removal keeps the database, the settings and the user; purge forgets the settings and the
# service's enablement and still keeps the database.
apt remove tavrel-server tavrel || fail "apt-get remove"
[ ! -e "$root/usr/bin/tavrel-server" ] || fail "removal left /usr/bin/tavrel-server"
[ ! -e "$root/lib/systemd/system/tavrel-server.service" ] || fail "removal left the unit"
[ ! -e "$root/usr/share/applications/tavrel.desktop" ] || fail "removal left the desktop entry"
[ -f "$root/var/lib/tavrel/tavrel.db" ] || fail "removal deleted the database"
[ -f "$root/etc/default/tavrel-server" ] || fail "removal deleted /etc/default/tavrel-server"
in_root getent passwd tavrel >/dev/null || fail "removal deleted the tavrel user"
echo "removed: the database, the settings and the user are kept"

apt purge tavrel-server || fail "apt-get purge"
grep -q "database in /var/lib/tavrel is kept" "$root/tmp/apt.log" || fail "purge did not name the kept database"
[ ! -e "$root/etc/default/tavrel-server" ] || fail "purge left /etc/default/tavrel-server"
[ ! -e "$root/etc/systemd/system/multi-user.target.wants/tavrel-server.service" ] ||
    fail "purge left the service enabled"
[ -f "$root/var/lib/tavrel/tavrel.db" ] || fail "purge deleted the database"
echo "purged: the settings and the service's enablement are gone, the database is kept"
exit "$status"
