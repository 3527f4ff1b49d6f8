# `format` applies .clang-format to the C++ sources of the program, its tests and benchmarks;
# `format-check` changes nothing and fails, naming the lines, where a file does not follow it
# (tools/check).
# Each major version of clang-format lays code out a little differently: the layout is that of
# clang-format 14, Debian 12's, and another version is not taken for it.
set(VEXMOR_CLANG_FORMAT_MAJOR 14)
find_program(CLANG_FORMAT NAMES clang-format-${VEXMOR_CLANG_FORMAT_MAJOR} clang-format)
if(CLANG_FORMAT)
    execute_process(COMMAND ${CLANG_FORMAT} --version OUTPUT_VARIABLE clang_format_version)
    if(NOT clang_format_version MATCHES "version ${VEXMOR_CLANG_FORMAT_MAJOR}\\.")
        message(WARNING "${CLANG_FORMAT} is not clang-format ${VEXMOR_CLANG_FORMAT_MAJOR} "
                        "(${clang_format_version}): the format targets are left out")
        unset(CLANG_FORMAT CACHE)
    endif()
endif()
if(CLANG_FORMAT)
    foreach(target IN ITEMS format format-check)
        add_custom_target(${target}
            COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${CLANG_FORMAT} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                    -DCHECK_ONLY=$<STREQUAL:${target},format-check>
                    -P ${PROJECT_SOURCE_DIR}/cmake/RunClangFormat.cmake
            VERBATIM)
    endforeach()
endif()
