#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: bugprone and performance checks, each finding an error) over the
# program's own sources that ./build compiles, with that build's compile commands. Any finding
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
commands=build/compile_commands.json
[ -f "$commands" ] || { echo "check-tidy: configure ./build first (tools/setup.sh)" >&2; exit 1; }
# The files of src/ that this platform's build compiles, none of the build's generated ones.
mapfile -t sources < <(sed -n 's|^ *"file": "\(.*\)",\{0,1\}$|\1|p' "$commands" |
                       grep "^$root/src/" | sort -u)
[ "${#sources[@]}" -gt 0 ] || { echo "check-tidy: no sources in $commands" >&2; exit 1; }
printf '%s\n' "${sources[@]}" |
    xargs -P "${VEXMOR_TIDY_JOBS:-$(nproc)}" -n 4 clang-tidy -p build --quiet
