// Byte streams for the readers. A file is read into memory in one go and every
// reader works on the bytes in memory, so no reader makes a system call per
// value. The stream is the file stream of the loaders: position, size, read
// and relative seek.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TByteStream {
 public:
  TByteStream() = default;
  explicit TByteStream(std::string bytes) : FData(std::move(bytes)) {}

  int64_t Position() const { return FPosition; }
  int64_t Size() const { return static_cast<int64_t>(FData.size()); }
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
  const std::string& Bytes() const { return FData; }

 private:
  std::string FData;
  int64_t FPosition = 0;
};
