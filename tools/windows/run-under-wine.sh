#!/usr/bin/env bash
# Runs a Windows program under Wine as CTest's CMAKE_CROSSCOMPILING_EMULATOR: in a Wine prefix of
# its own that says Windows 10 in Russian (Wine takes the language and the ANSI code page, 1251,
# from the Linux locale: one of the prefix's own), with the Qt, libcurl and MinGW runtime folders
# on the program's PATH, and the test's QT_* variables passed on (Wine drops every variable
# starting with QT_ and hands on those starting with WINEQT_ without that WINE).
#
#   run-under-wine.sh PROGRAM.exe [ARGUMENTS...]
# VEXMOR_WINE_PATH: the folders for PATH, as Linux paths separated by ':'.
# WINEPREFIX: the prefix (default ~/.cache/vexmor-windows/wine), made on first use.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-${VEXMOR_WINDOWS_CACHE:-$HOME/.cache/vexmor-windows}/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# QTest writes to the debugger's stream on Windows unless told otherwise
export WINEQT_FORCE_STDERR_LOGGING=1
for variable in $(compgen -e); do
    case $variable in QT_*) export "WINE$variable=${!variable}" ;; esac
done
windows_path=()
IFS=: read -ra folders <<<"${VEXMOR_WINE_PATH:-}"
for folder in "${folders[@]}"; do
    # Wine's drive Z: is the Linux root
    windows_path+=("Z:${folder//\//\\}")
done
[ -z "${WINEPATH:-}" ] || windows_path+=("$WINEPATH")
WINEPATH=$(IFS=';' && echo "${windows_path[*]}")
export WINEPATH

bash "$here/wine-prefix.sh"
exec env LOCPATH="$WINEPREFIX/locale" LC_ALL=ru_RU.UTF-8 /usr/lib/wine/wine64 "$@"
