#!/usr/bin/env bash
# Uses the installed program under Wine as a person does, on the display $DISPLAY where its
# window WINDOW shows (tools/windows/check-installer.sh starts it): a newsletter link pasted into
# the upper box and Enter gives the direct link in the lower box; then a link to a picture on a
# loopback server, downloaded with the upper box's button through the native Save As dialog
# (which proposes the picture's name, answered with the keyboard), gives the picture's bytes and
# the hidden and writable Descript.ion with its line. Texts go in and out through Windows' own
# clipboard (tests/support/clipboard_text.cpp, built in BUILD_FOLDER/tests), since xdotool's
# typing drops characters under Wine. Not through the X selection: Wine takes another X
# program's text over later, on a thread of its desktop, so that a paste may come first and get
# the text of before, and a late take-over may empty the clipboard after the program's copy.
# Each step waits, up to a deadline, for what it brings about: the text copied, a window shown or
# closed.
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
# waitFor SECONDS WHAT COMMAND...: until COMMAND succeeds; the run fails, saying WHAT did not
# happen, if it does not within SECONDS
waitFor() {
    local seconds=$1 what=$2 deadline
    shift 2
    deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || fail "$what within $seconds s"
        sleep 0.1
    done
}
host() {
    sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt"
}
clipboard_text=$build/tests/clipboard_text.exe
[ -f "$clipboard_text" ] || fail "no $clipboard_text"
# what the clipboard holds (a program that keeps it open is not waited for forever)
clipboard() {
    timeout 60 /usr/lib/wine/wine64 "$clipboard_text" get || true
}
filled() {
    [ -n "$(clipboard)" ]
}
# the text is on the clipboard once this returns
clip() {
    timeout 60 /usr/lib/wine/wine64 "$clipboard_text" set "$1" ||
        fail "the clipboard did not take \"$1\""
}
paste() {
    clip "$1"
    xdotool key --clearmodifiers ctrl+a ctrl+v
}
# copied WHAT KEYS...: the text that the keys copy from the box WHAT
copied() {
    local what=$1
    shift
    clip ''
    xdotool key --clearmodifiers "$@"
    waitFor 10 "nothing was copied from $what" filled
    clipboard
}
# There is no window manager: the window is given the keyboard. A message box of Wine's takes
# it only with a click as well, which the program's window must not get: after one it takes no
# more keys from xdotool. The keys that follow queue up behind the focus and the click.
focus() {
    xdotool windowfocus --sync "$1"
    [ "${2:-}" != click ] || xdotool mousemove --window "$1" 4 4 click 1
}
# the visible windows of that name, the newest last
named() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null || true
}
# count NAME: how many windows of that name show
count() {
    named "$1" | wc -l
}
atLeast() {
    (($(count "$2") >= $1))
}
only() {
    (($(count "$2") == $1))
}
# the newest window of that name once COUNT of them show
shown() {
    waitFor 60 "no window \"$1\" showed" atLeast "$2" "$1"
    named "$1" | tail -1
}

focus "$window"
link="http://$(host PageHost)/download.php?path=nature/sea&img=wave.jpg"
paste "$link"
pasted=$(copied "the upper box" ctrl+a ctrl+c)
[ "$pasted" = "$link" ] || fail "the upper box holds \"$pasted\" after \"$link\" was pasted"
xdotool key Return
direct=$(copied "the lower box" Tab Tab ctrl+a ctrl+c)
[ "$direct" = "http://$(host PictureHost)/nature/sea/img/sea_wave.jpg" ] ||
    fail "Enter on \"$link\" gives \"$direct\" in the lower box"
echo "Used: Enter converts the link into $direct"

site=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; rm -rf "$site"' EXIT
head -c 300000 /dev/urandom >"$site/wave.jpg"
exec 7< <(cd "$site" && exec python3 -u -m http.server --bind 127.0.0.1 0 2>/dev/null)
server=$!
read -r -t 30 announcement <&7 || fail "the loopback server did not start"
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
dialog=$(shown '^Сохранить как$' 1)
focus "$dialog"
proposed=$(copied "the dialog's file name box" End shift+Home ctrl+c)
[ "$proposed" = wave.jpg ] || fail "the Save As dialog proposes \"$proposed\", not wave.jpg"
clip 'C:\pictures\wave.jpg'
xdotool key --clearmodifiers End shift+Home ctrl+v Return
# The question after the download (another window of the program's title) is answered "Cancel";
# the file and its line are written before it asks.
question=$(shown 'Vexmor link parser$' 2)
focus "$question" click
xdotool key --clearmodifiers Escape
waitFor 30 "the question after the download did not close on Escape" only 1 'Vexmor link parser$'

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
