#!/usr/bin/env bash
# Builds the program and the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# in ./build-asan and runs the suite there. No report is tolerated: the first one aborts its
# process (a crash, which no test takes for an expected failure of a child program), and
# AddressSanitizer's and LeakSanitizer's reports are also written to files, so that one from a
# child process whose test would pass all the same fails the run. This build names the site's
# servers as long as a real site may (the main build has the short defaults), so that the
# manual pages and the package are checked for such names too.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/settings.sh
root=$PWD
build="build-asan"
sanitizers="-fsanitize=address,undefined"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DVEXMOR_WERROR="${VEXMOR_WERROR:-OFF}" \
    -DPageHost=www.newsletter.wallpapers.vexmor.test \
    -DPictureHost=img.pictures.wallpapers.vexmor.test "${vexmor_cmake_args[@]}"
cmake --build "$build" --parallel "$vexmor_jobs"

reports=$root/$build/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"

status=0
(cd "$build" && ctest --output-on-failure -j "$vexmor_jobs") || status=$?
if compgen -G "$reports/*" >/dev/null; then
    echo "check-sanitizers: sanitizer reports:" >&2
    cat "$reports"/* >&2
    status=1
fi
exit "$status"
