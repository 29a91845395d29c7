# Where `cmake --install` puts the program, and the Debian package CPack makes
# of it (`cpack -G DEB` in a build folder).
include(GNUInstallDirs)

install(TARGETS Tarvenka tarvenka-bot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tarvenka.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tarvenka.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvenka)
set(CPACK_PACKAGE_VENDOR "Tarvenka developers")
set(CPACK_PACKAGE_CONTACT "Tarvenka developers <tarvenka@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player board game of hidden pieces over the network")
# Debian shows these lines as they are: no double quotes, short lines.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Two copies of the program play one game over one TCP connection: one\n"
       "player hosts with Server, the other joins with Klient. Each side places\n"
       "40 pieces, whose kinds the opponent cannot see, on a board of 12 by 10\n"
       "cells with 16 lakes; then the players move and attack in turn until a\n"
       "flag is taken. The window and its texts are in Czech.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt libraries and their versions come from the binary itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's layout is measured with this font; another one still works.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")
