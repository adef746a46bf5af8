/*
 * Byte-string helpers with 1-based positions: trimming, ASCII case mapping and comparison,
 * searching, copying, deleting and replacing, file-ending tests, and Windows-1252 conversion. The
 * conversions share one 32-entry table for bytes 0x80-0x9F, and every other byte maps to the code
 * point of its own value, so the lookup, its inverse search and the UTF-8 encoder agree.
 */
#include "modellib/io/text.h"

std::string_view TrimBlanks(std::string_view text) {
  // Trailing blanks are cut first so the leading scan stops at end; an all-blank text gives an
  // empty view.
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  size_t start = 0;
  while (start < end && IsBlank(text[start])) ++start;
  return text.substr(start, end - start);
}

std::string LowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return result;
}

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  return result;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    char x = a[k], y = b[k];
    // Only ASCII letters are folded; bytes from 0x80 up must match exactly.
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - ('a' - 'A'));
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - ('a' - 'A'));
    if (x != y) return false;
  }
  return true;
}

int64_t FindText(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return 0;
  size_t at = text.find(pattern);
  // The 0-based find position plus one gives the 1-based result, which leaves 0 to mean not found.
  return at == text.npos ? 0 : static_cast<int64_t>(at) + 1;
}

int64_t FindChar(char c, std::string_view text) {
  size_t at = text.find(c);
  return at == text.npos ? 0 : static_cast<int64_t>(at) + 1;
}

std::string CopyText(std::string_view text, int64_t index, int64_t count) {
  if (index < 1) index = 1;
  const int64_t length = static_cast<int64_t>(text.size());
  if (count <= 0 || index > length) return {};
  // For a 5-byte text with index 4 and count 10, available is 2, so the copy is the last two
  // bytes.
  const int64_t available = length - index + 1;
  if (count > available) count = available;
  return std::string(text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

void DeleteText(std::string& text, int64_t index, int64_t count) {
  const int64_t length = static_cast<int64_t>(text.size());
  if (index < 1 || index > length || count <= 0) return;
  const int64_t available = length - index + 1;
  if (count > available) count = available;
  text.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

std::string ReplaceAll(std::string_view text, std::string_view oldPattern,
                       std::string_view newPattern) {
  if (oldPattern.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  size_t p = 0;
  // The search resumes after each match, so replacing "aa" in "aaa" matches once and keeps the
  // last "a".
  for (size_t at; (at = text.find(oldPattern, p)) != text.npos; p = at + oldPattern.size()) {
    result.append(text.substr(p, at - p));
    result.append(newPattern);
  }
  result.append(text.substr(p));
  return result;
}

std::string FileEnding(std::string_view name) {
  // For "Mesh.TXT" the last four bytes ".TXT" become ".txt".
  return LowerAscii(name.size() < 4 ? name : name.substr(name.size() - 4));
}

bool HasFileEnding(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() && LowerAscii(name.substr(name.size() - ending.size())) == ending;
}

namespace {

constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

char32_t Windows1252CodePoint(unsigned char byte) {
  // Only bytes 0x80-0x9F go through the table, at index byte - 0x80; byte 0x85 reads entry 5.
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

bool Windows1252Byte(char32_t codePoint, char& byte) {
  // Code points below 0x80 or from 0xA0 to 0xFF are their own byte; any other needs a linear
  // search of the 32 table entries.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    byte = static_cast<char>(codePoint);
    return true;
  }
  for (int k = 0; k < 32; ++k) {
    if (kWindows1252High[k] == codePoint) {
      byte = static_cast<char>(0x80 + k);
      return true;
    }
  }
  return false;
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    const char32_t c = Windows1252CodePoint(static_cast<unsigned char>(ch));
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
