# cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<project> [-DCHECK_ONLY=1] -P RunClangFormat.cmake
# Applies .clang-format to the C++ sources of src/, tests/ and bench/, or with CHECK_ONLY only
# checks them.
file(GLOB_RECURSE files
    ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h
    ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
    ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h)
if(CHECK_ONLY)
    set(arguments --dry-run --Werror)
else()
    set(arguments -i)
endif()
execute_process(COMMAND ${CLANG_FORMAT} ${arguments} ${files}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Not laid out as .clang-format says; `cmake --build build --target format` "
                        "lays it out")
endif()
