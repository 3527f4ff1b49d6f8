# Fails when a file of src/ includes a header of a layer above its own. Run as
#   cmake -DSOURCE_DIR=<src> -P check_layering.cmake
# A layer is known by the folder of the file; each may include its own headers and those of the
# layers that it lists. Generated headers of the build belong to the program.

cmake_minimum_required(VERSION 3.25)

set(may_include_libraries libraries)
set(may_include_platform libraries platform)
set(may_include_gui libraries platform gui)
set(may_include_program libraries platform gui program)
set(may_include_executable libraries platform gui program executable)

function(layer_of path out)
    if(path MATCHES "^libraries/")
        set(${out} libraries PARENT_SCOPE)
    elseif(path MATCHES "^platform/")
        set(${out} platform PARENT_SCOPE)
    elseif(path MATCHES "^gui/")
        set(${out} gui PARENT_SCOPE)
    elseif(path STREQUAL "main.cpp")
        set(${out} executable PARENT_SCOPE)
    else()
        set(${out} program PARENT_SCOPE)
    endif()
endfunction()

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "SOURCE_DIR must name the src folder")
endif()
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp
     ${SOURCE_DIR}/*.h.in)
set(violations "")
foreach(file IN LISTS files)
    layer_of(${file} own)
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header
               "${line}")
        # Only the program's own headers have a layer: those beside the including file or under
        # src/, and the build's generated ones (SiteConfig.h).
        get_filename_component(folder ${file} DIRECTORY)
        if(folder AND EXISTS ${SOURCE_DIR}/${folder}/${header})
            set(target ${folder}/${header})
        elseif(EXISTS ${SOURCE_DIR}/${header} OR EXISTS ${SOURCE_DIR}/${header}.in)
            set(target ${header})
        else()
            continue()
        endif()
        layer_of(${target} theirs)
        if(NOT theirs IN_LIST may_include_${own})
            string(APPEND violations "\n  ${file} (${own}) includes ${header} (${theirs})")
        endif()
    endforeach()
endforeach()
if(violations)
    message(FATAL_ERROR "A layer includes a layer above its own:${violations}")
endif()
list(LENGTH files count)
message(STATUS "Layering holds in ${count} files")
