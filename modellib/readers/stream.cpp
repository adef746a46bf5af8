/*
 * Implements the in-memory stream's byte copy, its relative seek clamped to 0..INT64_MAX, and a
 * view of the unread bytes that never moves the position.
 */
#include "modellib/readers/stream.h"

#include <cstring>

size_t TByteStream::Read(void* dest, size_t count) {
  int64_t left = Remaining();
  // Remaining is 0 past the end, so n is 0 there.
  size_t n = count < static_cast<uint64_t>(left) ? count : static_cast<size_t>(left);
  if (n > 0) std::memcpy(dest, FData.data() + FPosition, n);
  FPosition += static_cast<int64_t>(n);
  return n;
}

void TByteStream::Seek(int64_t delta) {
  if (delta < 0 && -delta > FPosition) {
    FPosition = 0;
  } else if (delta > 0 && FPosition > INT64_MAX - delta) {
    FPosition = INT64_MAX;
  } else {
    FPosition += delta;
  }
}

std::string_view TByteStream::Rest() const {
  if (FPosition >= Size()) return {};
  return std::string_view(FData).substr(static_cast<size_t>(FPosition));
}
