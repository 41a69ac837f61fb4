# What `cmake --install` puts where, and the Debian package `./run package` makes (CPack).
#
#   bin/blockgrin                                   the program
#   share/blockgrin/                                its resource tree (found relative to the program)
#   share/applications/<app id>.desktop             the menu entry
#   share/icons/hicolor/<N>x<N>/apps/<app id>.png   the icon, 48 to 512, and scalable/ as SVG
#   share/metainfo/<app id>.metainfo.xml            the software centres' description
#   share/man/man6/blockgrin.6                      the manual page
include(GNUInstallDirs)

install(TARGETS blockgrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${BLOCKGRIN_RESOURCE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/blockgrin)
install(DIRECTORY ${BLOCKGRIN_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

set(BLOCKGRIN_TITLE "Blockgrin")
if(NOT "${BLOCKGRIN_STORE_TITLE}" STREQUAL "")
  set(BLOCKGRIN_TITLE "${BLOCKGRIN_STORE_TITLE}")
endif()
set(packaging ${PROJECT_SOURCE_DIR}/packaging/linux)
configure_file(${packaging}/blockgrin.desktop.in ${PROJECT_BINARY_DIR}/packaging/${BLOCKGRIN_APP_ID}.desktop @ONLY)
configure_file(${packaging}/blockgrin.metainfo.xml.in ${PROJECT_BINARY_DIR}/packaging/${BLOCKGRIN_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${BLOCKGRIN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${BLOCKGRIN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${BLOCKGRIN_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The Debian package: run-time libraries from what the program links (dpkg-shlibdeps), plus what
# it opens at run time without linking: the fonts of its labels and a GL driver for SDL.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME blockgrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Blockgrin Games")
set(CPACK_PACKAGE_CONTACT "Blockgrin Games <https://blockgrin.github.io/>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait tile-tapping game with eleven modes")
set(CPACK_PACKAGE_DESCRIPTION "Tap the black tile of every row and never a white one. Eleven modes, \
records of the twelve best results of each, a melody note on every tapped tile, and a parkour mode \
on a generated obstacle board.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-droid-fallback, libgl1 | libgles2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://blockgrin.github.io/")
include(CPack)
