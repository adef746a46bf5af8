/*
 * Allocates buffers from the model arrays' storage; the deleter frees them with the size recorded
 * at allocation.
 */
#include "modellib/io/byte_buffer.h"

#include <cstring>

#include "modellib/io/large_pages.h"

// Size zero allocates nothing and holds null.
TByteBuffer::TByteBuffer(size_t size)
    : FData(size ? static_cast<std::uint8_t*>(AllocateModelArray(size)) : nullptr, TFree(size)),
      FSize(size) {}

TByteBuffer::TByteBuffer(std::string_view bytes) : TByteBuffer(bytes.size()) {
  if (FSize) std::memcpy(FData.get(), bytes.data(), FSize);
}

void TByteBuffer::TFree::operator()(std::uint8_t* data) const noexcept {
  FreeModelArray(data, Allocated);
}
