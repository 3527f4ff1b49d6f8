# The Debian package: `cpack -G DEB` in the build folder. Its documentation folder holds the
# copyright (machine-readable, from LICENSE), the changelog made from the version, and a link to
# the read-me beside the program; lintian's overrides name what is right for this program.

set(VEXMOR_MAINTAINER "Tovrel <packages@tovrel.com>" CACHE STRING
    "Maintainer of the Debian package: name and e-mail address, as in 'Name <address>'")
if(NOT VEXMOR_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
    message(FATAL_ERROR "VEXMOR_MAINTAINER must be 'Name <address>', got '${VEXMOR_MAINTAINER}'")
endif()
set(VEXMOR_DEBIAN_REVISION 1)
set(VEXMOR_PACKAGE_VERSION ${PROJECT_VERSION}-${VEXMOR_DEBIAN_REVISION})
set(doc_folder ${CMAKE_INSTALL_DATADIR}/doc/${VEXMOR_COMMAND})
set(debian_folder ${PROJECT_BINARY_DIR}/debian)

# The changelog's date in the form Debian wants, "Fri, 18 Dec 2026 00:00:00 +0000", for the
# release date; the weekday by Sakamoto's method.
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" date "${VEXMOR_RELEASE_DATE}")
if(NOT date)
    message(FATAL_ERROR "VEXMOR_RELEASE_DATE must be YYYY-MM-DD, got '${VEXMOR_RELEASE_DATE}'")
endif()
set(year ${CMAKE_MATCH_1})
math(EXPR month "1${CMAKE_MATCH_2} - 100")
math(EXPR day "1${CMAKE_MATCH_3} - 100")
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR month_index "${month} - 1")
list(GET month_offsets ${month_index} month_offset)
set(weekday_year ${year})
if(month LESS 3)
    math(EXPR weekday_year "${year} - 1")
endif()
math(EXPR weekday "(${weekday_year} + ${weekday_year} / 4 - ${weekday_year} / 100 \
    + ${weekday_year} / 400 + ${month_offset} + ${day}) % 7")
set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET weekday_names ${weekday} weekday_name)
list(GET month_names ${month_index} month_name)
set(VEXMOR_CHANGELOG_DATE "${weekday_name}, ${CMAKE_MATCH_3} ${month_name} ${year} 00:00:00 +0000")
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in
               ${debian_folder}/changelog.Debian @ONLY)
vexmor_gzip(${debian_folder}/changelog.Debian)
install(FILES ${debian_folder}/changelog.Debian.gz DESTINATION ${doc_folder})

# The copyright holder and the licence's text come from LICENSE; the text is indented and its
# blank lines are written " .", as the format asks.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" copyright_line "${licence}")
set(VEXMOR_COPYRIGHT ${CMAKE_MATCH_1})
string(FIND "${licence}" "Permission is hereby granted" permission_start)
string(SUBSTRING "${licence}" ${permission_start} -1 permission)
string(STRIP "${permission}" permission)
string(REPLACE "\n\n" "\n.\n" permission "${permission}")
string(REPLACE "\n" "\n " VEXMOR_LICENSE_TEXT " ${permission}")
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/copyright.in ${debian_folder}/copyright
               @ONLY)
install(FILES ${debian_folder}/copyright DESTINATION ${doc_folder})

install(CODE "
    set(doc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${doc_folder}\")
    file(MAKE_DIRECTORY \"\${doc}\")
    message(STATUS \"Installing: \${doc}/ReadMe.TXT\")
    file(CREATE_LINK ../../../${VEXMOR_PROGRAM_FOLDER}/ReadMe.TXT \"\${doc}/ReadMe.TXT\" SYMBOLIC)
")
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${VEXMOR_COMMAND})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VEXMOR_COMMAND})
set(CPACK_PACKAGE_VENDOR "Tovrel")
set(CPACK_PACKAGE_CONTACT "${VEXMOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VEXMOR_DEBIAN_REVISION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Converts Vexmor newsletter links into direct picture links")
set(CPACK_PACKAGE_DESCRIPTION "\
Vexmor link parser is a small one-window utility for readers of the Vexmor
wallpaper newsletter, whose links lead to a page of the site rather than to
the picture. It turns such a link into the picture's direct address and
downloads either link into a file of your choice, with the progress in the
window's caption. The saved file is marked with the address it came from, and
the folder's Descript.ion list gains a line naming the file and its address.
Links can be dropped onto the window, and the direct link dragged out of it.

The program's interface is in Russian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VEXMOR_HOMEPAGE}")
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
