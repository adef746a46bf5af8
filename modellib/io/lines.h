// Splitting text into lines: CR LF, LF or CR end a line; a line end at the
// very end of the text adds no line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TByteStream;

// The lines of a text one after another, as views into it (no copy).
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

// The lines of a text, held: views into the text the list owns.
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
    size_t FStart;
    size_t FLength;
  };
  std::string FText;
  std::vector<TSpan> FLines;
};

// Everything from the stream's position to its end, as lines.
TLineList LoadLines(TByteStream& stream);
