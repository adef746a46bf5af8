// Scanning helpers of the text readers (BVH motions, MilkShape skeletons and
// meshes). They give the same lines, fields and numbers as LoadLines,
// SplitFields and ParseFloat in readers/text.h, but as views into the text the
// caller already holds, so a reader makes no copy of the file and no
// allocation per line or per value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "modellib/errors.h"
#include "modellib/readers/text.h"

// The lines of a text one after another, split as LoadLines splits them
// (CR LF, LF or CR end a line; a line end at the very end adds no line).
class TTextLines {
 public:
  explicit TTextLines(std::string_view text) : FText(text) {}

  // The next line and true, or false after the last one.
  bool Next(std::string_view& line) {
    if (FPos >= FText.size()) return false;
    const char* data = FText.data();
    const size_t n = FText.size();
    const size_t start = FPos;
    size_t p = start;
    while (p < n && data[p] != '\n' && data[p] != '\r') ++p;
    line = FText.substr(start, p - start);
    if (p < n && data[p] == '\r') ++p;
    if (p < n && data[p] == '\n') ++p;
    FPos = p;
    ++FIndex;
    return true;
  }
  // The 0-based index of the line Next returned last (-1 before the first).
  int64_t Index() const { return FIndex; }
  // True when no line follows the one Next returned last.
  bool AtEnd() const { return FPos >= FText.size(); }
  // Bytes after the line Next returned last and its line end.
  size_t RemainingBytes() const { return FText.size() - FPos; }

 private:
  std::string_view FText;
  size_t FPos = 0;
  int64_t FIndex = -1;
};

// The line scan of the MilkShape sections: header candidates one after
// another (the last line of the text is never one), and the lines a section
// consumes, which must exist.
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

// Fields of one line by the comma-text rules, as views: into the line for
// plain fields, into a kept copy for a line with double quotes (whose fields
// may differ from the text, a doubled quote standing for one).
class TFieldViews {
 public:
  int64_t Count() const { return static_cast<int64_t>(Items.size()); }
  // Raises ListIndexError for an index outside 0 .. Count() - 1.
  std::string_view operator[](int64_t index) const {
    if (index < 0 || index >= Count()) throw ListIndexError(index);
    return Items[static_cast<size_t>(index)];
  }

  std::vector<std::string_view> Items;
  TFieldList Quoted;  // storage for the fields of a quoted line
};

// The fields of one line without double quotes, one at a time, as SplitFields
// would list them; for lines whose fields are only read in order.
class TFieldCursor {
 public:
  explicit TFieldCursor(std::string_view line) : FLine(line) {}
  // The next field and true, or false after the last one.
  bool Next(std::string_view& field) {
    const size_t n = FLine.size();
    if (FPos >= n) return false;
    if (FNotFirst && FLine[FPos] == ',') ++FPos;
    SkipBlanks();
    bool found = true;
    if (FPos < n) {
      const size_t start = FPos;
      while (FPos<n&& static_cast<unsigned char>(FLine[FPos])> 32 && FLine[FPos] != ',') ++FPos;
      field = FLine.substr(start, FPos - start);
    } else if (FNotFirst) {
      field = {};  // a comma at the very end
    } else {
      found = false;  // a line of blanks has no fields
    }
    SkipBlanks();
    FNotFirst = true;
    return found;
  }

 private:
  void SkipBlanks() {
    while (FPos < FLine.size() && static_cast<unsigned char>(FLine[FPos]) <= 32) ++FPos;
  }
  std::string_view FLine;
  size_t FPos = 0;
  bool FNotFirst = false;
};

// Splits line as SplitFields does. The views stay valid while the line's text
// and fields live (until the next split into the same list).
void SplitFieldViews(std::string_view line, TFieldViews& fields);

// The fields of one line read in increasing index order, as SplitFields would
// list them: plain lines field by field, lines with quotes split in full.
class TLineFields {
 public:
  void Reset(std::string_view line) {
    FQuoted = line.find('"') != line.npos;
    if (FQuoted) SplitFieldViews(line, FViews);
    FCursor = TFieldCursor(FQuoted ? std::string_view() : line);
    FCurrentIndex = -1;
  }
  // Field k, for k at least every index asked since Reset; ListIndexError(k)
  // when the line has no field k.
  std::string_view operator[](int64_t k) {
    if (FQuoted) return FViews[k];
    while (FCurrentIndex < k) {
      if (!FCursor.Next(FCurrent)) throw ListIndexError(k);
      ++FCurrentIndex;
    }
    return FCurrent;
  }

 private:
  bool FQuoted = false;
  TFieldViews FViews;
  TFieldCursor FCursor{std::string_view()};
  std::string_view FCurrent;
  int64_t FCurrentIndex = -1;
};

// (float) ParseFloat(text), with the same errors, but without the separator
// scans for plain decimal texts.
float ParseFloat32(std::string_view text);

// (float) DegToRad(degrees), inline for per-value loops.
inline float DegToRad32(float degrees) {
  constexpr long double kPi = 3.141592653589793238462643383279502884L;
  return static_cast<float>(degrees * (kPi / 180.0L));
}
