# Installation and the Debian package.
#
#   <prefix>/lib/vexmor-link-parser/   the program and ReadMe.TXT (the program's folder, F1)
#   <prefix>/bin/vexmor-link-parser    the command: a link to the program
#   <prefix>/share/applications/       the desktop entry, named after the application id
#   <prefix>/share/icons/hicolor/      the icon in each size
#   <prefix>/share/man/                the manual page, in English and Russian
#   <prefix>/share/metainfo/           what software centres show of the program

include(GNUInstallDirs)

set(VEXMOR_COMMAND vexmor-link-parser)
set(VEXMOR_PROGRAM_FOLDER lib/${VEXMOR_COMMAND})
set(VEXMOR_HOMEPAGE "http://${PageHost}/")
# Software centres fetch the screenshot (docs/screenshot.png) from the program's page.
set(VEXMOR_SCREENSHOT_URL "${VEXMOR_HOMEPAGE}${VEXMOR_COMMAND}/screenshot.png")

# Compresses a file of the build into <file>.gz at build time, as manual pages and Debian's
# changelogs are kept (-n: no name or time inside, so the same source gives the same bytes).
function(vexmor_gzip file)
    add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nkf ${file} DEPENDS ${file} VERBATIM)
    string(MAKE_C_IDENTIFIER "gzip ${file}" target)
    add_custom_target(${target} ALL DEPENDS ${file}.gz)
endfunction()

install(TARGETS vexmor-link-parser RUNTIME DESTINATION ${VEXMOR_PROGRAM_FOLDER})
install(FILES ${PROJECT_BINARY_DIR}/ReadMe.TXT DESTINATION ${VEXMOR_PROGRAM_FOLDER})

# A relative link keeps working wherever the tree is unpacked; the program follows it back to
# its own folder.
install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    message(STATUS \"Installing: \${bin}/${VEXMOR_COMMAND}\")
    file(CREATE_LINK ../${VEXMOR_PROGRAM_FOLDER}/${VEXMOR_COMMAND} \"\${bin}/${VEXMOR_COMMAND}\"
         SYMBOLIC)
")

configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/vexmor-link-parser.desktop.in
               ${PROJECT_BINARY_DIR}/${VEXMOR_APP_ID}.desktop @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${VEXMOR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(icon_folder ${PROJECT_SOURCE_DIR}/resources/icons/A_MAIN)
install(FILES ${icon_folder}/A_MAIN.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VEXMOR_APP_ID}.svg)
foreach(size ${VEXMOR_ICON_SIZES})
    install(FILES ${icon_folder}/A_MAIN-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${VEXMOR_APP_ID}.png)
endforeach()

# The manual page: roff sources in man/ (English) and man/<language>/, the version filled in.
foreach(language en ru)
    set(folder "")
    if(NOT language STREQUAL en)
        set(folder ${language}/)
    endif()
    set(page ${PROJECT_BINARY_DIR}/man/${folder}man1/${VEXMOR_COMMAND}.1)
    configure_file(${PROJECT_SOURCE_DIR}/man/${folder}${VEXMOR_COMMAND}.1 ${page} @ONLY)
    vexmor_gzip(${page})
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${folder}man1)
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/resources/metainfo/metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${VEXMOR_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${VEXMOR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

include(${CMAKE_CURRENT_LIST_DIR}/DebianPackage.cmake)
