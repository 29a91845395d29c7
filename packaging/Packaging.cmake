# Where `cmake --install` puts the program, and the Debian package CPack makes
# of it (`cpack -G DEB` in a build folder). The Windows build makes its own
# packages, from packaging/windows/Packaging.cmake.
include(GNUInstallDirs)

# The day this version was released: the Debian changelog, the manual pages
# and the AppStream release all take it from here.
set(TARVENKA_RELEASE_DATE 2026-12-16)
# Debian keeps games apart from other programs, in /usr/games, which is on
# every user's PATH; a build from source installs the same way.
set(TARVENKA_INSTALL_GAMESDIR games CACHE PATH "Where Tarvenka and tarvenka-bot install, under the prefix")
set(TARVENKA_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/tarvenka)

set(CPACK_PACKAGE_NAME tarvenka)
set(CPACK_PACKAGE_VENDOR "The Tarvenka developers")
# The project has no mail address of its own yet: the reserved .invalid
# domain says so rather than pretending one.
set(CPACK_PACKAGE_CONTACT "The Tarvenka developers <tarvenka@tarvenka.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player board game of hidden pieces over the network")

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows/Packaging.cmake)
  return()
endif()

set(CPACK_GENERATOR DEB)
# Debian shows these lines as they are: no double quotes, short lines.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Two copies of the program play one game over one TCP connection: one\n"
       "player hosts with Server, the other joins with Klient. Each side places\n"
       "40 pieces, whose kinds the opponent cannot see, on a board of 12 by 10\n"
       "cells with 16 lakes; then the players move and attack in turn until a\n"
       "flag is taken. The window and its texts are in Czech.\n"
       ".\n"
       "The package also holds tarvenka-bot, a computer opponent that takes the\n"
       "other seat of a game over the same kind of connection.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Files and folders as Debian wants them (0644 and 0755), whatever the umask
# of the machine that builds the package.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The Qt libraries and their versions come from the binary itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's layout is measured with this font; another one still works.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")

# ---- Files made from templates --------------------------------------------
# The changelog wants the day in the mail format; the C locale keeps the
# English names of day and month.
execute_process(COMMAND env LC_ALL=C date -u -R -d "${TARVENKA_RELEASE_DATE} 00:00 UTC"
                OUTPUT_VARIABLE TARVENKA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(Made ${PROJECT_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cz.tarvenka.Tarvenka.metainfo.xml ${Made}/cz.tarvenka.Tarvenka.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${Made}/changelog @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Tarvenka.6.in ${Made}/Tarvenka.6 @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarvenka-bot.6.in ${Made}/tarvenka-bot.6 @ONLY)

# Debian wants the changelog and the manual pages compressed, and without a
# name or time stamp in the gzip header, so that the same sources give the
# same bytes.
find_program(GZIP gzip REQUIRED)
set(Compressed)
foreach(File changelog Tarvenka.6 tarvenka-bot.6)
  add_custom_command(OUTPUT ${Made}/${File}.gz
                     COMMAND ${GZIP} -9 -n -c ${Made}/${File} > ${Made}/${File}.gz
                     DEPENDS ${Made}/${File}
                     COMMENT "Compressing ${File}")
  list(APPEND Compressed ${Made}/${File}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${Compressed})

# ---- Install rules ---------------------------------------------------------
install(TARGETS Tarvenka tarvenka-bot RUNTIME DESTINATION ${TARVENKA_INSTALL_GAMESDIR})
# The desktop id stays tarvenka.desktop: the program names itself so to the
# window system, which matches its windows to the entry by that name.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tarvenka.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tarvenka.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${Made}/cz.tarvenka.Tarvenka.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${Made}/Tarvenka.6.gz ${Made}/tarvenka-bot.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${Made}/changelog.gz DESTINATION ${TARVENKA_DOCDIR})
