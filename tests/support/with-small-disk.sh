#!/usr/bin/env bash
# with-small-disk.sh COMMAND...
# Runs the command in a mount namespace of its own with a file system of 64 KiB, which a download
# fills at once, mounted at the folder that VEXMOR_SMALL_DISK names: for a test that cannot mount
# one itself, such as a Windows test under Wine, whose files its Wine server opens. That server
# must see the disk too: with WINEPREFIX set (a prefix of the test's own), any server of the
# prefix is stopped first, so that the command starts one inside the namespace, and it is stopped
# again before the namespace goes. Where this machine lets nothing be mounted, the command runs
# without the disk (VEXMOR_SMALL_DISK unset).
set -euo pipefail
if [ "${1:-}" != --inside ]; then
    if unshare --mount --propagation private true 2>/dev/null; then
        exec unshare --mount --propagation private "$0" --inside "$@"
    fi
    exec "$@"
fi
shift
stop_wine_server() {
    [ -n "${WINEPREFIX:-}" ] || return 0
    /usr/lib/wine/wineserver64 -k 2>/dev/null || true
    /usr/lib/wine/wineserver64 -w 2>/dev/null || true
}
disk=$(mktemp -d)
cleanup() {
    stop_wine_server
    umount --lazy "$disk" 2>/dev/null || true
    rmdir "$disk" 2>/dev/null || true
}
trap cleanup EXIT
if mount -t tmpfs -o size=64k tmpfs "$disk"; then
    export VEXMOR_SMALL_DISK=$disk
fi
stop_wine_server
"$@"
