// Text primitives shared by the text readers (MilkShape ASCII meshes and
// skeletons, BVH motions) and the loading entry points.
//
// Byte strings are std::string / std::string_view holding Windows-1252 bytes;
// positions given to and returned by these functions count from 1, as the
// file formats' descriptions do. A blank is any byte from 0 to 32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "modellib/readers/stream.h"

// The user's decimal and thousands separators, read once from the numeric
// locale of the environment (LC_ALL, LC_NUMERIC, LANG) at first use, without
// changing the process's own C locale. A failing query keeps "." and ",".
struct TNumberFormat {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
};
const TNumberFormat& NumberFormat();

// The lines of a text: views into the text the list holds.
class TLineList {
 public:
  TLineList() = default;
  explicit TLineList(std::string text);
  TLineList(const TLineList&) = delete;
  TLineList& operator=(const TLineList&) = delete;
  TLineList(TLineList&&) = default;
  TLineList& operator=(TLineList&&) = default;

  int64_t Count() const { return static_cast<int64_t>(FLines.size()); }
  // Raises ListIndexError for an index outside 0 .. Count() - 1.
  std::string_view operator[](int64_t index) const;

 private:
  // Start and length of each line in FText. Offsets, not views: moving a short
  // text (kept inside the string object) would leave views pointing at the old one.
  struct TSpan {
    size_t Start;
    size_t Length;
  };
  std::string FText;
  std::vector<TSpan> FLines;
};

// Fields of one line by the comma-text rules.
class TFieldList {
 public:
  int64_t Count() const { return static_cast<int64_t>(Items.size()); }
  // Raises ListIndexError for an index outside 0 .. Count() - 1.
  const std::string& operator[](int64_t index) const;

  std::vector<std::string> Items;
};

// Everything from the stream's position to its end, split at CR LF, LF or CR.
TLineList LoadLines(TByteStream& stream);
// Splits text into fields: comma or blank runs separate, double quotes quote.
TFieldList SplitFields(std::string_view text);
// The same into an existing list, reusing its storage (for per-line loops).
void SplitFields(std::string_view text, TFieldList& fields);

// Converts a decimal number; raises ConversionError "\"x\" is an invalid
// float". The first form uses NumberFormat().
long double ParseFloat(std::string_view text);
long double ParseFloat(std::string_view text, char decimalSeparator, char thousandSeparator);
// Converts a 32-bit integer (with "$", "%", "&", "0x", "x" base prefixes);
// raises ConversionError "\"x\" is an invalid integer".
int32_t ParseInt(std::string_view text);

std::string IntToText(int32_t value);
// Without leading and trailing blanks (a view into the argument).
std::string_view TrimBlanks(std::string_view text);
// Only A-Z and a-z change; every other byte stays as it is.
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);

// 1-based position of the first occurrence, 0 when none (or pattern empty).
int64_t FindText(std::string_view pattern, std::string_view text);
int64_t FindChar(char c, std::string_view text);
// Substring from a 1-based index; an index below 1 counts as 1.
std::string CopyText(std::string_view text, int64_t index, int64_t count);
// Removes count characters from a 1-based index, in place.
void DeleteText(std::string& text, int64_t index, int64_t count);
// Every non-overlapping occurrence of oldPattern, scanning left to right.
std::string ReplaceAll(std::string_view text, std::string_view oldPattern,
                       std::string_view newPattern);

// Nearest integer, halves to the even neighbour. Raises RangeError when the
// result does not fit 32 bits (or the value is not finite).
int32_t RoundToInt(long double value);
long double DegToRad(long double degrees);

// True when name is an existing file that is not a directory.
bool FileExists(const std::string& name);
// The whole file as a stream at position 0, read in one go; raises
// FileOpenError "Unable to open file \"name\"" when it cannot be read.
TByteStream OpenRead(const std::string& name);
// A copy of the whole source from its start, positioned at 0; raises
// StreamReadError when the source delivers less than its size.
TByteStream LoadIntoMemory(TByteStream& source);
