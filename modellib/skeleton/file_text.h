// Memory helpers of the text readers for large files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "modellib/readers/stream.h"

// A file's bytes: mapped read-only when it is a regular file (the page cache
// is read in place, with no zero-filled buffer and no copy), read in one go
// through OpenRead otherwise. Raises OpenRead's FileOpenError when the file
// cannot be read.
class TFileText {
 public:
  explicit TFileText(const std::string& name);
  ~TFileText();
  TFileText(const TFileText&) = delete;
  TFileText& operator=(const TFileText&) = delete;

  std::string_view Text() const;

 private:
  void* FMap = nullptr;
  size_t FSize = 0;
  TByteStream FStream;
};

// Asks the system for the pages of [data, data + bytes) now, in one request,
// instead of one page fault each as they are first written; for arrays that
// are about to be filled. Only a hint: nothing changes when it is refused.
void PrefaultForWrite(void* data, size_t bytes);
