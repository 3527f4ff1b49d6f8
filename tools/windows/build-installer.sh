#!/usr/bin/env bash
# Makes an installer (tools/windows/installer.nsi) of a program's folder: it installs exactly
# the folder's files and its uninstaller removes exactly those.
#
#   bash tools/windows/build-installer.sh FOLDER VERSION ICON OUTFILE
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
folder=$(cd "$1" && pwd)
version=$2
icon=$3
installer=$4
lists=$(mktemp -d)
trap 'rm -rf "$lists"' EXIT

# NSIS wants Windows separators in $INSTDIR's paths; every folder is made before its files.
# installed ./PATH: where PATH of the folder is installed ("." is $INSTDIR itself)
installed() {
    local path=${1#.}
    printf '%s' "\$INSTDIR${path//\//\\}"
}
(
    cd "$folder"
    find . -mindepth 1 -type d | sort | while read -r dir; do
        echo "CreateDirectory \"$(installed "$dir")\""
    done
    find . -type f | sort | while read -r file; do
        echo "SetOutPath \"$(installed "$(dirname "$file")")\""
        echo "File \"$folder/${file#./}\""
    done
) >"$lists/install-files.nsh"
(
    cd "$folder"
    find . -type f | sort | while read -r file; do
        echo "Delete \"$(installed "$file")\""
    done
    find . -mindepth 1 -type d | sort -r | while read -r dir; do
        echo "RMDir \"$(installed "$dir")\""
    done
) >"$lists/uninstall-files.nsh"

makensis -V2 -DVERSION="$version" -DOUTFILE="$installer" -DICON="$icon" \
    -DINSTALL_FILES="$lists/install-files.nsh" -DUNINSTALL_FILES="$lists/uninstall-files.nsh" \
    "$here/installer.nsi"
