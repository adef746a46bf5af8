// The byte stream of the loaders' stream entries (Load3DSFromStream and the
// others): bytes in memory with a position, a size, reads and relative seeks.
// Readers themselves work on spans; a stream entry hands its bytes over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "modellib/io/byte_buffer.h"

class TByteStream {
 public:
  TByteStream() = default;
  // A copy of the bytes, at position 0.
  explicit TByteStream(std::string_view bytes) : FData(bytes) {}
  explicit TByteStream(TByteBuffer bytes) : FData(std::move(bytes)) {}

  int64_t Position() const { return FPosition; }
  int64_t Size() const { return static_cast<int64_t>(FData.Size()); }
  // Bytes left from the position to the end (0 when the position is past it).
  int64_t Remaining() const { return FPosition < Size() ? Size() - FPosition : 0; }

  // Copies up to count bytes from the position into dest and moves the
  // position past them; returns how many were copied (fewer at the end).
  size_t Read(void* dest, size_t count);
  // Moves the position by delta bytes. The position may go past the end (reads
  // then deliver nothing); it never goes below 0.
  void Seek(int64_t delta);
  void SetPosition(int64_t position) { FPosition = position < 0 ? 0 : position; }

  // The bytes from the position to the end, without moving.
  std::string_view Rest() const;
  // All the bytes, whatever the position.
  std::string_view Bytes() const { return FData.Text(); }
  std::span<const std::uint8_t> Span() const { return FData.Bytes(); }

 private:
  TByteBuffer FData;
  int64_t FPosition = 0;
};

// True when name is an existing file that is not a directory.
bool FileExists(const std::string& name);
// The whole file as a stream at position 0 (FileBytes); raises FileOpenError
// "Unable to open file \"name\"" when it cannot be read.
TByteStream OpenRead(const std::string& name);
// A copy of the whole source from its start, positioned at 0; raises
// StreamReadError when the source delivers less than its size.
TByteStream LoadIntoMemory(TByteStream& source);
