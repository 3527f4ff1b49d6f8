# shellcheck shell=bash disable=SC2034 # the names are read by the scripts that source this file
# Sourced: the names of what tools/windows/make-installer.sh makes of the Windows build in
# BUILD_FOLDER, from that build's version:
#   package_version, package_folder (the program's folder), package_installer, package_zip
#
#   source tools/windows/package-names.sh BUILD_FOLDER
package_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt")
package_folder="$1/installer/Vexmor link parser"
package_installer=$1/vexmor-link-parser-$package_version-setup.exe
package_zip=$1/vexmor-link-parser-$package_version-windows-x64.zip
