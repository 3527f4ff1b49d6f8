# shellcheck shell=bash
# Sourced by the scripts that configure a build: the settings a person gives them.
#   VEXMOR_CMAKE_ARGS   more arguments for cmake's configure step, one a line, blanks inside a
#                       line kept (-DCMAKE_CXX_FLAGS=-O2 -g is one argument); they come out as
#                       the array vexmor_cmake_args
#
#   source tools/settings.sh
vexmor_cmake_args=()
while read -r argument; do
    [ -z "$argument" ] || vexmor_cmake_args+=("$argument")
done <<<"${VEXMOR_CMAKE_ARGS:-}"
unset argument
