// Reading a whole file into memory: the one way the model library reads a
// file. Every reader then works on the bytes in memory, so no reader makes a
// system call per value.
#pragma once

#include <fcntl.h>

#include <string>

#include "modellib/io/byte_buffer.h"

// What every file the model library opens, to read or to write, adds to its
// open flags: the descriptor is not passed on to child processes, and on
// Windows the bytes come and go as they are (the C runtime would otherwise
// translate line ends and stop reading at Ctrl+Z).
#ifdef _WIN32
inline constexpr int kFileOpenFlags = O_BINARY | O_NOINHERIT;
#else
inline constexpr int kFileOpenFlags = O_CLOEXEC;
#endif

// The whole of the regular file `name`, read in one go into a buffer of the
// file's size that is not zero-filled first (for a big file the memory
// set-up costs more than the parsing). The file is read rather than mapped:
// a mapping that another program shortens during a load would end the
// process with a bus error; a file shortened during the read gives the bytes
// that arrived. Raises FileOpenError ("Unable to open file \"name\"") for a
// name that cannot be opened or read, holds a NUL, or names anything but a
// regular file (a directory, a pipe, a device).
TByteBuffer FileBytes(const std::string& name);

// Asks the system for the pages of [data, data + bytes) now, in one request,
// instead of one page fault each as they are first written; for arrays that
// are about to be filled. Only a hint: nothing changes when it is refused.
void PrefaultForWrite(void* data, size_t bytes);
