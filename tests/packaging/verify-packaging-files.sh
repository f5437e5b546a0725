#!/usr/bin/env bash
# Checks the files the packages ship before any package is made: systemd-analyze accepts the
# service and the backup timer example (in a root folder holding the server binary where the unit
# expects it), the desktop entry validates, the man pages format without a warning and the
# maintainer scripts parse. Exits 77 (skipped) when systemd-analyze is not available, after the
# other checks passed. The backup units that server/README.md shows must be the shipped examples.
#
#   verify-packaging-files.sh SERVER_BINARY PACKAGING_FOLDER
set -euo pipefail
server="$1"
packaging="$2"
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

for script in "$packaging"/deb/*/postinst "$packaging"/deb/*/prerm "$packaging"/deb/*/postrm; do
    sh -n "$script" || fail "$script does not parse"
    [ -x "$script" ] || fail "$script is not executable"
done

# The settings of a unit file without its comments and blank lines.
settings() { grep -v -e '^#' -e '^$' "$@" || true; }
readme="$packaging/../server/README.md"
for unit in tavrel-backup.service tavrel-backup.timer; do
    shown=$(awk -v unit="# /etc/systemd/system/$unit" '
        $0 == unit { on = 1; next }
        on && (/^# \/etc\/systemd\/system\// || /^```/) { on = 0 }
        on { print }' "$readme" | settings)
    [ -n "$shown" ] || fail "server/README.md does not show $unit"
    [ "$shown" = "$(settings "$packaging/examples/$unit")" ] ||
        fail "server/README.md shows another $unit than packaging/examples/$unit"
done

if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$packaging/tavrel.desktop" 2>&1) || fail "desktop entry: $out"
    [ -z "$out" ] || fail "desktop entry: $out"
else
    echo "desktop-file-validate not available: desktop entry not validated"
fi

if command -v man >/dev/null; then
    for page in "$packaging"/man/*.[18]; do
        out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "$page: $out"
        [ -z "$out" ] || fail "$page: $out"
    done
fi

if ! command -v systemd-analyze >/dev/null || [ ! -d /lib/systemd/system ]; then
    echo "systemd-analyze not available: units not verified"
    [ "$status" = 0 ] && exit 77
    exit "$status"
fi
root="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-units.XXXXXX")"
trap 'rm -rf "$root"' EXIT
# systemd's own units (targets, slices) that ours refer to, and the programs they run.
mkdir -p "$root/lib/systemd/system" "$root/usr/bin" "$root/bin" "$root/etc/default"
cp -a /lib/systemd/system/. "$root/lib/systemd/system/"
cp "$server" "$root/usr/bin/tavrel-server"
cp /bin/sh "$root/bin/sh"
cp /bin/kill "$root/bin/kill"
cp "$packaging/tavrel-server.default" "$root/etc/default/tavrel-server"
units=(tavrel-server.service tavrel-backup.service tavrel-backup.timer)
cp "$packaging/tavrel-server.service" "$packaging"/examples/tavrel-backup.* "$root/lib/systemd/system/"
# The man page named by Documentation= is checked in the installed root (check-packages.sh).
out=$(systemd-analyze --man=no verify --root="$root" "${units[@]/#//lib/systemd/system/}" 2>&1) ||
    fail "systemd-analyze verify: $out"
# Unknown or bad settings are only warned about: any message is a fault.
[ -z "$out" ] || fail "systemd-analyze verify: $out"
[ "$status" = 0 ] && echo "units, desktop entry, man pages and maintainer scripts verified"
exit "$status"
