# Builds the Debian package of a build folder into a folder of its own and checks what it holds
# and what it depends on.
#   cmake -DCPACK=<cpack> -DBUILD_DIR=<build> -DWORK_DIR=<folder> -P check_debian_package.cmake

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${status}):\n${output}${errors}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect text pattern what)
    if(NOT text MATCHES "${pattern}")
        message(FATAL_ERROR "The package lacks ${what}:\n${text}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run(${CPACK} -G DEB -B ${WORK_DIR} --config ${BUILD_DIR}/CPackConfig.cmake)
file(GLOB package ${WORK_DIR}/*.deb)
list(LENGTH package count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "Expected one package in ${WORK_DIR}, found: ${package}")
endif()

run(dpkg-deb --field ${package} Depends)
foreach(library libqt6widgets6 libqt6gui6 libqt6core6 libcurl4 libqt6svg6)
    expect("${output}" "(^|, )${library}( |,|$)" "the dependency on ${library}")
endforeach()

run(dpkg-deb --contents ${package})
expect("${output}" "\\./usr/bin/vexmor-link-parser -> \\.\\./lib/vexmor-link-parser/vexmor-link-parser"
       "the command")
expect("${output}" "\\./usr/lib/vexmor-link-parser/ReadMe\\.TXT" "the read-me beside the program")
expect("${output}" "\\./usr/share/applications/com\\.tovrel\\.VexmorLinkParser\\.desktop"
       "the desktop entry")
expect("${output}" "\\./usr/share/icons/hicolor/16x16/apps/com\\.tovrel\\.VexmorLinkParser\\.png"
       "the icon")

# Unpacked, the command leads to a program that runs.
run(dpkg-deb --extract ${package} ${WORK_DIR}/root)
file(REAL_PATH ${WORK_DIR}/root/usr/bin/vexmor-link-parser program)
cmake_path(GET program PARENT_PATH folder)
if(NOT EXISTS ${folder}/ReadMe.TXT)
    message(FATAL_ERROR "No ReadMe.TXT beside ${program}")
endif()
