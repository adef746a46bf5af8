// What every file the library opens adds to its open flags: the descriptor
// is not passed on to child processes, and on Windows the bytes come as
// they are (the C runtime would otherwise translate line ends and stop at
// Ctrl+Z).
#pragma once

#include <fcntl.h>

#ifdef _WIN32
inline constexpr int kOpenFlags = O_BINARY | O_NOINHERIT;
#else
inline constexpr int kOpenFlags = O_CLOEXEC;
#endif
