// Memory helpers of the text readers for large files.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "modellib/readers/stream.h"

// A file's bytes, read in one go into a buffer that is not zero-filled first
// (for a big file the memory set-up costs more than the parsing). The file is
// read rather than mapped: a mapped file that another program shortens during
// the load would end the process with a bus error. Files that are not regular
// go through OpenRead; its FileOpenError is raised when the file cannot be
// read.
class TFileText {
 public:
  explicit TFileText(const std::string& name);

  std::string_view Text() const;

 private:
  std::unique_ptr<char[]> FBuffer;
  size_t FSize = 0;
  TByteStream FStream;
};

// Asks the system for the pages of [data, data + bytes) now, in one request,
// instead of one page fault each as they are first written; for arrays that
// are about to be filled. Only a hint: nothing changes when it is refused.
void PrefaultForWrite(void* data, size_t bytes);
