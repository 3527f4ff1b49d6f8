# shellcheck shell=bash
# Sourced: sets what configuring a Windows build needs, given the prefixes of the cross-built Qt
# and libcurl (tools/windows/build-libraries.sh):
#   VEXMOR_WINDOWS_CMAKE_ARGS   the arguments for cmake -S . -B <folder>
#   VEXMOR_MINGW_RUNTIME        MinGW's runtime DLL folders (libstdc++, libgcc, libssp, winpthread)
#
#   source tools/windows/environment.sh QT_PREFIX CURL_PREFIX
vexmor_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
VEXMOR_MINGW_RUNTIME="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)");/usr/x86_64-w64-mingw32/lib"
# shellcheck disable=SC2034 # read by the script that sources this file
VEXMOR_WINDOWS_CMAKE_ARGS=(
    -DCMAKE_TOOLCHAIN_FILE="$vexmor_root/cmake/WindowsToolchain.cmake"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_PREFIX_PATH="$1;$2"
    -DCMAKE_FIND_ROOT_PATH="$1;$2"
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DVEXMOR_MINGW_RUNTIME_FOLDERS="$VEXMOR_MINGW_RUNTIME"
)
unset vexmor_root
