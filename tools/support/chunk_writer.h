// Writes 3DS chunk files: nested chunks whose lengths are patched when they
// close, little-endian values and zero-terminated names. Header-only, so the
// sample-model generator, the benchmark's file generator and the tests can
// all use it without linking one another.
//
//   TChunkWriter w;
//   w.Begin(MAIN3DS).Begin(VERS3DS).I32(3).End().End();
//
// Damaged files are written with Header(), which takes the length as given.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TChunkWriter {
 public:
  // Opens a chunk; its length is filled in by the matching End().
  TChunkWriter& Begin(uint16_t id) {
    U16(id);
    FOpen.push_back(FBytes.size());
    return U32(0);
  }
  TChunkWriter& End() {
    if (FOpen.empty()) throw std::logic_error("TChunkWriter::End without Begin");
    size_t lengthAt = FOpen.back();
    FOpen.pop_back();
    uint64_t length = FBytes.size() - (lengthAt - 2);
    if (length > UINT32_MAX) throw std::length_error("3DS chunk longer than 4 GB");
    for (int i = 0; i < 4; ++i) FBytes[lengthAt + i] = static_cast<char>(length >> (8 * i));
    return *this;
  }
  // A header with the length exactly as given (for damaged files).
  TChunkWriter& Header(uint16_t id, uint32_t length) { return U16(id).U32(length); }

  TChunkWriter& U8(uint8_t v) {
    FBytes.push_back(static_cast<char>(v));
    return *this;
  }
  TChunkWriter& U16(uint16_t v) { return Le(v, 2); }
  TChunkWriter& U32(uint32_t v) { return Le(v, 4); }
  TChunkWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  TChunkWriter& F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
  TChunkWriter& Floats(std::initializer_list<float> vs) {
    for (float v : vs) F32(v);
    return *this;
  }
  // The bytes of the name, then the terminating zero.
  TChunkWriter& Name(std::string_view s) {
    FBytes.append(s);
    return U8(0);
  }
  TChunkWriter& Raw(std::string_view s) {
    FBytes.append(s);
    return *this;
  }

  // A whole chunk holding a name / one float / a 16-bit percentage.
  TChunkWriter& NameChunk(uint16_t id, std::string_view s) { return Begin(id).Name(s).End(); }
  TChunkWriter& FloatChunk(uint16_t id, float v) { return Begin(id).F32(v).End(); }
  TChunkWriter& Empty(uint16_t id) { return Begin(id).End(); }

  size_t Size() const { return FBytes.size(); }
  // Chunks still open (their lengths not yet written).
  size_t OpenChunks() const { return FOpen.size(); }
  const std::string& Bytes() const { return FBytes; }
  std::string Take() {
    if (!FOpen.empty()) throw std::logic_error("TChunkWriter::Take with open chunks");
    return std::move(FBytes);
  }
  void Reserve(size_t n) { FBytes.reserve(n); }

 private:
  std::string FBytes;
  std::vector<size_t> FOpen;  // offsets of the length fields of open chunks

  TChunkWriter& Le(uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) FBytes.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
};
