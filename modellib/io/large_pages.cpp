#include "modellib/io/large_pages.h"

#include <atomic>
#include <cstdint>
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
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#endif

namespace {

#ifdef CRISTALLO_LARGE_PAGES
std::atomic<bool> gLargePages{false};

constexpr std::size_t kLargePage = std::size_t{2} << 20;
// Arrays from this size on share chunks of large pages: a mesh's arrays of a
// few hundred kilobytes would otherwise each be faulted in 4 KB at a time.
// Smaller ones are many (a mesh of a few vertices) and stay in the heap.
constexpr std::size_t kShared = std::size_t{64} << 10;
constexpr std::size_t kChunk = std::size_t{32} << 20;
// Arrays from this size on are a mapping of their own.
constexpr std::size_t kOwnMapping = std::size_t{8} << 20;
constexpr std::size_t kAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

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

// The mappings model arrays live in: one per big array, or a chunk that
// arrays are cut from and that is unmapped once the last of them is freed.
// Space freed inside a chunk while others live is a hole the next arrays
// that fit are cut from (the smallest that fits, so big holes stay big):
// memory a program frees while it still holds a model (arrays it has no more
// use for, the working arrays of an export) is used again without being
// faulted in again, and does not add to its peak.
struct TRegion {
  std::size_t Length = 0;  // bytes mapped
  std::size_t Used = 0;    // chunks: bytes handed out so far from the start
  std::size_t Live = 0;    // chunks: arrays not yet freed
  bool Chunk = false;
};

class TRegions {
 public:
  void* Allocate(std::size_t bytes) {
    if (bytes >= kOwnMapping) {
      void* data = MapAligned(bytes);
      if (data) Add(data, {PageRounded(bytes), 0, 0, false});
      return data;
    }
    const std::size_t size = Rounded(bytes);
    const std::lock_guard<std::mutex> lock(FLock);
    if (void* data = FromHole(size)) return data;
    if (!FCurrent || FCurrentRegion->Used + size > FCurrentRegion->Length) {
      void* chunk = MapAligned(kChunk);
      if (!chunk) return nullptr;
      Retire();
      try {
        auto [it, added] = FRegions.emplace(reinterpret_cast<std::uintptr_t>(chunk),
                                            TRegion{kChunk, 0, 0, true});
        FCurrent = it->first;
        FCurrentRegion = &it->second;
      } catch (...) {
        munmap(chunk, kChunk);
        throw;
      }
    }
    void* data = reinterpret_cast<void*>(FCurrent + FCurrentRegion->Used);
    FCurrentRegion->Used += size;
    ++FCurrentRegion->Live;
    return data;
  }

  // False when the array is not in one of the regions (it came from the heap).
  bool Free(void* data, std::size_t bytes) {
    const auto p = reinterpret_cast<std::uintptr_t>(data);
    std::size_t unmapLength = 0;
    void* unmap = nullptr;
    {
      const std::lock_guard<std::mutex> lock(FLock);
      auto it = FRegions.upper_bound(p);
      if (it == FRegions.begin()) return false;
      --it;
      TRegion& region = it->second;
      if (p >= it->first + region.Length) return false;
      if (!region.Chunk || --region.Live == 0) {
        if (it->first == FCurrent) {
          FCurrent = 0;
          FCurrentRegion = nullptr;
        }
        if (region.Chunk) DropHoles(it->first, it->first + region.Length);
        unmap = reinterpret_cast<void*>(it->first);
        unmapLength = region.Length;
        FRegions.erase(it);
      } else {
        // Without memory for the books the space is lost until its chunk goes.
        try {
          AddHole(p, Rounded(bytes));
        } catch (const std::bad_alloc&) {
        }
      }
    }
    if (unmap) munmap(unmap, unmapLength);
    return true;
  }

 private:
  static std::size_t Rounded(std::size_t bytes) { return (bytes + kAlign - 1) / kAlign * kAlign; }

  void Add(void* data, TRegion region) {
    try {
      const std::lock_guard<std::mutex> lock(FLock);
      FRegions.emplace(reinterpret_cast<std::uintptr_t>(data), region);
    } catch (...) {
      munmap(data, region.Length);
      throw;
    }
  }
  // The current chunk takes no more arrays; without any, it goes now.
  void Retire() {
    if (!FCurrent) return;
    if (FCurrentRegion->Live == 0) {
      DropHoles(FCurrent, FCurrent + FCurrentRegion->Length);
      munmap(reinterpret_cast<void*>(FCurrent), FCurrentRegion->Length);
      FRegions.erase(FCurrent);
    }
    FCurrent = 0;
    FCurrentRegion = nullptr;
  }

  // ---- holes: by start (to join neighbours) and by length (to choose)

  // Cuts `size` bytes from the smallest hole that holds them; null when none does.
  void* FromHole(std::size_t size) {
    auto best = FBySize.lower_bound({size, 0});
    if (best == FBySize.end()) return nullptr;
    const auto [length, start] = *best;
    FBySize.erase(best);
    FHoles.erase(start);
    if (length > size) Insert(start + size, length - size);
    auto region = FRegions.upper_bound(start);
    ++std::prev(region)->second.Live;
    return reinterpret_cast<void*>(start);
  }

  // Space [start, start + length) freed inside a chunk still in use, joined
  // with the holes it touches.
  void AddHole(std::uintptr_t start, std::size_t length) {
    auto next = FHoles.lower_bound(start);
    if (next != FHoles.end() && start + length == next->first) {
      length += next->second;
      next = Remove(next);
    }
    if (next != FHoles.begin()) {
      const auto before = std::prev(next);
      if (before->first + before->second == start) {
        start = before->first;
        length += before->second;
        Remove(before);
      }
    }
    Insert(start, length);
  }

  // The holes of a chunk that goes.
  void DropHoles(std::uintptr_t from, std::uintptr_t to) {
    for (auto it = FHoles.lower_bound(from); it != FHoles.end() && it->first < to;)
      it = Remove(it);
  }

  void Insert(std::uintptr_t start, std::size_t length) {
    auto [hole, added] = FHoles.emplace(start, length);
    try {
      FBySize.emplace(length, start);
    } catch (...) {
      FHoles.erase(hole);
      throw;
    }
  }
  std::map<std::uintptr_t, std::size_t>::iterator Remove(
      std::map<std::uintptr_t, std::size_t>::iterator hole) {
    FBySize.erase({hole->second, hole->first});
    return FHoles.erase(hole);
  }

  std::mutex FLock;
  std::map<std::uintptr_t, TRegion> FRegions;  // by start address
  std::uintptr_t FCurrent = 0;                 // the chunk arrays are cut from
  TRegion* FCurrentRegion = nullptr;
  std::map<std::uintptr_t, std::size_t> FHoles;        // start -> length
  std::set<std::pair<std::size_t, std::uintptr_t>> FBySize;  // (length, start)
};

// Never destroyed: arrays may be freed by other static objects' destructors.
TRegions& Regions() {
  static auto* regions = new TRegions;
  return *regions;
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
  // A mapping the system refuses leaves the heap to try.
  if (bytes >= kShared && gLargePages.load(std::memory_order_relaxed)) {
    if (void* data = Regions().Allocate(bytes)) return data;
  }
#endif
  return ::operator new(bytes);
}

void FreeModelArray(void* data, [[maybe_unused]] std::size_t bytes) noexcept {
  if (!data) return;
#ifdef CRISTALLO_LARGE_PAGES
  // Only arrays made after the call can be in the regions.
  if (bytes >= kShared && gLargePages.load(std::memory_order_relaxed) && Regions().Free(data, bytes))
    return;
#endif
  ::operator delete(data);
}
