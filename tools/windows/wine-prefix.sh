#!/usr/bin/env bash
# Makes the Wine prefix $WINEPREFIX once: Windows 10, Wine's fonts (Tahoma among them) copied in,
# since a fresh prefix only loads them from its own Fonts folder, and the Russian locale in
# $WINEPREFIX/locale (for LOCPATH: the machine's own locales are left as they are). Several
# tests may start at once: the first makes it under a lock, the others wait.
set -euo pipefail

: "${WINEPREFIX:?}"
[ -f "$WINEPREFIX/.vexmor-ready" ] && exit 0
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
[ -f "$WINEPREFIX/.vexmor-ready" ] && exit 0
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
mkdir -p "$WINEPREFIX/locale"
localedef -i ru_RU -f UTF-8 "$WINEPREFIX/locale/ru_RU.UTF-8"
wine() {
    env LOCPATH="$WINEPREFIX/locale" LC_ALL=ru_RU.UTF-8 /usr/lib/wine/wine64 "$@"
}
wine wineboot --init >/dev/null 2>&1
wine winecfg -v win10 >/dev/null 2>&1
/usr/lib/wine/wineserver64 -w
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
touch "$WINEPREFIX/.vexmor-ready"
