// An owned run of bytes of exactly its size: the one in-memory form of a
// file or a stream's contents. Nothing sits after the last byte (no
// terminating NUL, no spare capacity), so a reader that runs one byte past
// the end is caught by AddressSanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

class TByteBuffer {
 public:
  TByteBuffer() = default;
  // size bytes whose contents are not set (the caller fills them), from the
  // model arrays' storage (modellib/io/large_pages.h).
  explicit TByteBuffer(size_t size);
  // A copy of the bytes.
  explicit TByteBuffer(std::string_view bytes);
  TByteBuffer(TByteBuffer&& other) noexcept
      : FData(std::move(other.FData)), FSize(other.FSize) {
    other.FSize = 0;
  }
  TByteBuffer& operator=(TByteBuffer&& other) noexcept {
    FData = std::move(other.FData);
    FSize = other.FSize;
    other.FSize = 0;
    return *this;
  }

  std::span<const std::uint8_t> Bytes() const { return {FData.get(), FSize}; }
  std::string_view Text() const { return {reinterpret_cast<const char*>(FData.get()), FSize}; }
  std::uint8_t* Data() { return FData.get(); }
  size_t Size() const { return FSize; }
  // Keeps only the first size bytes (size at most Size()); the memory stays.
  void Shorten(size_t size) { FSize = size < FSize ? size : FSize; }
  // Gives the memory back; the buffer is empty afterwards.
  void Release() {
    FData.reset();
    FSize = 0;
  }

 private:
  // Frees the storage with the size it was made with (Shorten keeps it).
  // (Constructors rather than a member initialiser: a nested class with one
  // is not yet default-constructible where the buffer's own default
  // constructor needs it.)
  struct TFree {
    TFree() noexcept : Allocated(0) {}
    explicit TFree(size_t allocated) noexcept : Allocated(allocated) {}
    size_t Allocated;
    void operator()(std::uint8_t* data) const noexcept;
  };
  std::unique_ptr<std::uint8_t[], TFree> FData;
  size_t FSize = 0;
};

// The bytes as characters, for the text readers (no copy).
inline std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
// The characters as bytes (no copy).
inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
