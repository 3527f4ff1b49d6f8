# Builds the Debian package of a build folder into a folder of its own and checks what it holds,
# what it depends on, that the distribution's checkers accept it, and that the unpacked program
# answers its command line.
#   cmake -DCPACK=<cpack> -DBUILD_DIR=<build> -DWORK_DIR=<folder> -DAPP_ID=<id>
#         -DDISPLAY_VERSION=<version as the About box shows it> -DHARDENED=<1 for a release build>
#         -P check_debian_package.cmake

# Runs a command that must succeed; its output and errors in `output` and `errors`.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${status}):\n${output}${errors}")
    endif()
    set(output "${output}" PARENT_SCOPE)
    set(errors "${errors}" PARENT_SCOPE)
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
run(dpkg-deb --field ${package} Version)
string(STRIP "${output}" package_version)
string(REGEX REPLACE "-[^-]+$" "" release "${package_version}")

run(dpkg-deb --contents ${package})
set(contents "${output}")
set(doc "\\./usr/share/doc/vexmor-link-parser")
expect("${contents}" "\\./usr/bin/vexmor-link-parser -> \\.\\./lib/vexmor-link-parser/vexmor-link-parser"
       "the command")
expect("${contents}" "\\./usr/lib/vexmor-link-parser/ReadMe\\.TXT" "the read-me beside the program")
expect("${contents}" "${doc}/ReadMe\\.TXT -> \\.\\./\\.\\./\\.\\./lib/vexmor-link-parser/ReadMe\\.TXT"
       "the read-me's link in the documentation folder")
expect("${contents}" "${doc}/changelog\\.Debian\\.gz" "the changelog")
expect("${contents}" "${doc}/copyright" "the copyright")
foreach(size 16x16 32x32 48x48 64x64 128x128 256x256)
    expect("${contents}" "\\./usr/share/icons/hicolor/${size}/apps/${APP_ID}\\.png" "the ${size} icon")
endforeach()
expect("${contents}" "\\./usr/share/icons/hicolor/scalable/apps/${APP_ID}\\.svg" "the scalable icon")

# The distribution's own checkers; lintian's overrides for this program are inside the package.
run(lintian --fail-on error,warning ${package})

run(dpkg-deb --extract ${package} ${WORK_DIR}/root)
set(root ${WORK_DIR}/root)
run(appstreamcli validate --no-net ${root}/usr/share/metainfo/${APP_ID}.metainfo.xml)
run(desktop-file-validate ${root}/usr/share/applications/${APP_ID}.desktop)
if(NOT output STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate:\n${output}")
endif()

# The manual pages render without a warning, in a UTF-8 locale as the Russian one needs.
foreach(page man1 ru/man1)
    run(${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80
        man --warnings -l ${root}/usr/share/man/${page}/vexmor-link-parser.1.gz)
    if(NOT errors STREQUAL "")
        message(FATAL_ERROR "The manual page ${page} has warnings:\n${errors}")
    endif()
endforeach()

run(gzip -dc ${root}/usr/share/doc/vexmor-link-parser/changelog.Debian.gz)
expect("${output}" "^vexmor-link-parser \\(${package_version}\\) " "the changelog of this version")

# The program is stripped, and a release build's is hardened.
file(REAL_PATH ${root}/usr/bin/vexmor-link-parser program)
if(HARDENED)
    run(readelf --dynamic ${program})
    expect("${output}" "FLAGS_1\\)[^\n]* NOW PIE" "a position-independent program bound at start")
    run(readelf --program-headers ${program})
    expect("${output}" "GNU_RELRO" "read-only relocations")
    run(readelf --dyn-syms --wide ${program})
    expect("${output}" "__stack_chk_fail" "the stack protector")
    expect("${output}" "__[a-z]+_chk@" "the checked buffer functions")
endif()
run(file ${program})
expect("${output}" ", stripped" "a stripped program")

# Unpacked, the command leads to a program that runs, with its read-me beside it.
cmake_path(GET program PARENT_PATH folder)
if(NOT EXISTS ${folder}/ReadMe.TXT)
    message(FATAL_ERROR "No ReadMe.TXT beside ${program}")
endif()

# --help and --version answer without a display: with the X11 platform asked for and no X
# server to be had, a program that opened its window would fail.
set(no_display ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)
run(${no_display} ${root}/usr/bin/vexmor-link-parser --version)
expect("${output}" "^Vexmor link parser, версия ${DISPLAY_VERSION} \\(${release}\\)\n$"
       "--version with the About box's and the package's version")
run(${no_display} ${root}/usr/bin/vexmor-link-parser --help)
expect("${output}" "^Использование: vexmor-link-parser " "--help's usage line")
expect("${output}" "--version" "--help's list of options")
execute_process(COMMAND ${no_display} ${root}/usr/bin/vexmor-link-parser --no-such-option
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 2 OR NOT errors MATCHES "неизвестный параметр «--no-such-option»")
    message(FATAL_ERROR "An unknown option gave status ${status}:\n${output}${errors}")
endif()
