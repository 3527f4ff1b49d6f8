#!/usr/bin/env bash
# Installs the Debian packages of tools/debian-packages.txt that are missing (through
# tools/install-packages.sh), then configures and builds the program in ./build: everything, or
# only the targets named (bash tools/setup.sh vexmor-link-parser). Works as root and, for a
# user, through sudo. VEXMOR_WERROR=ON makes every compiler warning an error; VEXMOR_JOBS and
# VEXMOR_CMAKE_ARGS: tools/settings.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/settings.sh

bash tools/install-packages.sh tools/debian-packages.txt

cmake -S . -B build -G Ninja -DVEXMOR_WERROR="${VEXMOR_WERROR:-OFF}" "${vexmor_cmake_args[@]}"
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build build --parallel "$vexmor_jobs" "${targets[@]}"
