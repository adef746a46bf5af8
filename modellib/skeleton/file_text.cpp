#include "modellib/skeleton/file_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "modellib/readers/text.h"

TFileText::TFileText(const std::string& name) {
  const int fd = name.find('\0') == name.npos ? open(name.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                   fd, 0);
    if (p != MAP_FAILED) {
      FMap = p;
      FSize = static_cast<size_t>(st.st_size);
    }
  }
  if (fd >= 0) close(fd);
  if (!FMap) FStream = OpenRead(name);  // raises the open error
}

TFileText::~TFileText() {
  if (FMap) munmap(FMap, FSize);
}

std::string_view TFileText::Text() const {
  return FMap ? std::string_view(static_cast<const char*>(FMap), FSize) : FStream.Rest();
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
