#include "modellib/io/byte_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr size_t kHugePage = size_t{2} << 20;
// From this size on a buffer is mapped: below it a few 4 KB faults cost less
// than the mapping.
constexpr size_t kMappedFrom = size_t{4} << 20;

// A mapping of at least size bytes (rounded up to whole huge pages) starting
// on a huge-page boundary and advised for huge pages; null when the system
// refuses, and the caller takes the heap instead.
std::uint8_t* MapAligned(size_t size, size_t& mapped) {
  mapped = (size + kHugePage - 1) & ~(kHugePage - 1);
  const size_t asked = mapped + kHugePage;
  void* raw = mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (begin + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > begin) munmap(raw, aligned - begin);
  const uintptr_t tail = aligned + mapped, end = begin + asked;
  if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
  auto* data = reinterpret_cast<std::uint8_t*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(data, mapped, MADV_HUGEPAGE);
#endif
  return data;
}

}  // namespace

void TByteBufferRelease::operator()(std::uint8_t* data) const {
  if (Mapped)
    munmap(data, Mapped);
  else
    delete[] data;
}

TByteBuffer::TByteBuffer(size_t size) : FSize(size) {
  if (!size) return;
  if (!kSanitized && size >= kMappedFrom) {
    size_t mapped = 0;
    if (std::uint8_t* data = MapAligned(size, mapped)) {
      FData = std::unique_ptr<std::uint8_t[], TByteBufferRelease>(data, TByteBufferRelease{mapped});
      return;
    }
  }
  FData.reset(new std::uint8_t[size]);
}

TByteBuffer::TByteBuffer(std::string_view bytes) : TByteBuffer(bytes.size()) {
  if (FSize) std::memcpy(FData.get(), bytes.data(), FSize);
}
