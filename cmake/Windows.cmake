# The Windows build (cross-compiled with MinGW-w64, tools/check-windows): a program without a
# console that carries the icon resource A_MAIN, its manifest and its version, and its folder as
# the installer and the zip install it (tools/windows/make-installer.sh):
#
#   vexmor-link-parser.exe, ReadMe.TXT
#   the Qt, libcurl and MinGW runtime DLLs it loads, the Qt platform plugin in platforms/, the
#   native style in styles/, the JPEG decoder in imageformats/, Qt's Russian texts in
#   translations/, and qt.conf, which makes the folder Qt's prefix (Qt would look for its
#   translations one folder up); Qt looks for its plugins in the program's folder too

enable_language(RC)
set_target_properties(vexmor-link-parser PROPERTIES WIN32_EXECUTABLE ON)

# The icon in the sizes Windows shows (Explorer, the Start menu, the title bar), made from the
# same pictures as the Linux icons.
set(icon_folder ${PROJECT_SOURCE_DIR}/resources/icons/A_MAIN)
set(icon_file ${PROJECT_BINARY_DIR}/A_MAIN.ico)
add_custom_command(OUTPUT ${icon_file}
    COMMAND icotool --create --output=${icon_file} ${icon_folder}/A_MAIN-16.png
            ${icon_folder}/A_MAIN-32.png ${icon_folder}/A_MAIN-48.png
            --raw=${icon_folder}/A_MAIN-256.png
    DEPENDS ${icon_folder}/A_MAIN-16.png ${icon_folder}/A_MAIN-32.png
            ${icon_folder}/A_MAIN-48.png ${icon_folder}/A_MAIN-256.png
    VERBATIM)
# Beside the icon the application manifest and the version resource, from project(VERSION).
set(VEXMOR_ICON_FILE ${icon_file})
set(VEXMOR_MANIFEST_FILE ${PROJECT_BINARY_DIR}/vexmor-link-parser.manifest)
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/vexmor-link-parser.manifest.in
               ${VEXMOR_MANIFEST_FILE} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/vexmor-link-parser.rc.in
               ${PROJECT_BINARY_DIR}/vexmor-link-parser.rc @ONLY)
set_property(SOURCE ${PROJECT_BINARY_DIR}/vexmor-link-parser.rc APPEND PROPERTY OBJECT_DEPENDS
             ${VEXMOR_MANIFEST_FILE} ${icon_file})
# The program's target is in another folder: the icon is made by a target of its own before it.
add_custom_target(vexmor_icon DEPENDS ${icon_file})
target_sources(vexmor-link-parser PRIVATE ${PROJECT_BINARY_DIR}/vexmor-link-parser.rc)
add_dependencies(vexmor-link-parser vexmor_icon)

get_filename_component(qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
set(qt_bin_folder ${qt_prefix}/bin)
# libcurl is loaded at run time, the plugins by Qt: neither is a link dependency.
get_target_property(curl_dll CURL::libcurl IMPORTED_LOCATION_RELEASE)
get_target_property(qt_platform_plugin Qt6::QWindowsIntegrationPlugin IMPORTED_LOCATION_RELEASE)
get_target_property(qt_style_plugin Qt6::QWindowsVistaStylePlugin IMPORTED_LOCATION_RELEASE)
# Windows' own wallpapers are JPEG pictures (BMP and PNG are Qt's own; other formats are rare).
get_target_property(qt_jpeg_plugin Qt6::QJpegPlugin IMPORTED_LOCATION_RELEASE)

install(TARGETS vexmor-link-parser RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/ReadMe.TXT ${curl_dll} DESTINATION .)
install(FILES ${qt_platform_plugin} DESTINATION platforms)
install(FILES ${qt_style_plugin} DESTINATION styles)
install(FILES ${qt_jpeg_plugin} DESTINATION imageformats)
install(FILES ${qt_prefix}/translations/qtbase_ru.qm DESTINATION translations)
file(WRITE ${PROJECT_BINARY_DIR}/qt.conf "[Paths]\nPrefix = .\n")
install(FILES ${PROJECT_BINARY_DIR}/qt.conf DESTINATION .)
# Last, the DLLs that the program, the plugins and libcurl import, from Qt's and MinGW's folders.
install(CODE "
    set(OBJDUMP \"${CMAKE_OBJDUMP}\")
    set(FOLDERS \"${qt_bin_folder};${VEXMOR_MINGW_RUNTIME_FOLDERS}\")
    set(DESTINATION \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/WindowsRuntimeDlls.cmake\")
")
# A stripped install (--strip, what the installer and the zip hold) strips the DLLs too, which
# CMake strips only when they are targets of the build: MinGW's libstdc++ alone is 23 MB, 2 MB
# stripped.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE dlls \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\")
        foreach(dll IN LISTS dlls)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${dll}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
")

# The program loads libcurl from its own folder only: the built program and the tests find it
# beside them, as the installed program does.
file(COPY ${curl_dll} DESTINATION ${PROJECT_BINARY_DIR})
file(COPY ${curl_dll} DESTINATION ${PROJECT_BINARY_DIR}/tests)

# The tests run under Wine, with the folders of the DLLs on the program's PATH.
get_filename_component(curl_bin_folder "${curl_dll}" DIRECTORY)
set(wine_path ${qt_bin_folder} ${curl_bin_folder} ${VEXMOR_MINGW_RUNTIME_FOLDERS})
string(REPLACE ";" ":" wine_path "${wine_path}")
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env VEXMOR_WINE_PATH=${wine_path}
        ${PROJECT_SOURCE_DIR}/tools/windows/run-under-wine.sh)
endif()
