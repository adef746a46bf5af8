// The pieces of modelinfo's readable summary that the scene and skeleton
// descriptions share. UTF-8.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "tools/support/tool_run.h"

struct T3DPoint;

// Text gathered in memory and written to a file in blocks, so that the
// description of a large model never sits in memory whole. Without a file
// the text is only gathered (for callers that want it as a string).
class TSpilledText {
 public:
  explicit TSpilledText(std::FILE* file = nullptr) : FFile(file) {}
  TSpilledText(const TSpilledText&) = delete;
  TSpilledText& operator=(const TSpilledText&) = delete;
  ~TSpilledText() { Flush(); }

  // Appends a piece; writes the gathered text out once a block is full.
  void Add(const std::string& piece) {
    FText += piece;
    if (FFile && FText.size() >= kBlock) Flush();
  }
  // Writes out what is gathered (nothing without a file).
  void Flush() {
    if (!FFile) return;
    WriteToolOutput(FFile, FText);
    FText.clear();
  }
  // What is gathered and not yet written.
  const std::string& Text() const { return FText; }

 private:
  static constexpr size_t kBlock = 64 << 10;
  std::FILE* FFile;
  std::string FText;
};

// The shortest decimal form of a float that reads back to the same value.
std::string NumberText(float value);
// "(x, y, z)".
std::string PointText(const T3DPoint& point);
// A name from a model file (Windows-1252) in double quotes, as UTF-8.
std::string QuotedName(const std::string& windows1252);
// A file name as the system gives it: its bytes unchanged when they are
// UTF-8, as names on this system are; only a byte that is not part of a
// valid UTF-8 sequence is read as Windows-1252, so the result is always
// UTF-8 and nothing of the name is lost.
std::string FileNameText(std::string_view name);
// FileNameText in double quotes.
std::string QuotedFileName(std::string_view name);
