#!/usr/bin/env bash
# Checks the Windows installer that tools/windows/make-installer.sh made, silently under Wine in
# a Wine prefix of its own, as an administrator and as a user would use it:
#   - every DLL and program it ships is stripped;
#   - over an earlier version (a folder with a file this one lacks), it installs every file of
#     the program's folder into Program Files\Tovrel\Vexmor link parser, takes the earlier file
#     away, and adds the read-me in Notepad's form, the Start menu entry, the uninstaller and
#     the entry among the installed programs with its size;
#   - the installed program, started as the entry starts it, shows its window on an X server of
#     its own and converts and downloads as a person uses it (tools/windows/use-installed.sh);
#     while it runs, another install gives up and changes nothing; started anew with a JPEG
#     wallpaper, as Windows' own are, it shows the picture behind its boxes (through the plugin
#     it ships);
#   - the uninstaller leaves nothing of it, the folder Tovrel neither;
#   - for the current user alone (/CurrentUser) into a folder of the user's own choice, whose
#     parent was there before: a second run installs into the same folder, and the uninstaller
#     leaves that parent as it was.
#
#   bash tools/windows/check-installer.sh BUILD_FOLDER
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
source "$here/package-names.sh" "$build"
folder=$package_folder
export WINEPREFIX=$build/installer-wine
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
rm -rf "$WINEPREFIX"
bash "$here/wine-prefix.sh"

wine() {
    /usr/lib/wine/wine64 "$@"
}
# the installer and the uninstaller (which runs a copy of itself) are waited for with the
# prefix's server
run() {
    wine "$@"
    /usr/lib/wine/wineserver64 -w
}
fail() {
    echo "check-installer: $*" >&2
    exit 1
}
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\VexmorLinkParser'
# installedAsBuilt FOLDER: every file of the program's folder is in FOLDER as built
installedAsBuilt() {
    (cd "$folder" && find . -type f) | while read -r file; do
        cmp -s "$folder/$file" "$1/$file" || fail "not installed: $file"
    done
    [ -f "$1/Uninstall.exe" ] || fail "no uninstaller"
}
# startProgram: starts the installed program as its Start menu entry does and prints its window
# once that shows, within a minute
startProgram() {
    wine "C:\\Program Files\\Tovrel\\Vexmor link parser\\vexmor-link-parser.exe" >/dev/null 2>&1 &
    disown
    timeout 60 xdotool search --sync --onlyvisible --name '^Vexmor link parser$' | head -1
}
# listed ROOT VALUE: the value of the entry among the installed programs
listed() {
    wine reg query "$1\\$uninstall_key" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z]* *//p"
}

find "$folder" \( -name '*.dll' -o -name '*.exe' \) -print0 | while read -r -d '' binary; do
    ! x86_64-w64-mingw32-objdump -h "$binary" | grep -q ' \.debug' ||
        fail "not stripped: ${binary#"$folder"/}"
done
echo "Stripped: $(find "$folder" -name '*.dll' | wc -l) DLLs and the program"

# An earlier version: the program with a file that this one lacks.
earlier=$build/installer/earlier
rm -rf "$earlier"
mkdir -p "$earlier"
cp "$folder/vexmor-link-parser.exe" "$folder/ReadMe.TXT" "$earlier/"
echo "earlier" >"$earlier/earlier-only.dll"
bash "$here/build-installer.sh" "$earlier" 1.0.0 "$build/A_MAIN.ico" "$earlier-setup.exe"

installed="$WINEPREFIX/drive_c/Program Files/Tovrel/Vexmor link parser"
entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vexmor link parser.lnk"
run "$earlier-setup.exe" /S
[ -f "$installed/earlier-only.dll" ] || fail "the earlier version is not installed"
run "$package_installer" /S
installedAsBuilt "$installed"
[ ! -e "$installed/earlier-only.dll" ] || fail "left from the earlier version: earlier-only.dll"
[ -f "$entry" ] || fail "no Start menu entry"
# the read-me in the form Notepad reads, about what Windows gets
readme=$installed/ReadMe.TXT
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    fail "ReadMe.TXT has no UTF-8 byte-order mark"
[ "$(grep -c $'\r$' "$readme")" -eq "$(wc -l <"$readme")" ] ||
    fail "ReadMe.TXT has lines without CR LF"
if ! grep -q 'Zone.Identifier' "$readme" || ! grep -q 'скрытый список описаний' "$readme" ||
    grep -q 'user.xdg' "$readme"; then
    fail "ReadMe.TXT does not tell what Windows gets"
fi
[ "$(listed HKLM DisplayName)" = "Vexmor link parser" ] ||
    fail "not listed among the installed programs"
size=$(($(listed HKLM EstimatedSize)))
files_size=$(du -sk --apparent-size "$folder" | cut -f1)
((size >= files_size * 9 / 10 && size <= files_size * 11 / 10)) ||
    fail "the installed programs give its size as $size KB, its files are $files_size KB"
echo "Installed over the earlier version: $(cd "$installed" && find . -type f | wc -l) files," \
    "the Start menu entry, $size KB among the installed programs"

# Started without any setting of the tests: the window shows within a minute. The prefix's
# processes are gone first, since Wine's desktop takes the display it was started with.
/usr/lib/wine/wineserver64 -w
exec 8< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb=$!
trap 'kill "$xvfb"; /usr/lib/wine/wineserver64 -k' EXIT
read -r display <&8
export DISPLAY=:$display
window=$(startProgram) ||
    fail "the installed program shows no window"
echo "Started: the window shows"
bash "$here/use-installed.sh" "$build" "$window"
status=0
wine "$package_installer" /S || status=$?
[ "$status" -eq 2 ] || fail "an install while the program runs ends with $status, not 2"
installedAsBuilt "$installed"
xdotool search --onlyvisible --name '^Vexmor link parser$' >/dev/null ||
    fail "the program's window is gone after an install that gave up"
echo "While the program runs another install gives up and changes nothing"
/usr/lib/wine/wineserver64 -k

# Started anew with a JPEG picture as the desktop's wallpaper, as Windows' own are (apart from
# the use above, which keeps to the desktop colour): the window shows it behind its boxes.
wallpaper=c04010
convert -size 1024x768 "xc:#$wallpaper" "$WINEPREFIX/drive_c/wallpaper.jpg"
wine reg add 'HKCU\Control Panel\Desktop' /v Wallpaper /t REG_SZ /d 'C:\wallpaper.jpg' /f \
    >/dev/null
window=$(startProgram) ||
    fail "the installed program shows no window with a JPEG wallpaper"
# the colour that the window shows right of its panel, above the boxes, as RRGGBB
shown() {
    import -window "$window" -crop 1x1+300+4 -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-F]\{6\}' | tr -d '#'
}
# showsWallpaper: that colour is the wallpaper's, each channel within a JPEG's few steps of it
showsWallpaper() {
    local colour channel difference
    colour=$(shown)
    [ -n "$colour" ] || return 1
    for channel in 0 2 4; do
        difference=$((16#${colour:channel:2} - 16#${wallpaper:channel:2}))
        ((difference <= 8 && difference >= -8)) || return 1
    done
}
deadline=$((SECONDS + 30))
until showsWallpaper; do
    ((SECONDS < deadline)) ||
        fail "the window shows $(shown) behind its boxes, not the JPEG wallpaper's $wallpaper"
    sleep 0.1
done
# A read's thread that ends badly takes the program down just after the picture came.
sleep 2
xdotool search --onlyvisible --name '^Vexmor link parser$' >/dev/null ||
    fail "the program's window is gone after it read the JPEG wallpaper"
echo "Started with a JPEG wallpaper: the window shows it behind its boxes"
/usr/lib/wine/wineserver64 -k
kill "$xvfb"
trap - EXIT
unset DISPLAY

run "$installed/Uninstall.exe" /S
[ ! -e "$installed" ] || fail "left after uninstalling: $(cd "$installed" && find . | tr '\n' ' ')"
[ ! -e "$(dirname "$installed")" ] || fail "left after uninstalling: the folder Tovrel"
[ ! -e "$entry" ] || fail "left after uninstalling: the Start menu entry"
[ -z "$(listed HKLM DisplayName)" ] ||
    fail "left after uninstalling: the entry among the installed programs"
echo "Uninstalled: nothing left"

own="$WINEPREFIX/drive_c/Apps"
installed="$own/Vexmor"
entry="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
entry="$entry/Vexmor link parser.lnk"
mkdir "$own"
# NSIS takes /D= only unquoted: a folder without blanks
run "$package_installer" /S /CurrentUser '/D=C:\Apps\Vexmor'
run "$package_installer" /S /CurrentUser
installedAsBuilt "$installed"
[ -f "$entry" ] || fail "no Start menu entry of the user's"
[ "$(listed HKCU InstallLocation)" = 'C:\Apps\Vexmor' ] ||
    fail "not listed among the user's installed programs in C:\\Apps"
[ -z "$(listed HKLM DisplayName)" ] || fail "a user's install is listed for all users"
run "$installed/Uninstall.exe" /CurrentUser /S
[[ -d $own && -z $(ls -A "$own") ]] ||
    fail "after uninstalling, the user's own folder Apps holds: $(ls -A "$own" 2>&1)"
[ ! -e "$entry" ] || fail "left after uninstalling: the user's Start menu entry"
[ -z "$(listed HKCU DisplayName)" ] ||
    fail "left after uninstalling: the entry among the user's installed programs"
echo "For the current user: installed twice into the folder of the user's choice, uninstalled" \
    "with its parent left as it was"
/usr/lib/wine/wineserver64 -w
rm -rf "$WINEPREFIX"
