/*
 * Reads a whole regular file into `bytes`, reporting whether it could not be opened, was refused
 * (fstat failed, not a regular file, or over `maxBytes`), failed partway, or was read.
 */
#include "platform/internal/whole_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::internal {

FileRead ReadWholeFile(const char* name, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  // O_NONBLOCK keeps open from waiting on a FIFO; the regular-file check then refuses it.
  const int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return FileRead::CannotOpen;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    close(fd);
    return FileRead::Refused;
  }
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  FileRead result = FileRead::Read;
  while (done < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A file that shrank while being read is as unreadable as one that fails.
    if (n <= 0) {
      result = FileRead::Failed;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  // On any failure the caller gets an empty vector, never part of the file.
  if (result != FileRead::Read) bytes.clear();
  return result;
}

}  // namespace platform::internal
