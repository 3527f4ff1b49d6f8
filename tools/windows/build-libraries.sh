#!/usr/bin/env bash
# Cross-builds the libraries the Windows program needs for x86_64-w64-mingw32 from Debian's own
# source packages, with Debian's patches (its security fixes among them) applied:
#   qt    a minimal shared Qt (Core, Gui, Widgets, Test, the Windows and offscreen platform
#         plugins, the JPEG decoder) of the host Qt's version, whose moc, rcc and uic it uses;
#         With it, Qt's Russian texts (qtbase_ru.qm) in its translations folder;
#   curl  libcurl with Schannel, Windows' own TLS, and no other dependency.
# Each result is cached under $VEXMOR_WINDOWS_CACHE (~/.cache/vexmor-windows) in a folder keyed
# by version and flags; a later run with the same key only prints it.
#
#   bash tools/windows/build-libraries.sh qt|curl      prints the installed prefix
set -euo pipefail
shopt -s inherit_errexit

here=$(cd "$(dirname "$0")" && pwd)
toolchain=$(cd "$here/../../cmake" && pwd)/WindowsToolchain.cmake
cache=${VEXMOR_WINDOWS_CACHE:-$HOME/.cache/vexmor-windows}
# VEXMOR_JOBS: how many jobs each build runs
source "$here/../settings.sh"

qtFlags=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_network=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_concurrent=OFF
    -DINPUT_opengl=no
    -DFEATURE_vulkan=OFF
    # Debian's +dfsg tarball leaves out 3rdparty/wintab
    -DFEATURE_tabletevent=OFF
    # without Direct2D, qwindows.dll fails to link unless DirectWrite 3 is off too
    -DFEATURE_direct2d=OFF
    -DFEATURE_directwrite3=OFF
    # Qt's bundled copies: the MinGW sysroot has none of these libraries
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_libpng=OFF
    -DFEATURE_system_libjpeg=OFF
    -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_zstd=OFF
)

curlFlags=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DBUILD_CURL_EXE=OFF
    -DBUILD_TESTING=OFF
    -DCURL_USE_SCHANNEL=ON
    -DCURL_USE_OPENSSL=OFF
    -DCURL_ZLIB=OFF
    -DCURL_BROTLI=OFF
    -DCURL_ZSTD=OFF
    -DUSE_NGHTTP2=OFF
    -DCURL_USE_LIBSSH2=OFF
    -DUSE_LIBIDN2=OFF
    -DCURL_DISABLE_LDAP=ON
    -DENABLE_MANUAL=OFF
)

# Debian's last two patches rename the library for its GnuTLS and NSS flavours
revertCryptoFlavours() {
    local patch
    for patch in 99_nss 90_gnutls; do
        patch -R -p1 -s -d "$1" <"$1/debian/patches/$patch.patch"
    done
}

# cachedBuild NAME SOURCE_PACKAGE VERSION PREPARE FLAGS...
cachedBuild() {
    local name=$1 package=$2 version=$3 prepare=$4
    shift 4
    local key prefix work source
    key=$(printf '%s\n' "$version" "$@" "$(cat "$toolchain")" \
        "$(x86_64-w64-mingw32-g++-posix -dumpfullversion)" | sha256sum | cut -c1-12)
    prefix=$cache/$name-${version%%+*}-$key
    if [ ! -f "$prefix/.complete" ]; then
        work=$cache/work/$name-$key
        rm -rf "$work" "$prefix"
        mkdir -p "$work"
        source=$(bash "$here/fetch-source.sh" "$package=$version" "$work")
        [ -z "$prepare" ] || "$prepare" "$source"
        echo "Building $name $version for Windows in $work ($vexmor_jobs jobs)" >&2
        cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work/configure.log" 2>&1 ||
            { tail -40 "$work/configure.log" >&2; exit 1; }
        cmake --build "$work/build" --parallel "$vexmor_jobs" >"$work/build.log" 2>&1 ||
            { grep -B5 -A20 -m3 'FAILED\|error:' "$work/build.log" >&2; exit 1; }
        cmake --install "$work/build" >"$work/install.log" 2>&1 ||
            { tail -40 "$work/install.log" >&2; exit 1; }
        printf '%s\n' "$package $version" "$@" >"$prefix/.complete"
        rm -rf "$work"
    fi
    echo "$prefix"
}

# the newest source of a package in the machine's own Debian suites
newestSource() {
    local apt_dir=$cache/apt
    bash "$here/fetch-source.sh" --update-only >/dev/null
    apt-cache -o "Dir::Etc::sourcelist=$apt_dir/sources.list" \
        -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d" -o "Dir::State::Lists=$apt_dir/lists" \
        -o "Dir::Cache=$apt_dir/cache" showsrc "$1" |
        sed -n 's/^Version: //p' | sort -V | tail -1
}

# addQtTranslations QT_PREFIX: Qt's Russian texts beside the libraries, from Debian's
# qt6-translations-l10n of the same Qt version (the files are the same on every platform)
addQtTranslations() {
    mkdir -p "$1/translations"
    cp /usr/share/qt6/translations/qtbase_ru.qm "$1/translations/"
}

case ${1:-} in
qt)
    # the host Qt's own Debian version: its tools must match the libraries built
    qt_prefix=$(cachedBuild qt qt6-base "$(dpkg-query -W -f='${source:Version}' qt6-base-dev)" "" \
        "${qtFlags[@]}")
    addQtTranslations "$qt_prefix"
    echo "$qt_prefix"
    ;;
curl) cachedBuild curl curl "$(newestSource curl)" revertCryptoFlavours "${curlFlags[@]}" ;;
*)
    echo "usage: $0 qt|curl" >&2
    exit 2
    ;;
esac
