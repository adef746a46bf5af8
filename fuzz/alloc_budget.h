// The memory promise of the readers, checked on every fuzz input: what one
// input makes the program hold at its peak stays within 64 x its size +
// 64 MB, whatever the bytes claim. The sanitizer's allocation hooks count
// every live heap byte (malloc and operator new alike); a target declares a
// TAllocationBudget first thing, and when it goes out of scope an input that
// went over the budget stops the fuzzer with a report, saving the input.
#pragma once

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdio>

namespace fuzzbudget {

inline std::atomic<size_t> gLive{0};
inline std::atomic<size_t> gPeak{0};

inline void OnAllocate(const volatile void*, size_t size) {
  const size_t live = gLive += size;
  size_t peak = gPeak.load(std::memory_order_relaxed);
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
}

inline void OnFree(const volatile void* p) {
  gLive -= __sanitizer_get_allocated_size(const_cast<const void*>(p));
}

// The hooks go in before the first input (the fuzzer's own hooks stay).
inline const bool gInstalled = [] {
  __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree);
  return true;
}();

}  // namespace fuzzbudget

class TAllocationBudget {
 public:
  explicit TAllocationBudget(size_t inputSize)
      : FInput(inputSize), FBase(fuzzbudget::gLive.load()) {
    fuzzbudget::gPeak = FBase;
  }
  TAllocationBudget(const TAllocationBudget&) = delete;
  TAllocationBudget& operator=(const TAllocationBudget&) = delete;
  ~TAllocationBudget() {
    const size_t peak = fuzzbudget::gPeak.load() - FBase;
    const size_t budget = 64 * FInput + (size_t{64} << 20);
    if (peak > budget) {
      std::fprintf(stderr, "==ALLOCATION BUDGET== an input of %zu bytes held %zu bytes at its peak "
                           "(budget %zu)\n", FInput, peak, budget);
      __builtin_trap();
    }
  }

 private:
  size_t FInput;
  size_t FBase;
};
