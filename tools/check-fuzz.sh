#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, under AddressSanitizer and UndefinedBehaviorSanitizer,
# in ./build-fuzz, and runs each for a short time over its seed corpus (tests/fuzz/corpus).
# VEXMOR_FUZZ_SECONDS sets how long each target runs.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/settings.sh
root=$PWD
build="build-fuzz"
sanitizers="-fsanitize=address,undefined"

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DVEXMOR_FUZZING=ON -DVEXMOR_FUZZ_SECONDS="${VEXMOR_FUZZ_SECONDS:-10}" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DVEXMOR_WERROR="${VEXMOR_WERROR:-OFF}" \
    "${vexmor_cmake_args[@]}"
cmake --build "$build" --parallel "$vexmor_jobs"

export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cd "$build"
ctest --output-on-failure -j "$vexmor_jobs"
