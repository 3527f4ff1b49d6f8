# shellcheck shell=bash
# Sourced by the scripts that build and test: the settings a person gives them.
#   VEXMOR_JOBS         how many jobs each build or test step runs at once at most: compilers,
#                       tests, clang-tidy's files (default: nproc, the cores this process may
#                       use); it comes out as vexmor_jobs
#   VEXMOR_CMAKE_ARGS   more arguments for cmake's configure step, one a line, blanks inside a
#                       line kept (-DCMAKE_CXX_FLAGS=-O2 -g is one argument); they come out as
#                       the array vexmor_cmake_args
#
#   source tools/settings.sh
vexmor_jobs=${VEXMOR_JOBS:-$(nproc)}
[[ $vexmor_jobs =~ ^[1-9][0-9]*$ ]] ||
    { echo "VEXMOR_JOBS is \"$vexmor_jobs\", not a number of jobs" >&2; exit 2; }
# The step's own settings of before: say so rather than run with more jobs than asked for.
for retired in VEXMOR_TIDY_JOBS VEXMOR_WINDOWS_JOBS; do
    [ -z "${!retired:-}" ] || { echo "$retired is not read; set VEXMOR_JOBS" >&2; exit 2; }
done
unset retired
vexmor_cmake_args=()
while read -r argument; do
    [ -z "$argument" ] || vexmor_cmake_args+=("$argument")
done <<<"${VEXMOR_CMAKE_ARGS:-}"
unset argument
