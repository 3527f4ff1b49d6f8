#!/usr/bin/env bash
# Installs the Debian packages of tools/debian-packages.txt that are missing, then configures
# and builds the program in ./build. Works as root and, for a user, through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=$(grep -v '^\s*#' tools/debian-packages.txt | tr -s ' \n' ' ')
missing=()
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja ${VEXMOR_CMAKE_ARGS:-}
cmake --build build
