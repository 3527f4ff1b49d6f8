#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: bugprone, static analyzer and performance checks, each finding an
# error) over the program's own sources that a build compiles, with that build's compile commands:
# ./build, or the build folder given (tools/check-windows gives ./build-windows, whose MinGW
# compiler clang is told the target of). Any finding fails the run. It reads VEXMOR_JOBS files at
# once (tools/settings.sh).
#
#   bash tools/check-tidy.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/settings.sh
root=$PWD
build=${1:-build}
commands=$build/compile_commands.json
[ -f "$commands" ] || { echo "check-tidy: configure $build first (tools/setup.sh)" >&2; exit 1; }
# The files of src/ that this platform's build compiles, none of the build's generated ones.
mapfile -t sources < <(sed -n 's|^ *"file": "\(.*\)",\{0,1\}$|\1|p' "$commands" |
                       grep "^$root/src/" | sort -u)
[ "${#sources[@]}" -gt 0 ] || { echo "check-tidy: no sources in $commands" >&2; exit 1; }
# A MinGW build: clang is told the target, and the C++ library's headers that MinGW's g++ uses,
# which clang does not find beside a compiler named "…-g++-posix". Only Windows' own files are
# read there (platform/windows/): the shared ones compile alike on both systems, since nothing
# outside a system's files holds anything of it (the layering test), and the Linux build's run
# reads them (tools/check).
cross=()
compiler=$(sed -n 's|^ *"command": "\([^ ]*\) .*|\1|p; T; q' "$commands")
if [[ $compiler == *-w64-mingw32-* ]]; then
    mapfile -t sources < <(printf '%s\n' "${sources[@]}" | grep "^$root/src/platform/windows/")
    cross=(--extra-arg-before=--target=x86_64-w64-mingw32)
    while read -r folder; do
        cross+=("--extra-arg=-isystem$folder")
    done < <("$compiler" -E -x c++ -v - </dev/null 2>&1 | grep '^ .*/include/c++')
fi
printf '%s\n' "${sources[@]}" |
    xargs -P "$vexmor_jobs" -n 4 clang-tidy -p "$build" "${cross[@]}" --quiet
