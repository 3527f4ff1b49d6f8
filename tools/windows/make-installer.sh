#!/usr/bin/env bash
# Makes the Windows installer and the zip of the program's folder from a Windows build:
#   <build>/vexmor-link-parser-<version>-setup.exe
#   <build>/vexmor-link-parser-<version>-windows-x64.zip  (the folder "Vexmor link parser")
# The folder is what `cmake --install` puts in place (cmake/Windows.cmake), stripped; the
# installer installs exactly its files and its uninstaller removes exactly those.
#
#   bash tools/windows/make-installer.sh BUILD_FOLDER
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
work=$build/installer
folder="$work/Vexmor link parser"

rm -rf "$work"
cmake --install "$build" --prefix "$folder" --strip >/dev/null

# NSIS wants Windows separators in $INSTDIR's paths; every folder is made before its files.
(
    cd "$folder"
    find . -mindepth 1 -type d | sort | while read -r dir; do
        echo "CreateDirectory \"\$INSTDIR\\$(tr / '\\' <<<"${dir#./}")\""
    done
    find . -type f | sort | while read -r file; do
        echo "SetOutPath \"\$INSTDIR$(dirname "${file#.}" | tr / '\\' | sed 's/^\\$//')\""
        echo "File \"$folder/${file#./}\""
    done
) >"$work/install-files.nsh"
(
    cd "$folder"
    find . -type f | sort | while read -r file; do
        echo "Delete \"\$INSTDIR\\$(tr / '\\' <<<"${file#./}")\""
    done
    find . -mindepth 1 -type d | sort -r | while read -r dir; do
        echo "RMDir \"\$INSTDIR\\$(tr / '\\' <<<"${dir#./}")\""
    done
) >"$work/uninstall-files.nsh"

installer=$build/vexmor-link-parser-$version-setup.exe
makensis -V2 -DVERSION="$version" -DOUTFILE="$installer" -DICON="$build/A_MAIN.ico" \
    -DINSTALL_FILES="$work/install-files.nsh" -DUNINSTALL_FILES="$work/uninstall-files.nsh" \
    "$here/installer.nsi"
zip_file=$build/vexmor-link-parser-$version-windows-x64.zip
rm -f "$zip_file"
(cd "$work" && zip -qr -X "$zip_file" "Vexmor link parser")
echo "Installer: $installer"
echo "Zip: $zip_file"
