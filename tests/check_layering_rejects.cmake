# The layering check rejects each include of tests/layering_violations and lets the others pass.
# Run as
#   cmake -DCHECK=<check_layering.cmake> -DSOURCE_DIR=<layering_violations> -P check_layering_rejects.cmake

cmake_minimum_required(VERSION 3.25)

set(rejected
    "platform/Platform.cpp includes ../gui/DropText.h: a layer above its own"
    "platform/DesktopBackground.cpp includes platform/linux/Follower.h: a system's file from outside it"
    "platform/linux/Follower.cpp includes platform/windows/SystemMessage.h: another system's file"
    "platform/windows/WindowsPlatform.cpp includes ../linux/Follower.h: another system's file"
    "gui/DropText.cpp includes platform/linux/Follower.h: a system's file from outside it"
    "LinkConversion.cpp includes frmMain.h: the window from outside it"
    "libraries/TovrelSupport/TovrelSupport.cpp includes libraries/Quillet/CurlUrl.h: the component library"
)
# What must not be named: the window shown by modMain, the window's own file, an include of its own
# folder, and the component library using the support library.
set(allowed "  modMain.cpp includes" "  frmMainBusy.cpp includes" "includes Follower.h:"
    "  libraries/Quillet/CurlUrl.cpp includes")

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "The layering check passed what it must reject:\n${output}")
endif()
foreach(expected IN LISTS rejected)
    string(FIND "${output}" "${expected}" at)
    if(at LESS 0)
        message(FATAL_ERROR "The layering check did not reject \"${expected}\":\n${output}")
    endif()
endforeach()
foreach(unexpected IN LISTS allowed)
    string(FIND "${output}" "${unexpected}" at)
    if(NOT at LESS 0)
        message(FATAL_ERROR "The layering check rejected an allowed include (${unexpected}):\n${output}")
    endif()
endforeach()
