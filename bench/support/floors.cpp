/*
 * Reads a whole file with plain open and read calls, and sums every number in a text by running
 * strtof from each digit, sign or point.
 */
#include "bench/support/floors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

std::string ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot open " + path);
  }
  // The buffer is sized from fstat; the resize below trims it if fewer bytes arrive.
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    // A read interrupted by a signal is retried, while end of file or an error stops the loop and
    // keeps what arrived.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  return bytes;
}

float SumOfNumbers(const std::string& text) {
  // strtof stops at the terminating NUL the string keeps after its last byte.
  const char* p = text.c_str();
  const char* end = p + text.size();
  float sum = 0;
  while (p < end) {
    const char c = *p;
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
      char* stop;
      sum += std::strtof(p, &stop);
      // When strtof takes nothing, as for a lone "-" in "a-b", stop equals p and the scan steps
      // one byte, so it always advances.
      p = stop > p ? stop : p + 1;
    } else {
      ++p;
    }
  }
  return sum;
}
