#!/bin/sh
# Part of boot-check.sh: the one job of a container booted with systemd as PID 1 (run by the unit
# tavrel-boot-check.service). Installs both packages with apt as an administrator would and checks
# the service through systemd; writes its findings to /root/boot-check.log and powers off.
exec >/root/boot-check.log 2>&1
fails=0
fail() {
    echo "FAIL: $*"
    fails=$((fails + 1))
}
ok() { echo "ok: $*"; }
# Waits up to 30 s for the shell condition.
wait_until() {
    n=0
    while ! eval "$1" >/dev/null 2>&1; do
        n=$((n + 1))
        [ "$n" -ge 150 ] && return 1
        sleep 0.2
    done
}
listening() { ss -ltn | grep -q ':9200 '; }

export DEBIAN_FRONTEND=noninteractive
if apt-get install -y -q --no-install-recommends /root/debs/tavrel-server_*.deb /root/debs/tavrel_*.deb \
    >/root/apt.log 2>&1; then
    ok "apt-get install of both packages"
else
    fail "apt-get install: $(tail -20 /root/apt.log)"
fi

if wait_until 'systemctl is-active tavrel-server' && wait_until listening; then
    ok "the install started the service; it listens on port 9200"
else
    fail "the service did not start: $(systemctl status tavrel-server --no-pager; journalctl -u tavrel-server --no-pager | tail)"
fi
[ "$(systemctl is-enabled tavrel-server)" = enabled ] && ok "the service is enabled" || fail "the service is not enabled"
[ "$(ps -o user= -p "$(systemctl show -p MainPID --value tavrel-server)")" = tavrel ] &&
    ok "the server runs as tavrel" || fail "the server does not run as tavrel"
echo "info: $(systemd-analyze security tavrel-server --no-pager 2>/dev/null | tail -1)"

# With the demo set (the database the start made is still empty) tavrel-call can sign on.
sed -i 's/^TAVREL_OPTIONS=.*/TAVREL_OPTIONS=--demo/' /etc/default/tavrel-server
systemctl restart tavrel-server
wait_until listening || fail "the service did not listen again after a restart"
answer=$(TAVREL_CODES='PROV1234;PROV1234!!' tavrel-call S=127.0.0.1 P=9200 \
    CONTEXT="KDTV ANTICOAGULATION CONTEXT" "KDTV PATIENT" --lit 100 2>&1)
case "$answer" in
    *DOE,JOHN*) ok "tavrel-call answered from the service" ;;
    *) fail "tavrel-call: $answer" ;;
esac

# The client as its desktop entry starts it connects to the service.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/tavrel.desktop)
opened=$(journalctl -u tavrel-server --no-pager | grep -c ' open from ')
QT_QPA_PLATFORM=offscreen $exec_line S=127.0.0.1 P=9200 D=100 >/root/client.log 2>&1 &
client=$!
if wait_until "[ \$(journalctl -u tavrel-server --no-pager | grep -c ' open from ') -gt $opened ]"; then
    ok "the client started from the desktop entry's command connected"
else
    fail "the client did not connect: $(cat /root/client.log)"
fi
kill "$client" 2>/dev/null

# Restarted after a crash; stopped cleanly by SIGTERM.
kill -SEGV "$(systemctl show -p MainPID --value tavrel-server)"
if wait_until '[ "$(systemctl show -p NRestarts --value tavrel-server)" = 1 ]' &&
    wait_until 'systemctl is-active tavrel-server'; then
    ok "restarted after a crash"
else
    fail "not restarted after a crash: $(systemctl status tavrel-server --no-pager)"
fi
# A reload (SIGHUP) is logged and the same server serves on.
pid=$(systemctl show -p MainPID --value tavrel-server)
systemctl reload tavrel-server
if wait_until 'journalctl -u tavrel-server --no-pager | grep -q SIGHUP' &&
    [ "$(systemctl show -p MainPID --value tavrel-server)" = "$pid" ] && systemctl is-active --quiet tavrel-server; then
    ok "a reload is logged and the server serves on"
else
    fail "reload: $(systemctl status tavrel-server --no-pager)"
fi
systemctl stop tavrel-server
result="$(systemctl show -p Result --value tavrel-server) $(systemctl show -p ExecMainStatus --value tavrel-server)"
[ "$result" = "success 0" ] && ok "systemctl stop ends the server with status 0" ||
    fail "systemctl stop: result $result"

# A refused start (no database at TAVREL_DB) ends with its own status and is not restarted.
cp /etc/default/tavrel-server /root/tavrel-server.default
echo 'TAVREL_DB=/var/lib/tavrel/mistyped.db' >>/etc/default/tavrel-server
systemctl reset-failed tavrel-server 2>/dev/null
restarts=$(systemctl show -p NRestarts --value tavrel-server)
systemctl start tavrel-server
if wait_until '[ "$(systemctl show -p ExecMainStatus --value tavrel-server)" = 6 ]' &&
    wait_until 'systemctl is-failed --quiet tavrel-server'; then
    # A unit waiting to be restarted is "activating (auto-restart)", never "failed".
    if [ "$(systemctl show -p NRestarts --value tavrel-server)" = "$restarts" ] && [ ! -e /var/lib/tavrel/mistyped.db ]; then
        ok "a start without its database fails with status 6 and is not restarted"
    else
        fail "a refused start was restarted: $(systemctl status tavrel-server --no-pager)"
    fi
else
    fail "a start without its database: $(systemctl status tavrel-server --no-pager)"
fi
cp /root/tavrel-server.default /etc/default/tavrel-server
systemctl reset-failed tavrel-server 2>/dev/null
systemctl start tavrel-server

# Removal stops the service and keeps the database.
apt-get remove -y -q tavrel-server tavrel >>/root/apt.log 2>&1 || fail "apt-get remove: $(tail -20 /root/apt.log)"
systemctl is-active --quiet tavrel-server && fail "the service still runs after removal" ||
    ok "removal stopped the service"
[ -s /var/lib/tavrel/tavrel.db ] && ok "removal kept the database" || fail "removal deleted the database"

echo "BOOT-CHECK-DONE $fails"
systemctl poweroff
