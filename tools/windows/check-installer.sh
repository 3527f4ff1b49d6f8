#!/usr/bin/env bash
# Installs the Windows installer that tools/windows/make-installer.sh made silently under Wine,
# in a Wine prefix of its own, and checks that every file of the program's folder is in
# Program Files\Tovrel\Vexmor link parser with the Start menu entry and the uninstaller, and
# that the installed program, started as the entry starts it, shows its window on an X server of
# its own and converts and downloads as a person uses it (tools/windows/use-installed.sh); then
# uninstalls it silently and checks that nothing of it is left.
#
#   bash tools/windows/check-installer.sh BUILD_FOLDER
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
installer=$(ls "$build"/vexmor-link-parser-*-setup.exe)
folder="$build/installer/Vexmor link parser"
export WINEPREFIX=$build/installer-wine
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
rm -rf "$WINEPREFIX"
bash "$here/wine-prefix.sh"

installed="$WINEPREFIX/drive_c/Program Files/Tovrel/Vexmor link parser"
entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vexmor link parser.lnk"
fail() {
    echo "check-installer: $*" >&2
    exit 1
}

# The installer, then the uninstaller (which runs a copy of itself), are waited for with the
# prefix's server.
/usr/lib/wine/wine64 "$installer" /S
/usr/lib/wine/wineserver64 -w
(cd "$folder" && find . -type f) | while read -r file; do
    cmp -s "$folder/$file" "$installed/$file" || fail "not installed: $file"
done
[ -f "$installed/Uninstall.exe" ] || fail "no uninstaller"
[ -f "$entry" ] || fail "no Start menu entry"
/usr/lib/wine/wine64 reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VexmorLinkParser' \
    /v DisplayName >/dev/null || fail "not listed among the installed programs"
echo "Installed: $(cd "$installed" && find . -type f | wc -l) files, the Start menu entry"

# Started without any setting of the tests: the window shows within a minute. The prefix's
# processes are gone first, since Wine's desktop takes the display it was started with.
/usr/lib/wine/wineserver64 -w
exec 8< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb=$!
trap 'kill "$xvfb"; /usr/lib/wine/wineserver64 -k' EXIT
read -r display <&8
export DISPLAY=:$display
/usr/lib/wine/wine64 "C:\\Program Files\\Tovrel\\Vexmor link parser\\vexmor-link-parser.exe" \
    >/dev/null 2>&1 &
disown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vexmor link parser$' | head -1) ||
    fail "the installed program shows no window"
echo "Started: the window shows"
bash "$here/use-installed.sh" "$build" "$window"
/usr/lib/wine/wineserver64 -k
kill "$xvfb"
trap - EXIT
unset DISPLAY

/usr/lib/wine/wine64 "$installed/Uninstall.exe" /S
/usr/lib/wine/wineserver64 -w
[ ! -e "$installed" ] || fail "left after uninstalling: $(cd "$installed" && find . | tr '\n' ' ')"
[ ! -e "$(dirname "$installed")" ] || fail "left after uninstalling: the folder Tovrel"
[ ! -e "$entry" ] || fail "left after uninstalling: the Start menu entry"
! /usr/lib/wine/wine64 reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VexmorLinkParser' \
    >/dev/null 2>&1 || fail "left after uninstalling: the entry among the installed programs"
echo "Uninstalled: nothing left"
/usr/lib/wine/wineserver64 -w
rm -rf "$WINEPREFIX"
