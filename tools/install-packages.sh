#!/usr/bin/env bash
# Installs the Debian packages of the given lists (one a line, '#' starts a comment) that are
# missing. Works as root and, for a user, through sudo.
#
#   bash tools/install-packages.sh tools/debian-packages.txt [more lists...]
set -euo pipefail

missing=()
lists=$(sed 's/#.*//' "$@")
while read -r package; do
    [ -n "$package" ] || continue
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done <<<"$lists"
[ ${#missing[@]} -gt 0 ] || exit 0
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
# Other installs on the machine may hold dpkg's lock: they are waited for.
wait_for_lock=(-o DPkg::Lock::Timeout=900)
# apt-get update takes the lock of the package lists without that timeout: while another apt
# holds it, the update is tried again, for as long as the install would wait.
for attempt in $(seq 180); do
    if errors=$("${sudo[@]}" apt-get "${wait_for_lock[@]}" update -qq 2>&1 >/dev/null); then
        [ -z "$errors" ] || echo "$errors" >&2
        break
    fi
    if ! grep -q 'Could not get lock' <<<"$errors" || [ "$attempt" -eq 180 ]; then
        echo "$errors" >&2
        exit 1
    fi
    sleep 5
done
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get "${wait_for_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
