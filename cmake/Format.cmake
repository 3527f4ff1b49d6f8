# `format` applies .clang-format to the C++ sources of the program, its tests and benchmarks;
# `format-check` changes nothing and fails, naming the lines, where a file does not follow it
# (tools/check).
find_program(CLANG_FORMAT clang-format)
if(CLANG_FORMAT)
    foreach(target IN ITEMS format format-check)
        add_custom_target(${target}
            COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${CLANG_FORMAT} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                    -DCHECK_ONLY=$<STREQUAL:${target},format-check>
                    -P ${PROJECT_SOURCE_DIR}/cmake/RunClangFormat.cmake
            VERBATIM)
    endforeach()
endif()
