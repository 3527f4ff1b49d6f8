#!/usr/bin/env bash
# Runs shellcheck over the project's shell scripts: the files whose first line starts a shell
# (tools/check, .ci/run, ... have no .sh) and the files named *.sh, the sourced ones among them,
# which name their shell with a directive; the build folders are left out. Any finding fails
# the run. A finding that is a deliberate choice is turned off at its line, with the reason:
#   # shellcheck disable=SC2034 # read by the script that sources this file
#
#   bash tools/check-scripts.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts=()
while IFS= read -r -d '' file; do
    if [[ $file == *.sh ]] || head -n1 "$file" | grep -qE '^#!.*\b(ba|da)?sh\b'; then
        scripts+=("$file")
    fi
done < <(find . \( -name .git -o -path './build*' \) -prune -o -type f -print0 | sort -z)
[ "${#scripts[@]}" -gt 0 ] || { echo "check-scripts: no shell scripts found" >&2; exit 1; }
shellcheck "${scripts[@]}"
