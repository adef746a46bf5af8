#include "modellib/io/byte_buffer.h"

#include <cstring>

TByteBuffer::TByteBuffer(size_t size)
    : FData(size ? new std::uint8_t[size] : nullptr), FSize(size) {}

TByteBuffer::TByteBuffer(std::string_view bytes) : TByteBuffer(bytes.size()) {
  if (FSize) std::memcpy(FData.get(), bytes.data(), FSize);
}
