#!/usr/bin/env bash
# Starts and stops the Wine session of the tests that share the prefix $WINEPREFIX, CTest's
# fixture `wine` (tests/CMakeLists.txt):
#
#   wine-session.sh start COMMAND...   COMMAND runs tests/support/wine_keeper.exe under Wine
#   wine-session.sh stop
#
# Wine starts a prefix's system processes (the Wine server, services.exe with the services it
# runs, explorer.exe's desktop) from the first program that needs them; they inherit its Linux
# standard error and live until the prefix's last program has ended. CTest takes a test as ended
# once its output is closed, so the test that started them would wait for every other test of
# the prefix, up to its timeout. `start` has the keeper start them, with its output in a file
# beside the prefix, and keeps them until `stop`. Whatever an interrupted run left in the prefix
# is ended first: the prefix is the build's own, one CTest run's at a time.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:?}"
server=/usr/lib/wine/wineserver64
log=$WINEPREFIX-session.log
stop() {
    # no server, nothing to stop: -k fails then
    "$server" -k 2>/dev/null || true
    "$server" -w
}

case ${1:-} in
start)
    shift
    stop
    bash "$here/wine-prefix.sh"
    "$@" </dev/null >"$log" 2>&1 &
    keeper=$!
    deadline=$((SECONDS + 120))
    until grep -q '^ready' "$log"; do
        if ! kill -0 "$keeper" 2>/dev/null || ((SECONDS >= deadline)); then
            echo "wine-session: the keeper did not start the session within 120 s; it wrote:" >&2
            cat "$log" >&2
            exit 1
        fi
        sleep 0.1
    done
    ;;
stop) stop ;;
*)
    echo "usage: wine-session.sh start COMMAND... | stop" >&2
    exit 2
    ;;
esac
