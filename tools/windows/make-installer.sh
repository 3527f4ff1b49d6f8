#!/usr/bin/env bash
# Makes the Windows installer and the zip of the program's folder from a Windows build:
#   <build>/vexmor-link-parser-<version>-setup.exe
#   <build>/vexmor-link-parser-<version>-windows-x64.zip  (the folder "Vexmor link parser")
# The folder is what `cmake --install` puts in place (cmake/Windows.cmake), stripped, the DLLs
# too; the installer installs exactly its files (tools/windows/build-installer.sh).
#
#   bash tools/windows/make-installer.sh BUILD_FOLDER
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
source "$here/package-names.sh" "$build"

rm -rf "$build/installer"
cmake --install "$build" --prefix "$package_folder" --strip >/dev/null
bash "$here/build-installer.sh" "$package_folder" "$package_version" "$build/A_MAIN.ico" \
    "$package_installer"
rm -f "$package_zip"
(cd "$(dirname "$package_folder")" && zip -qr -X "$package_zip" "$(basename "$package_folder")")
echo "Installer: $package_installer"
echo "Zip: $package_zip"
