#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, 1280x1024, 24 bits), with a small window
# manager when WITH_WM=1, and stops both afterwards.
set -euo pipefail
fdfile=$(mktemp)
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$fdfile" 2>/dev/null &
xvfb=$!
wm=
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -f "$fdfile"
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
done
display=$(head -n1 "$fdfile")
[ -n "$display" ] || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
if [ "${WITH_WM:-0}" = 1 ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    # The window manager manages the screen once it names its check window on the root window.
    ready=
    for _ in $(seq 200); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            ready=1
            break
        fi
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.05
    done
    [ -n "$ready" ] || { echo "with-xvfb: the window manager did not start" >&2; exit 1; }
fi
"$@"
