# The Windows resources of a program: the emblem as its icon (drawn from
# packaging/tarvenka.svg at build time, with rsvg-convert and icotool), a
# version resource and a manifest.
find_program(TARVENKA_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(TARVENKA_ICOTOOL icotool REQUIRED)

set(TARVENKA_ICON ${PROJECT_BINARY_DIR}/windows/tarvenka.ico)
set(TARVENKA_ICON_SIZES 16 24 32 48 64 128 256)
set(TARVENKA_ICON_PNGS)
set(TARVENKA_ICON_COMMANDS)
foreach(Size IN LISTS TARVENKA_ICON_SIZES)
  set(Png ${PROJECT_BINARY_DIR}/windows/tarvenka-${Size}.png)
  list(APPEND TARVENKA_ICON_COMMANDS
       COMMAND ${TARVENKA_RSVG_CONVERT} -w ${Size} -h ${Size} -o ${Png} ${PROJECT_SOURCE_DIR}/packaging/tarvenka.svg)
  # The largest size is stored as PNG inside the icon, as Windows expects.
  if(Size EQUAL 256)
    list(APPEND TARVENKA_ICON_PNGS -r ${Png})
  else()
    list(APPEND TARVENKA_ICON_PNGS ${Png})
  endif()
endforeach()
add_custom_command(
  OUTPUT ${TARVENKA_ICON}
  ${TARVENKA_ICON_COMMANDS}
  COMMAND ${TARVENKA_ICOTOOL} -c -o ${TARVENKA_ICON} ${TARVENKA_ICON_PNGS}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/tarvenka.svg
  COMMENT "Drawing the Windows icon from tarvenka.svg"
  VERBATIM)
add_custom_target(tarvenka_icon DEPENDS ${TARVENKA_ICON})

# Gives Target the icon, the manifest and a version resource that names it
# with Description; OriginalName is the file's name.
function(tarvenka_windows_resources Target Description)
  set(TARVENKA_RC_DESCRIPTION "${Description}")
  set(TARVENKA_RC_TARGET "${Target}")
  set(TARVENKA_RC_FILE_NAME "$<TARGET_FILE_NAME:${Target}>")
  set(TARVENKA_RC_ICON "${TARVENKA_ICON}")
  set(TARVENKA_RC_MANIFEST "${PROJECT_SOURCE_DIR}/packaging/windows/tarvenka.manifest")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/resources.rc.in
                 ${PROJECT_BINARY_DIR}/windows/${Target}.rc.in @ONLY)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/windows/${Target}.rc
       INPUT ${PROJECT_BINARY_DIR}/windows/${Target}.rc.in)
  target_sources(${Target} PRIVATE ${PROJECT_BINARY_DIR}/windows/${Target}.rc)
  set_source_files_properties(${PROJECT_BINARY_DIR}/windows/${Target}.rc PROPERTIES
                              OBJECT_DEPENDS "${TARVENKA_ICON};${TARVENKA_RC_MANIFEST}")
  add_dependencies(${Target} tarvenka_icon)
endfunction()
