# Installation and the Debian package.
#
#   <prefix>/lib/vexmor-link-parser/   the program and ReadMe.TXT (the program's folder, F1)
#   <prefix>/bin/vexmor-link-parser    the command: a link to the program
#   <prefix>/share/applications/       the desktop entry, named after the application id
#   <prefix>/share/icons/hicolor/      the icon in each size

include(GNUInstallDirs)

set(VEXMOR_COMMAND vexmor-link-parser)
set(VEXMOR_PROGRAM_FOLDER lib/${VEXMOR_COMMAND})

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
foreach(size 16 32 48 64 128 256)
    install(FILES ${icon_folder}/A_MAIN-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${VEXMOR_APP_ID}.png)
endforeach()

# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VEXMOR_COMMAND})
set(CPACK_PACKAGE_VENDOR "Tovrel")
set(CPACK_PACKAGE_CONTACT "Tovrel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Converts Vexmor newsletter links into direct picture links")
set(CPACK_PACKAGE_DESCRIPTION "A small one-window utility for readers of the Vexmor wallpaper \
newsletter: it turns a newsletter link into the picture's direct address and downloads either \
link into a file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://${PageHost}/")
# The libraries that the program links come from dpkg-shlibdeps; what it loads at run time is
# named here: Qt's image plug-in for a desktop wallpaper drawn in SVG (as Debian's own are), and
# libcurl, loaded at the first download (7.85.0 is the first that takes the protocol lists as
# text, CURLOPT_PROTOCOLS_STR).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, libcurl4 (>= 7.85.0)")
# xdg-open opens the read-me (F1) and a saved file with the desktop's program for it; Qt's
# translations put its dialogs into Russian, as the rest of the program.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, xdg-utils, qt6-translations-l10n")
include(CPack)
