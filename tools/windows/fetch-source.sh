#!/usr/bin/env bash
# Fetches and unpacks a Debian source package with its patches applied (dpkg-source applies
# debian/patches, Debian's security fixes among them), through a private deb-src list: the
# machine's own apt sources, lists and caches are left as they are.
#
#   bash tools/windows/fetch-source.sh PACKAGE[=VERSION] FOLDER   prints the unpacked folder
#   bash tools/windows/fetch-source.sh --update-only              refreshes the private lists
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
apt_dir=${VEXMOR_WINDOWS_CACHE:-$HOME/.cache/vexmor-windows}/apt

mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
# one fetch at a time: the lists are shared
exec 9>"$apt_dir/lock"
flock 9
bash "$here/deb-src-list.sh" >"$apt_dir/sources.list.d/debian-src.sources.new"
if ! cmp -s "$apt_dir/sources.list.d/debian-src.sources"{.new,}; then
    mv "$apt_dir/sources.list.d/debian-src.sources"{.new,}
    rm -f "$apt_dir/lists/"*Sources*
else
    rm "$apt_dir/sources.list.d/debian-src.sources.new"
fi
touch "$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list"
    -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=$(id -un)")
# lists younger than a day are good enough
if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mtime -1 -print -quit)" ]; then
    apt-get "${apt_options[@]}" update -qq >&2
fi
[ "$1" != --update-only ] || exit 0

package=$1
mkdir -p "$2"
cd "$2"
apt-get "${apt_options[@]}" source -qq "$package" >&2
find "$PWD" -mindepth 1 -maxdepth 1 -type d -name "${package%%=*}-*" | head -1
