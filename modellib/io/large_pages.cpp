#include "modellib/io/large_pages.h"

#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ with the C library's headers

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define CRISTALLO_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define CRISTALLO_OWN_ALLOCATOR 1
#endif
#endif

void UseLargePagesForModels() {
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE) && \
    !defined(CRISTALLO_OWN_ALLOCATOR)
  constexpr int kMB = 1 << 20;
  // Every array from the heap rather than each from a mapping of its own,
  // which would fault in 4 KB at a time and be unmapped when freed: then the
  // memory of a file read and released is where the next arrays go, without
  // the kernel clearing fresh pages for them.
  mallopt(M_MMAP_MAX, 0);
  // The heap grows once by half a gigabyte of address space, advised for
  // large pages as a whole. Growth beyond it is a region of its own, without
  // the advice, and giving memory back would shrink the advised region: so
  // the heap keeps what is freed until a gigabyte lies unused at its top.
  mallopt(M_TRIM_THRESHOLD, 1024 * kMB);
  mallopt(M_TOP_PAD, 512 * kMB);
  void* probe = std::malloc(kMB);
  mallopt(M_TOP_PAD, 128 * 1024);  // the C library's own default
  if (!probe) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = reinterpret_cast<uintptr_t>(probe) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
  // A heap the C library could not grow (sbrk refused) leaves the probe in a
  // mapping of its own: then there is nothing to advise.
  if (end > begin && end - begin >= 256u * kMB)
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  std::free(probe);
#endif
}
