#!/bin/sh
# Starts, stops and reports the local Firebird 3 server (Debian's
# firebird3.0-server) that the tests and the demo use. The server runs in the
# foreground as user firebird, detached from the caller; its PID is kept in a
# file so that stop ends exactly that process.
#
#   scripts/firebird.sh start|stop|status
#
# ISC_PASSWORD is the SYSDBA password set before each start (default
# "verixatest", a test-only value; the tests read the same variable).
set -eu

PIDFILE=${VERIXA_FB_PIDFILE:-/run/firebird3.0/verixa-firebird.pid}
LOGFILE=${VERIXA_FB_LOG:-/tmp/verixa-firebird.log}
SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb
PASSWORD=${ISC_PASSWORD:-verixatest}

running_pid() {
    if [ -f "$PIDFILE" ]; then
        pid=$(cat "$PIDFILE")
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null \
            && [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = firebird ]; then
            echo "$pid"
            return 0
        fi
    fi
    return 1
}

answers() {
    fbsvcmgr 127.0.0.1/3050:service_mgr user SYSDBA password "$PASSWORD" \
        info_server_version >/dev/null 2>&1
}

start() {
    if pid=$(running_pid); then
        echo "firebird already running (PID $pid)"
        return 0
    fi
    if answers; then
        echo "a Firebird server not started by this script already answers on 127.0.0.1:3050"
        return 0
    fi
    install -d -o firebird -g firebird -m 0770 /run/firebird3.0 /tmp/firebird
    # The security database is opened embedded, so this must run while no
    # server holds it.
    printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" \
        "$PASSWORD" | setpriv --reuid=firebird --regid=firebird --init-groups \
        isql-fb -q -bail -user SYSDBA "$SECURITY_DB" >/dev/null
    # setsid, nohup and setpriv each replace themselves, so $! is the server.
    setsid nohup setpriv --reuid=firebird --regid=firebird --init-groups \
        /usr/sbin/firebird >>"$LOGFILE" 2>&1 </dev/null &
    pid=$!
    echo "$pid" >"$PIDFILE"
    i=0
    while ! answers; do
        i=$((i + 1))
        if ! kill -0 "$pid" 2>/dev/null || [ $i -ge 100 ]; then
            echo "firebird did not start; see $LOGFILE" >&2
            kill "$pid" 2>/dev/null || true
            rm -f "$PIDFILE"
            return 1
        fi
        sleep 0.1
    done
    echo "firebird running (PID $pid)"
}

stop() {
    if ! pid=$(running_pid); then
        echo "firebird not running"
        rm -f "$PIDFILE"
        return 0
    fi
    kill -TERM "$pid"
    i=0
    while kill -0 "$pid" 2>/dev/null; do
        i=$((i + 1))
        if [ $i -ge 150 ]; then
            echo "firebird (PID $pid) did not stop within 15 s" >&2
            return 1
        fi
        sleep 0.1
    done
    rm -f "$PIDFILE"
    echo "firebird stopped"
}

status() {
    if pid=$(running_pid); then
        if answers; then
            echo "firebird running (PID $pid), answering on 127.0.0.1:3050"
            return 0
        fi
        echo "firebird running (PID $pid) but not answering"
        return 1
    fi
    if answers; then
        echo "a Firebird server not started by this script answers on 127.0.0.1:3050"
        return 0
    fi
    echo "firebird not running"
    return 3
}

case "${1:-}" in
    start) start ;;
    stop) stop ;;
    status) status ;;
    *) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
