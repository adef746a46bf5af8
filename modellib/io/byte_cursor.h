// Reading little-endian binary data in memory: the loads of 16- and 32-bit
// values from unaligned bytes, and a cursor that walks a span of them.
//
// The cursor checks nothing by itself: a reader asks Has(n) (or compares
// Left() with what a count needs) once, then takes the bytes it vouched for.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

inline std::uint16_t LoadU16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap16(v);
  return v;
}
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}
inline std::int32_t LoadI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(LoadU32(p));
}
inline float LoadF32(const std::uint8_t* p) {
  return std::bit_cast<float>(LoadU32(p));
}

class TByteCursor {
 public:
  // A cursor at `position` (the end when position lies beyond it).
  explicit TByteCursor(std::span<const std::uint8_t> bytes, size_t position = 0)
      : FBytes(bytes), FPos(position < bytes.size() ? position : bytes.size()) {}

  // Offset of the next byte from the start of the span; never beyond Size().
  size_t Offset() const { return FPos; }
  size_t Size() const { return FBytes.size(); }
  size_t Left() const { return FBytes.size() - FPos; }
  bool Has(size_t count) const { return count <= Left(); }
  bool AtEnd() const { return FPos >= FBytes.size(); }
  const std::uint8_t* Base() const { return FBytes.data(); }
  // The next byte, without moving.
  const std::uint8_t* Here() const { return FBytes.data() + FPos; }

  // The next count bytes, which the caller has checked with Has; moves past them.
  const std::uint8_t* Take(size_t count) {
    const std::uint8_t* p = Here();
    FPos += count;
    return p;
  }
  // Moves to the end of the span.
  void ToEnd() { FPos = FBytes.size(); }
  std::uint16_t U16() { return LoadU16(Take(2)); }
  std::uint32_t U32() { return LoadU32(Take(4)); }
  std::int32_t I32() { return LoadI32(Take(4)); }
  float F32() { return LoadF32(Take(4)); }

 private:
  std::span<const std::uint8_t> FBytes;
  size_t FPos;
};
