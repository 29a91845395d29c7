# The Windows packages, made by `cpack` in build/windows: an installer (NSIS)
# that puts both programs into Program Files\Tarvenka with Start menu entries
# and an uninstaller, and a ZIP of the same files for those who install
# nothing. Included from packaging/Packaging.cmake, which names the package.
install(TARGETS Tarvenka tarvenka-bot RUNTIME DESTINATION .)
# Notepad of older Windows shows a file with Unix line ends as one line.
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${PROJECT_BINARY_DIR}/windows/README.txt @ONLY
               NEWLINE_STYLE WIN32)
install(FILES ${PROJECT_BINARY_DIR}/windows/README.txt DESTINATION .)

set(CPACK_GENERATOR NSIS ZIP)
# The NSIS lines below hold quotes, which CPack would otherwise pass on unescaped.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)
# One folder, the same for every version, so that a new installer replaces
# the old one in place (it offers to uninstall it first).
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tarvenka)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Tarvenka)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_PACKAGE_NAME Tarvenka)
set(CPACK_NSIS_DISPLAY_NAME Tarvenka)
set(CPACK_NSIS_CONTACT "${CPACK_PACKAGE_CONTACT}")
# The Start menu entries "Tarvenka" and "Hra proti počítači" at each level,
# beside the uninstaller's, in the folder the user chose ($MUI_TEMP when
# uninstalling); a shortcut shows its program's icon. The ones against the
# computer open the game's window through the bot, which waits to join and
# goes when the window is closed; its console starts minimized, out of the
# player's way. They differ in --level only, and each name says its level.
set(TARVENKA_AGAINST_COMPUTER_NAMES lehká střední těžká)
set(TARVENKA_AGAINST_COMPUTER_LEVELS easy normal hard)
set(CPACK_NSIS_CREATE_ICONS_EXTRA
    "CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Tarvenka.lnk\" \"$INSTDIR\\Tarvenka.exe\"")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete \"$SMPROGRAMS\\$MUI_TEMP\\Tarvenka.lnk\"")
foreach(Name Level IN ZIP_LISTS TARVENKA_AGAINST_COMPUTER_NAMES TARVENKA_AGAINST_COMPUTER_LEVELS)
  set(Link "Hra proti počítači – ${Name}.lnk")
  string(APPEND CPACK_NSIS_CREATE_ICONS_EXTRA
         "\nCreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\${Link}\" \"$INSTDIR\\tarvenka-bot.exe\" "
         "'--game \"$INSTDIR\\Tarvenka.exe\" --connect 127.0.0.1 --retry-s 3600 --level ${Level}' "
         "\"$INSTDIR\\Tarvenka.exe\" 0 SW_SHOWMINIMIZED")
  string(APPEND CPACK_NSIS_DELETE_ICONS_EXTRA "\nDelete \"$SMPROGRAMS\\$MUI_TEMP\\${Link}\"")
endforeach()
# The script holds Czech letters. CPack puts the switch prefix before each item.
set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS "INPUTCHARSET UTF8")
set(CPACK_NSIS_INSTALLED_ICON_NAME Tarvenka.exe)
set(CPACK_NSIS_MUI_ICON ${TARVENKA_ICON})
set(CPACK_NSIS_MUI_UNIICON ${TARVENKA_ICON})
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# A 64-bit installer for 64-bit programs: it runs where they run (also under
# a Wine without its 32-bit half), and its Program Files and registry entries
# are the 64-bit ones. Then its own version resource, as Explorer shows it.
string(CONCAT CPACK_NSIS_DEFINES
       "Target amd64-unicode\n"
       "VIProductVersion ${PROJECT_VERSION}.0\n"
       "VIAddVersionKey /LANG=0 ProductName Tarvenka\n"
       "VIAddVersionKey /LANG=0 ProductVersion ${PROJECT_VERSION}\n"
       "VIAddVersionKey /LANG=0 CompanyName \"${CPACK_PACKAGE_VENDOR}\"\n"
       "VIAddVersionKey /LANG=0 FileDescription \"Tarvenka installer\"\n"
       "VIAddVersionKey /LANG=0 FileVersion ${PROJECT_VERSION}\n"
       "VIAddVersionKey /LANG=0 LegalCopyright \"2026 ${CPACK_PACKAGE_VENDOR}\"")
