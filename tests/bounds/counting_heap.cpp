/*
 * Replaces the global operator new and delete with versions that route every allocation through
 * Allocate and every release through Release. These keep a running total of live bytes in gLive
 * and the highest total in gPeak. Both count the block's usable size, not the requested size, so
 * what Release subtracts always matches what Allocate added.
 */
#include "tests/bounds/counting_heap.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> gLive{0};
std::atomic<size_t> gPeak{0};

void* Allocate(size_t size) {
  // A zero-byte request still gets a distinct block, as operator new must return one.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const size_t live = gLive += malloc_usable_size(p);
  size_t peak = gPeak.load();
  // Raises gPeak only while this total is higher. On a lost race, peak is reloaded and the loop
  // tries again.
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return p;
}

void Release(void* p) {
  if (!p) return;
  gLive -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

size_t LiveHeap() {
  return gLive.load();
}
size_t PeakHeap() {
  return gPeak.load();
}
void ResetPeakHeap() {
  gPeak = gLive.load();
}

void* operator new(size_t size) {
  return Allocate(size);
}
void* operator new[](size_t size) {
  return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, size_t) noexcept {
  Release(p);
}
