// Splitting one line into fields by the comma-text rules, written once:
// after the first field one comma is stepped over, then blanks; a field in
// double quotes runs to the next lone quote (a doubled quote inside stands for
// one) and may hold blanks and commas; any other field runs to a blank or a
// comma; a comma at the very end adds an empty field; a line of blanks has no
// fields.
//
// TFieldScanner is that rule; the rest are ways to keep its fields: as
// strings (SplitFields), as views for a whole line (SplitFieldViews), or one
// at a time for readers that ask for fields in order (TLineFields).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "modellib/io/text.h"

// The fields of one line, one at a time.
class TFieldScanner {
 public:
  explicit TFieldScanner(std::string_view line) : FLine(line) {}

  // The next field and true, or false after the last one. The field is a view
  // into the line, except for a quoted field holding a doubled quote: that is
  // decoded into `decoded`, and the view points there.
  bool Next(std::string_view& field, std::string& decoded) {
    // The common field, neither quoted nor empty, inline for per-value loops;
    // the rest in NextRest. The position is a local: the line's characters
    // may alias a member, so the loops would store it at every step.
    const char* const line = FLine.data();
    const size_t n = FLine.size();
    size_t pos = FPos;
    if (pos >= n) return false;
    if (FNotFirst && line[pos] == ',') ++pos;
    pos = SkipBlanks(line, pos, n);
    if (pos >= n || line[pos] == '"') {
      FPos = pos;
      return NextRest(field, decoded);
    }
    const size_t start = pos;
    while (pos < n && !IsBlank(line[pos]) && line[pos] != ',') ++pos;
    field = std::string_view(line + start, pos - start);
    FPos = SkipBlanks(line, pos, n);
    FNotFirst = true;
    return true;
  }

 private:
  static size_t SkipBlanks(const char* line, size_t pos, size_t n) {
    while (pos < n && IsBlank(line[pos])) ++pos;
    return pos;
  }
  void SkipBlanks() { FPos = SkipBlanks(FLine.data(), FPos, FLine.size()); }
  // Next from a quoted field or the end of the line, blanks and a separating
  // comma stepped over.
  bool NextRest(std::string_view& field, std::string& decoded);

  std::string_view FLine;
  size_t FPos = 0;
  bool FNotFirst = false;
};

// Fields of one line as strings.
class TFieldList {
 public:
  int64_t Count() const { return static_cast<int64_t>(FItems.size()); }
  // Raises ListIndexError for an index outside 0 .. Count() - 1.
  const std::string& operator[](int64_t index) const;

  std::vector<std::string> FItems;
};

// Splits text into fields.
TFieldList SplitFields(std::string_view text);
// The same into an existing list, reusing its storage (for per-line loops).
void SplitFields(std::string_view text, TFieldList& fields);

// Fields of one line as views: into the line for a line without double
// quotes, into a kept copy for a line with them (whose fields may differ from
// the text, a doubled quote standing for one).
class TFieldViews {
 public:
  int64_t Count() const { return static_cast<int64_t>(FItems.size()); }
  // Raises ListIndexError for an index outside 0 .. Count() - 1.
  std::string_view operator[](int64_t index) const;

  std::vector<std::string_view> FItems;
  TFieldList FQuoted;  // storage for the fields of a quoted line
};

// Splits line as SplitFields does. The views stay valid while the line's text
// and fields live (until the next split into the same list).
void SplitFieldViews(std::string_view line, TFieldViews& fields);

// The fields of one line by index, scanned only as far as the highest index
// asked: for readers that need the first few fields of long lines.
class TLineFields {
 public:
  void Reset(std::string_view line);
  // Field k; ListIndexError(k) when the line has no field k. The view stays
  // valid until the next Reset.
  std::string_view operator[](int64_t k) {
    // Fields asked in order, the readers' way, inline.
    if (!FQuoted && k == FCurrentIndex + 1 && FScanner.Next(FCurrent, FDecoded)) {
      ++FCurrentIndex;
      return FCurrent;
    }
    return Field(k);
  }

 private:
  std::string_view Field(int64_t k);

  std::string_view FLine;
  bool FQuoted = false;
  TFieldViews FViews;  // every field of a quoted line
  TFieldScanner FScanner{std::string_view()};
  std::string FDecoded;  // the scanner's scratch (plain lines decode nothing)
  std::string_view FCurrent;
  int64_t FCurrentIndex = -1;
};
