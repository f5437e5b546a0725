#!/usr/bin/env bash
# Part of check-packages.sh, run by it in a private mount namespace: boots a container with
# systemd as PID 1 (systemd-nspawn, own network namespace) from an overlay over this machine's
# root whose writes land in ROOT/upper, and lets boot-check-inside.sh install the packages with apt
# and check the service through systemd. Exits 77 when no container can be booted here.
#
#   boot-check.sh ROOT CLIENT_DEB SERVER_DEB     (ROOT holds upper/, work/, merged/ and the debs)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
base="$1"
root="$base/merged"

mount -t overlay overlay -o "lowerdir=/,upperdir=$base/upper,workdir=$base/work" "$root" || exit 77
mkdir -p "$root/root/debs"
cp "$base/$2" "$base/$3" "$root/root/debs/"
cp "$here/boot-check-inside.sh" "$root/root/"
rm -f "$root/usr/sbin/policy-rc.d" "$root/root/boot-check.log"
cat >"$root/etc/systemd/system/tavrel-boot-check.service" <<'UNIT'
[Unit]
Description=Checks of the Tavrel packages
After=multi-user.target
[Service]
Type=oneshot
ExecStart=/bin/sh /root/boot-check-inside.sh
UNIT
mkdir -p "$root/etc/systemd/system/multi-user.target.wants"
ln -sf /etc/systemd/system/tavrel-boot-check.service \
    "$root/etc/systemd/system/multi-user.target.wants/tavrel-boot-check.service"

timeout 300 systemd-nspawn --quiet --boot --register=no --keep-unit --private-network \
    --directory="$root" >"$base/boot.log" 2>&1 || true
log="$root/root/boot-check.log"
if [ ! -f "$log" ]; then
    echo "the container did not boot far enough: $(tail -5 "$base/boot.log")"
    exit 77
fi
cat "$log"
last=$(tail -1 "$log")
[ "$last" = "BOOT-CHECK-DONE 0" ]
