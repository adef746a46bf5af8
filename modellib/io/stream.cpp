/*
 * Reads, seeks and slices a stream whose bytes all sit in memory, keeping the position from going
 * below 0 or overflowing, and builds streams from a file's bytes or from a full copy of another
 * stream.
 */
#include "modellib/io/stream.h"

#include <sys/stat.h>

#include <cstring>

#include "modellib/io/error_base.h"
#include "modellib/io/file_bytes.h"

size_t TByteStream::Read(void* dest, size_t count) {
  int64_t left = Remaining();
  // Remaining never goes below 0, so the cast is sound; with 10 bytes at position 7, a request for
  // 5 copies 3.
  size_t n = count < static_cast<uint64_t>(left) ? count : static_cast<size_t>(left);
  if (n > 0) std::memcpy(dest, FData.Bytes().data() + FPosition, n);
  FPosition += static_cast<int64_t>(n);
  return n;
}

void TByteStream::Seek(int64_t delta) {
  // Clamping instead of adding keeps the position at or above 0 and stops int64_t overflow at
  // INT64_MAX.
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
  return Bytes().substr(static_cast<size_t>(FPosition));
}

bool FileExists(const std::string& name) {
  // A name with a NUL in it would silently name a shorter path.
  if (name.find('\0') != name.npos) return false;
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TByteStream OpenRead(const std::string& name) {
  return TByteStream(FileBytes(name));
}

TByteStream LoadIntoMemory(TByteStream& source) {
  source.SetPosition(0);
  TByteBuffer data(static_cast<size_t>(source.Size()));
  if (static_cast<int64_t>(source.Read(data.Data(), data.Size())) != source.Size())
    throw StreamReadError();
  return TByteStream(std::move(data));
}
