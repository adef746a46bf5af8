#include "modellib/io/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/mman.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "modellib/io/error_base.h"

namespace {

// Closes a file descriptor on every way out.
class TFileHandle {
 public:
  explicit TFileHandle(int fd) : FFd(fd) {}
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  ~TFileHandle() {
    if (FFd >= 0) close(FFd);
  }
  int Fd() const { return FFd; }

 private:
  int FFd;
};

}  // namespace

TByteBuffer FileBytes(const std::string& name) {
  // A name with a NUL in it would silently name a shorter path.
  if (name.find('\0') != name.npos) throw FileOpenError(name);
  // O_NONBLOCK: opening a pipe must not wait for a writer before it is
  // refused. (Windows has no named pipes in the file system.)
#ifdef O_NONBLOCK
  constexpr int kNoWait = O_NONBLOCK;
#else
  constexpr int kNoWait = 0;
#endif
  TFileHandle file(open(name.c_str(), O_RDONLY | kFileOpenFlags | kNoWait));
  struct stat st;
  if (file.Fd() < 0 || fstat(file.Fd(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0)
    throw FileOpenError(name);

  TByteBuffer buffer(static_cast<size_t>(st.st_size));
  PrefaultForWrite(buffer.Data(), buffer.Size());
  size_t got = 0;
  while (got < buffer.Size()) {
    // Windows' read() takes an unsigned int count.
    const size_t want = std::min<size_t>(buffer.Size() - got, size_t{1} << 30);
    const auto n = read(file.Fd(), buffer.Data() + got, static_cast<unsigned>(want));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileOpenError(name);
    if (n == 0) break;  // shortened meanwhile
    got += static_cast<size_t>(n);
  }
  buffer.Shorten(got);
  return buffer;
}

void PrefaultForWrite(void* data, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  // Whole pages inside the range only: the pages at its ends may hold other
  // objects, and they fault in as usual.
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}
