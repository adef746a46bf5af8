// Reading a file into memory, the one way the platform layer does it.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::internal {

enum class FileRead {
  Read,        // `bytes` holds the whole file
  CannotOpen,  // no such file, or no permission
  Refused,     // not a regular file (a directory, a pipe, a device), or larger than allowed
  Failed,      // an error while reading
};

// Reads the regular file `name` in one buffer of its size. Files larger than
// `maxBytes` are refused before anything is allocated. Opening never waits:
// a named pipe without a writer is refused, not waited for. `bytes` is
// emptied unless the result is FileRead::Read.
FileRead ReadWholeFile(const char* name, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes);

}  // namespace platform::internal
