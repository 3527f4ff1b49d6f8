#!/usr/bin/env bash
# Runs a command with a Wayland compositor of its own: weston on its headless backend (1280x1024,
# drawn by its software renderer, so that weston-screenshooter can take pictures of it), a plain
# background and no panel; WAYLAND_DISPLAY and XDG_RUNTIME_DIR name it, and Qt programs run on
# it. Stops it afterwards.
set -euo pipefail
runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid=
cleanup() {
    [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT
cat >"$runtime/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff203040
locking=false
animation=none
startup-animation=none
INI
export XDG_RUNTIME_DIR="$runtime"
socket=wayland-vexmor
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --use-pixman --debug \
    --width=1280 --height=1024 --socket="$socket" --config="$runtime/weston.ini" \
    >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 200); do
    [ -S "$runtime/$socket" ] && break
    sleep 0.05
done
[ -S "$runtime/$socket" ] || { echo "with-weston: weston did not start" >&2; cat "$runtime/weston.log" >&2; exit 1; }
export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland
"$@"
