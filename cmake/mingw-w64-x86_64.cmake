# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX thread model):
#   apt-get install g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
# Programs are linked statically, so each .exe runs without any DLL beside it;
# tests and other built programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARVENKA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARVENKA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVENKA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVENKA_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TARVENKA_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libstdc++, libgcc or winpthread DLL to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(TARVENKA_WINE NAMES wine wine64)
if(TARVENKA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TARVENKA_WINE})
endif()
