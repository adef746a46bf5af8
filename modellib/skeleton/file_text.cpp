#include "modellib/skeleton/file_text.h"

#include <fcntl.h>
#ifndef _WIN32
#include <sys/mman.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

#include "modellib/readers/open_flags.h"
#include "modellib/readers/text.h"

TFileText::TFileText(const std::string& name) {
  const int fd = name.find('\0') == name.npos ? open(name.c_str(), O_RDONLY | kOpenFlags) : -1;
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const size_t want = static_cast<size_t>(st.st_size);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[want]);
    if (buffer) PrefaultForWrite(buffer.get(), want);
    size_t got = 0;
    while (buffer && got < want) {
      const ssize_t n = read(fd, buffer.get() + got, want - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // an error, or a file shortened meanwhile
      got += static_cast<size_t>(n);
    }
    // Anything but the whole file goes the general way, which reads to the
    // end, whatever it is then.
    if (buffer && got == want) {
      FBuffer = std::move(buffer);
      FSize = got;
    }
  }
  if (fd >= 0) close(fd);
  if (!FBuffer) FStream = OpenRead(name);  // raises the open error
}

std::string_view TFileText::Text() const {
  return FBuffer ? std::string_view(FBuffer.get(), FSize) : FStream.Rest();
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
