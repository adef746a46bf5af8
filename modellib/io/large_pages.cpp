#include "modellib/io/large_pages.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ with the C library's headers
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define CRISTALLO_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define CRISTALLO_OWN_ALLOCATOR 1
#endif
#endif

#ifdef __linux__
#include <sys/mman.h>
#endif
#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(CRISTALLO_OWN_ALLOCATOR)
#define CRISTALLO_LARGE_PAGES 1
#include <mutex>
#include <unordered_set>
#endif

namespace {

std::atomic<bool> gLargePages{false};

#ifdef CRISTALLO_LARGE_PAGES
constexpr std::size_t kLargePage = std::size_t{2} << 20;
// Arrays from this size on get a mapping of their own: smaller ones are
// many (a mesh of a few vertices) and would waste the system calls.
constexpr std::size_t kOwnMapping = std::size_t{1} << 20;

// The arrays that are mappings of their own. A free is told the size, not
// how the array was made: an array made before the call came from the heap.
std::mutex gMappedLock;
std::unordered_set<void*>& Mapped() {
  static auto* mapped = new std::unordered_set<void*>;  // never destroyed: frees may come late
  return *mapped;
}

std::size_t PageRounded(std::size_t bytes) {
  const std::size_t page = 4096;
  return (bytes + page - 1) / page * page;
}

// A mapping of `bytes` starting on a 2 MB boundary: a larger one, cut at
// both ends. Only whole 2 MB blocks inside a mapping can be large pages, so
// the mapping itself is no longer than the array's pages.
void* MapAligned(std::size_t bytes) {
  const std::size_t length = PageRounded(bytes);
  if (length > SIZE_MAX - kLargePage) return nullptr;
  void* raw = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto begin = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (begin + kLargePage - 1) & ~(kLargePage - 1);
  if (aligned > begin) munmap(raw, aligned - begin);
  const std::uintptr_t end = begin + length + kLargePage;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  void* data = reinterpret_cast<void*>(aligned);
  madvise(data, length, MADV_HUGEPAGE);
  return data;
}
#endif

}  // namespace

void UseLargePagesForModels() {
#ifdef CRISTALLO_LARGE_PAGES
  gLargePages = true;
#endif
}

void* AllocateModelArray(std::size_t bytes) {
#ifdef CRISTALLO_LARGE_PAGES
  if (bytes >= kOwnMapping && gLargePages.load(std::memory_order_relaxed)) {
    // A mapping the system refuses leaves the heap to try.
    if (void* data = MapAligned(bytes)) {
      try {
        const std::lock_guard<std::mutex> lock(gMappedLock);
        Mapped().insert(data);
      } catch (...) {
        munmap(data, PageRounded(bytes));
        throw;
      }
      return data;
    }
  }
#endif
  return ::operator new(bytes);
}

void FreeModelArray(void* data, std::size_t bytes) noexcept {
  if (!data) return;
#ifdef CRISTALLO_LARGE_PAGES
  // Only arrays made after the call can be mappings.
  if (bytes >= kOwnMapping && gLargePages.load(std::memory_order_relaxed)) {
    bool mapped;
    {
      const std::lock_guard<std::mutex> lock(gMappedLock);
      mapped = Mapped().erase(data) > 0;
    }
    if (mapped) {
      munmap(data, PageRounded(bytes));
      return;
    }
  }
#endif
  ::operator delete(data);
}
