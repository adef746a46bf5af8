// The line scan of sectioned text files (the MilkShape 3D ASCII mesh and
// skeleton readers): header lines that open a section, the fixed run of lines
// a section consumes, and the counts the headers carry.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "modellib/io/error_base.h"
#include "modellib/io/lines.h"
#include "modellib/io/numbers.h"
#include "modellib/io/text.h"

// Header candidates one after another (the last line of the text is never
// one), and the lines a section consumes, which must exist.
class TSectionLines {
 public:
  explicit TSectionLines(std::string_view text) : FLines(text) {}

  // The next line to test for a header; false at the last line or after it.
  bool NextCandidate(std::string_view& line) { return FLines.Next(line) && !FLines.AtEnd(); }
  // The next line of a section. Past the last line: ListIndexError with the
  // index a line list would have been asked for, at the 1-based line number
  // that is missing.
  std::string_view Next() {
    std::string_view line;
    if (!FLines.Next(line)) {
      ListIndexError error(FLines.Index() + 1);
      error.AtLine(FLines.Index() + 2);
      throw error;
    }
    return line;
  }
  // 1-based number of the line returned last.
  int64_t LineNumber() const { return FLines.Index() + 1; }
  size_t RemainingBytes() const { return FLines.RemainingBytes(); }

 private:
  TTextLines FLines;
};

// Whether line starts, at its first character, with the header text exactly.
inline bool IsHeader(std::string_view line, std::string_view header) {
  return line.substr(0, header.size()) == header;
}
// A header's value: every occurrence of the header text deleted from the line,
// the rest converted by ParseInt.
inline int32_t HeaderValue(std::string_view line, std::string_view header) {
  return ParseInt(ReplaceAll(line, header, ""));
}
// A header's value as a count: negative is a RangeError.
inline int32_t HeaderCount(std::string_view line, std::string_view header) {
  const int32_t n = HeaderValue(line, header);
  if (n < 0) throw RangeError();
  return n;
}
// A count (the whole text by ParseInt): negative is a RangeError.
inline int32_t CountValue(std::string_view text) {
  const int32_t n = ParseInt(text);
  if (n < 0) throw RangeError();
  return n;
}
// How many entries to give an array for `count` items read from the text
// that remains, each taking at least bytesPerItem bytes: the count itself when
// the text can hold it, otherwise only what it can hold, so a damaged count
// never sizes memory beyond the file. (Such a count fails once its lines run
// out; the array grows as items come until then.)
inline size_t Plausible(int32_t count, size_t remainingBytes, size_t bytesPerItem) {
  return std::min(static_cast<size_t>(count), remainingBytes / bytesPerItem + 1);
}
