#!/usr/bin/env bash
# with-xvfb.sh [--window-manager] COMMAND...
# Runs the command on an X server of its own (Xvfb, 1280x1024, 24 bits), with a small window
# manager when asked, and stops both afterwards. Qt programs use that X server: a platform that
# the caller's shell exports (offscreen, as on many headless machines) is not theirs.
set -euo pipefail
# The window manager was once asked for with WITH_WM=1: say so rather than start without one.
[ -z "${WITH_WM:-}" ] || { echo "with-xvfb: WITH_WM is not read; pass --window-manager" >&2; exit 2; }
window_manager=
if [ "${1:-}" = --window-manager ]; then
    window_manager=1
    shift
fi
fdfile=$(mktemp)
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$fdfile" 2>/dev/null &
xvfb=$!
wm=
cleanup() {
    [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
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
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
if [ -n "$window_manager" ]; then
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
