# Fails when a file of src/ includes what its place in the program may not see. Run as
#   cmake -DSOURCE_DIR=<src> -P check_layering.cmake
# A layer is known by the folder of the file; each may include its own headers and those of the
# layers that it lists. Generated headers of the build belong to the program. Besides the layers:
# - the files of one system (platform/<system>/) include nothing of another system's, and the
#   platform's shared files and the layers above nothing of any system's;
# - only the window's own files, and modMain.cpp that shows it, include the window (frmMain*);
# - the support library (libraries/TovrelSupport/) never includes the component library
#   (libraries/Quillet/).
# An include is judged by the file it names, however it is spelt: beside the including file
# (with any "../") or from src/.

cmake_minimum_required(VERSION 3.25)

set(may_include_libraries libraries)
set(may_include_platform libraries platform)
set(may_include_gui libraries platform gui)
set(may_include_program libraries platform gui program)
set(may_include_executable libraries platform gui program executable)
set(systems linux windows)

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

# The system a platform file belongs to; empty for the shared ones and for other layers.
function(system_of path out)
    set(${out} "" PARENT_SCOPE)
    foreach(system IN LISTS systems)
        if(path MATCHES "^platform/${system}/")
            set(${out} ${system} PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

# Why `file` may not include `target` (both paths from src/); empty when it may.
function(violation_of file target out)
    set(why "")
    layer_of(${file} own)
    layer_of(${target} theirs)
    system_of(${file} own_system)
    system_of(${target} their_system)
    get_filename_component(target_name ${target} NAME)
    if(NOT theirs IN_LIST may_include_${own})
        set(why "a layer above its own (${own} includes ${theirs})")
    elseif(their_system AND NOT their_system STREQUAL own_system)
        if(own_system)
            set(why "another system's file (${own_system} includes ${their_system})")
        else()
            set(why "a system's file from outside it (includes ${their_system})")
        endif()
    elseif(target_name MATCHES "^frmMain" AND NOT file MATCHES "^(frmMain[^/]*|modMain\\.cpp)$")
        set(why "the window from outside it")
    elseif(file MATCHES "^libraries/TovrelSupport/" AND target MATCHES "^libraries/Quillet/")
        set(why "the component library from the support library")
    endif()
    set(${out} "${why}" PARENT_SCOPE)
endfunction()

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "SOURCE_DIR must name the src folder")
endif()
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp
     ${SOURCE_DIR}/*.h.in)
set(violations "")
foreach(file IN LISTS files)
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    get_filename_component(folder ${file} DIRECTORY)
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header
               "${line}")
        # Only the program's own headers have a layer: those beside the including file or under
        # src/, and the build's generated ones (SiteConfig.h).
        set(target "")
        foreach(candidate "${folder}/${header}" "${header}")
            cmake_path(SET candidate NORMALIZE "${candidate}")
            string(REGEX REPLACE "^/" "" candidate "${candidate}")
            if(NOT target AND NOT candidate MATCHES "^\\.\\./" AND
               (EXISTS ${SOURCE_DIR}/${candidate} OR EXISTS ${SOURCE_DIR}/${candidate}.in))
                set(target ${candidate})
            endif()
        endforeach()
        if(NOT target)
            continue()
        endif()
        violation_of(${file} ${target} why)
        if(why)
            string(APPEND violations "\n  ${file} includes ${header}: ${why}")
        endif()
    endforeach()
endforeach()
if(violations)
    message(FATAL_ERROR "An include crosses the program's layering:${violations}")
endif()
list(LENGTH files count)
message(STATUS "Layering holds in ${count} files")
