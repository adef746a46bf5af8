# Native 64-bit Windows programs from Linux with Debian's mingw-w64 cross
# compiler (g++-mingw-w64-x86-64). The posix thread model gives std::thread and
# std::mutex; everything links statically so one .exe runs on a plain Windows.
# Tests and the programs the tests start run through Wine (wine64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CRISTALLO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CRISTALLO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CRISTALLO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${CRISTALLO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CRISTALLO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# winpthread comes in through -static; libgcc and libstdc++ say so themselves.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian keeps Wine's launcher in Wine's library folder, not on PATH. Each
# build folder gets its own Wine prefix, so runs never touch the user's and
# two builds never share a wineserver.
find_program(CRISTALLO_WINE NAMES wine64 wine
             PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine /usr/bin NO_DEFAULT_PATH)
if(CRISTALLO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      "${CMAKE_COMMAND};-E;env;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;${CRISTALLO_WINE}")
endif()
