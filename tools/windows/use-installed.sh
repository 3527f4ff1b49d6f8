#!/usr/bin/env bash
# Uses the installed program under Wine as a person does, on the display $DISPLAY where its
# window WINDOW shows (tools/windows/check-installer.sh starts it): a newsletter link pasted into
# the upper box and Enter gives the direct link in the lower box; then a link to a picture on a
# loopback server, downloaded with the upper box's button through the native Save As dialog
# (answered with the keyboard), gives the picture's bytes and the hidden and writable
# Descript.ion with its line. Texts go in and out through the clipboard, since xdotool's typing
# drops characters under Wine.
#
#   bash tools/windows/use-installed.sh BUILD_FOLDER WINDOW
set -euo pipefail

build=$(cd "$1" && pwd)
window=$2
: "${WINEPREFIX:?}" "${DISPLAY:?}"
fail() {
    echo "use-installed: $*" >&2
    exit 1
}
host() {
    sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt"
}
clip() {
    printf %s "$1" | xclip -selection clipboard >/dev/null 2>&1
}
paste() {
    clip "$1"
    xdotool key --clearmodifiers ctrl+a ctrl+v
}
copied() {
    clip ''
    xdotool key --clearmodifiers ctrl+a ctrl+c
    sleep 1
    xclip -selection clipboard -o
}
# There is no window manager: the window is given the keyboard. A message box of Wine's takes
# it only with a click as well, which the program's window must not get: after one it takes no
# more keys from xdotool.
focus() {
    xdotool windowfocus --sync "$1"
    [ "${2:-}" != click ] || xdotool mousemove --window "$1" 4 4 click 1
    sleep 1
}
# the newest window of that name once it shows
shown() {
    local windows
    for _ in $(seq 60); do
        windows=$(xdotool search --onlyvisible --name "$1" || true)
        [ "$(wc -w <<<"$windows")" -ge "$2" ] && break
        sleep 1
    done
    [ "$(wc -w <<<"$windows")" -ge "$2" ] || fail "no window \"$1\""
    tail -1 <<<"$windows"
}

focus "$window"
link="http://$(host PageHost)/download.php?path=nature/sea&img=wave.jpg"
paste "$link"
xdotool key Return
direct=$(
    xdotool key --clearmodifiers Tab Tab
    copied
)
[ "$direct" = "http://$(host PictureHost)/nature/sea/img/sea_wave.jpg" ] ||
    fail "Enter on \"$link\" gives \"$direct\" in the lower box"
echo "Used: Enter converts the link into $direct"

site=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; rm -rf "$site"' EXIT
head -c 300000 /dev/urandom >"$site/wave.jpg"
exec 7< <(cd "$site" && exec python3 -u -m http.server --bind 127.0.0.1 0 2>/dev/null)
server=$!
read -r announcement <&7
port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' <<<"$announcement")
[ -n "$port" ] || fail "the loopback server says \"$announcement\""

folder=$WINEPREFIX/drive_c/pictures
mkdir -p "$folder"
picture_url="http://127.0.0.1:$port/wave.jpg"
xdotool key --clearmodifiers shift+Tab shift+Tab
paste "$picture_url"
xdotool key --clearmodifiers Tab space
# The native dialog has the caption of Qt's own ("Сохранить как"), by which it is found here.
# Ctrl+A selects nothing in the file name box of Wine's dialog, which holds the proposed name.
focus "$(shown '^Сохранить как$' 1)"
clip 'C:\pictures\wave.jpg'
xdotool key --clearmodifiers End shift+Home ctrl+v Return
# The question after the download (another window of the program's title) is answered "Cancel".
focus "$(shown 'Vexmor link parser$' 2)" click
xdotool key --clearmodifiers Escape
sleep 2

cmp -s "$site/wave.jpg" "$folder/wave.jpg" || fail "the downloaded file differs from the served one"
[ -f "$folder/Descript.ion" ] || fail "no Descript.ion beside the downloaded file"
printf '"wave.jpg"  %s\r\n' "$picture_url" | cmp -s - "$folder/Descript.ion" ||
    fail "Descript.ion holds: $(cat -A "$folder/Descript.ion")"
attributes=$(/usr/lib/wine/wine64 cmd /c attrib 'C:\pictures\Descript.ion' | tr -d '\r')
attributes=${attributes%%C:*}
[[ $attributes == *H* && $attributes != *R* ]] ||
    fail "Descript.ion's attributes are \"$attributes\", not hidden and writable"
# Wine has no NTFS streams, and its volumes say so (no FILE_NAMED_STREAMS): the program leaves
# the mark out there, as on a FAT volume, instead of writing a file named
# "wave.jpg:Zone.Identifier" (what a write to the stream would make under Wine). The stream's
# bytes are checked by tst_windows_platform.
[ ! -e "$folder/wave.jpg:Zone.Identifier" ] ||
    fail "a file \"wave.jpg:Zone.Identifier\" stands in for the stream Wine does not have"
echo "Used: the download writes the picture and the hidden, writable Descript.ion"
