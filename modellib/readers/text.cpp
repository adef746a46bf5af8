/*
 * Reads the user's decimal and thousands separators once, splits owned text into line views and
 * lines into comma or blank separated fields, parses floats with those separators and integers
 * with base prefixes, offers 1-based substring helpers, and reads whole files into in-memory
 * streams. Line spans point into the string the line list owns, so its views depend on that list.
 */
#include "modellib/readers/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstring>

#include "modellib/errors.h"
#include "modellib/readers/open_flags.h"

namespace {

// Every byte up to 32 is blank, so tab, CR, LF and NUL all separate and trim; the unsigned cast
// keeps bytes above 127 out.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

#ifdef _WIN32
// The user's separators as Windows keeps them, in the ANSI code page.
TNumberFormat ReadNumberFormat() {
  TNumberFormat format;
  char text[8];
  // The return counts the terminating NUL, so only a non-empty separator exceeds 1; an empty or
  // failed lookup keeps the default.
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text) > 1)
    format.DecimalSeparator = text[0];
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, text, sizeof text) > 1)
    format.ThousandSeparator = text[0];
  return format;
}
#else
// Windows-1252 bytes 0x80..0x9F and the code points they stand for; 0xA0..0xFF
// are the same code points as bytes. Unassigned bytes are left out.
struct TCp1252Entry {
  char32_t CodePoint;
  unsigned char Byte;
};
constexpr TCp1252Entry kCp1252High[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

// The first character of a locale string as one Windows-1252 byte. A valid
// UTF-8 sequence is decoded and mapped; any other byte is taken as it is (a
// single-byte code set). False when the string is empty or the character has
// no Windows-1252 byte.
bool FirstCharAsCp1252(const char* s, char& out) {
  if (s == nullptr || s[0] == '\0') return false;
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  if (u[0] < 0x80) {
    out = static_cast<char>(u[0]);
    return true;
  }
  // The lead byte decides how many continuation bytes follow; 0x80..0xC1 and 0xF5..0xFF lead
  // nothing and give -1. Example: 0xC3 0xA9 gives cp = (0x03 << 6) | 0x29 = 0xE9, returned below
  // as byte 0xE9.
  int extra = u[0] >= 0xC2 && u[0] <= 0xDF   ? 1
              : u[0] >= 0xE0 && u[0] <= 0xEF ? 2
              : u[0] >= 0xF0 && u[0] <= 0xF4 ? 3
                                             : -1;
  char32_t cp = extra == 1 ? u[0] & 0x1F : extra == 2 ? u[0] & 0x0F : u[0] & 0x07;
  // A NUL terminator fails the continuation test, so a short sequence ends the loop without
  // reading past the string.
  for (int k = 1; k <= extra; ++k) {
    if ((u[k] & 0xC0) != 0x80) {
      extra = -1;
      break;
    }
    cp = (cp << 6) | (u[k] & 0x3F);
  }
  // A broken sequence is read as one byte of a single-byte code set.
  if (extra < 0) {
    out = static_cast<char>(u[0]);
    return true;
  }
  if (cp >= 0xA0 && cp <= 0xFF) {
    out = static_cast<char>(cp);
    return true;
  }
  for (const auto& e : kCp1252High) {
    if (e.CodePoint == cp) {
      out = static_cast<char>(e.Byte);
      return true;
    }
  }
  return false;
}

TNumberFormat ReadNumberFormat() {
  TNumberFormat format;
  // A locale object of our own: the process locale (and so every other
  // library's number handling) stays "C".
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return format;
  char c;
  // An empty separator, or one with no Windows-1252 byte, keeps the default for that field.
  if (FirstCharAsCp1252(nl_langinfo_l(RADIXCHAR, loc), c)) format.DecimalSeparator = c;
  if (FirstCharAsCp1252(nl_langinfo_l(THOUSEP, loc), c)) format.ThousandSeparator = c;
  // Freed only after both lookups, since the strings nl_langinfo_l returns belong to the locale
  // object.
  freelocale(loc);
  return format;
}
#endif

// Closes a file descriptor on every way out.
class TFileHandle {
 public:
  explicit TFileHandle(int fd) : FFd(fd) {}
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  ~TFileHandle() {
    if (FFd >= 0) close(FFd);
  }
  int Fd() const { return FFd; }

 private:
  int FFd;
};

}  // namespace

const TNumberFormat& NumberFormat() {
  // The separators are read on the first call and kept for the process; later locale changes are
  // not seen.
  static const TNumberFormat format = ReadNumberFormat();
  return format;
}

// ---------------------------------------------------------------------------
// Lines and fields

TLineList::TLineList(std::string text) : FText(std::move(text)) {
  // Each line is stored as a start and length into FText, without its line end. CR LF, a lone CR
  // and a lone LF each end one line, and a final line end adds no empty line. Example: the bytes a
  // CR LF LF b give spans {0,1}, {3,0} and {4,1}.
  const char* data = FText.data();
  const size_t n = FText.size();
  size_t p = 0;
  while (p < n) {
    size_t start = p;
    while (p < n && data[p] != '\r' && data[p] != '\n') ++p;
    FLines.push_back({start, p - start});
    if (p < n && data[p] == '\r') ++p;
    if (p < n && data[p] == '\n') ++p;
  }
}

std::string_view TLineList::operator[](int64_t index) const {
  if (index < 0 || index >= Count()) throw ListIndexError(index);
  const TSpan& span = FLines[static_cast<size_t>(index)];
  return std::string_view(FText).substr(span.Start, span.Length);
}

const std::string& TFieldList::operator[](int64_t index) const {
  if (index < 0 || index >= Count()) throw ListIndexError(index);
  return Items[static_cast<size_t>(index)];
}

TLineList LoadLines(TByteStream& stream) {
  // The unread bytes are copied and the stream is moved to its end, so the caller's stream reads
  // as consumed.
  std::string text(stream.Rest());
  stream.Seek(stream.Remaining());
  return TLineList(std::move(text));
}

TFieldList SplitFields(std::string_view text) {
  TFieldList fields;
  SplitFields(text, fields);
  return fields;
}

void SplitFields(std::string_view text, TFieldList& fields) {
  // Fields are assigned into the strings already in the list so that a loop
  // over many lines keeps reusing their buffers.
  size_t count = 0;
  auto next = [&]() -> std::string& {
    if (count == fields.Items.size()) fields.Items.emplace_back();
    std::string& field = fields.Items[count++];
    field.clear();
    return field;
  };

  const size_t n = text.size();
  size_t i = 0;
  bool notFirst = false;
  while (i < n) {
    // A comma is skipped as a separator only after a field, never before the first, so a leading
    // comma or two commas in a row give an empty field. Example: "a,,b" gives a, empty and b; "a
    // b" gives a and b.
    if (notFirst && text[i] == ',') ++i;
    while (i < n && IsBlank(text[i])) ++i;
    if (i < n) {
      // A doubled quote stands for one quote and an unclosed quote runs to the end. Text right
      // after the closing quote starts a new field, so "x"y gives x and y.
      if (text[i] == '"') {
        std::string& field = next();
        size_t j = i + 1;
        while (j < n) {
          if (text[j] != '"') {
            size_t run = j;
            while (j < n && text[j] != '"') ++j;
            field.append(text.data() + run, j - run);
          } else if (j + 1 < n && text[j + 1] == '"') {
            field.push_back('"');
            j += 2;
          } else {
            break;
          }
        }
        i = j + 1;
      } else {
        size_t j = i;
        while (j < n && !IsBlank(text[j]) && text[j] != ',') ++j;
        next().assign(text.data() + i, j - i);
        i = j;
      }
    } else if (notFirst) {
      // Reached only after a trailing comma, which gives an empty last field.
      next();  // a comma with nothing after it
    }
    while (i < n && IsBlank(text[i])) ++i;
    notFirst = true;
  }
  fields.Items.resize(count);
}

// ---------------------------------------------------------------------------
// Numbers

long double ParseFloat(std::string_view text) {
  const TNumberFormat& format = NumberFormat();
  return ParseFloat(text, format.DecimalSeparator, format.ThousandSeparator);
}

long double ParseFloat(std::string_view text, char decimalSeparator, char thousandSeparator) {
  auto fail = [&]() { return ConversionError::InvalidFloat(std::string(text)); };
  // No digit grouping is accepted: any thousands separator fails, and so does a dot when the
  // decimal separator differs. With a comma as decimal separator, "1,5" reads 1.5 and "1.5" fails.
  if (thousandSeparator != decimalSeparator && text.find(thousandSeparator) != text.npos)
    throw fail();
  if (decimalSeparator != '.' && text.find('.') != text.npos) throw fail();

  // The text is read in place: the first decimal separator reads as ".".
  const size_t decimalAt = text.find(decimalSeparator);
  // Only the first decimal separator reads as a dot; a second one stays as it is and fails at the
  // end check.
  auto at = [&](size_t k) { return k == decimalAt ? '.' : text[k]; };

  size_t end = text.size();
  while (end > 0 && IsBlank(at(end - 1))) --end;
  size_t p = 0;
  while (p < end && IsBlank(at(p))) ++p;
  if (end - p > 255) throw fail();

  bool negative = false;
  if (p < end && (at(p) == '+' || at(p) == '-')) {
    negative = at(p) == '-';
    ++p;
  }
  long double value = 0;
  int digits = 0;
  int fractionDigits = 0;
  // Integer and fraction digits build one mantissa, scaled later by the fraction count. Example:
  // "12.50e1" gives mantissa 1250, two fraction digits and exponent 1, so scale -1 and 125.
  while (p < end && at(p) >= '0' && at(p) <= '9') {
    value = value * 10 + (at(p) - '0');
    ++digits;
    ++p;
  }
  if (p < end && at(p) == '.') {
    ++p;
    while (p < end && at(p) >= '0' && at(p) <= '9') {
      value = value * 10 + (at(p) - '0');
      ++digits;
      ++fractionDigits;
      ++p;
    }
  }
  // A digit must come before or after the point: ".5" and "5." read, while "." and "e5" fail.
  if (digits == 0) throw fail();

  int64_t exponent = 0;
  if (p < end && (at(p) == 'e' || at(p) == 'E')) {
    ++p;
    bool negativeExponent = false;
    if (p < end && (at(p) == '+' || at(p) == '-')) {
      negativeExponent = at(p) == '-';
      ++p;
    }
    if (p == end || at(p) < '0' || at(p) > '9') throw fail();
    while (p < end && at(p) >= '0' && at(p) <= '9') {
      // Any exponent beyond the extended range gives the same result; the
      // cap only keeps the count from overflowing.
      if (exponent < 1000000) exponent = exponent * 10 + (at(p) - '0');
      ++p;
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (p != end) throw fail();

  // A zero mantissa stays zero whatever the exponent (0 * infinity would
  // otherwise give not-a-number).
  if (value != 0) {
    // The scale's size is the number of multiplications by ten; dividing by a power that became
    // infinite gives zero.
    const int64_t scale = exponent - fractionDigits;
    const int64_t steps = scale < 0 ? -scale : scale;
    long double power = 1;
    // Once the power is infinite further steps change nothing.
    for (int64_t k = 0; k < steps && !std::isinf(power); ++k) power *= 10;
    value = scale < 0 ? value / power : value * power;
  }
  return negative ? -value : value;
}

int32_t ParseInt(std::string_view text) {
  auto fail = [&]() { return ConversionError::InvalidInteger(std::string(text)); };
  const size_t n = text.size();
  if (n > 255) throw fail();

  size_t p = 0;
  while (p < n && (text[p] == ' ' || text[p] == '\t')) ++p;
  bool negative = false;
  if (p < n && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  unsigned base = 10;
  if (p < n) {
    char c = text[p];
    // The sign comes before the base prefix: "$", "x" and "0x" mean hex, "%" binary, "&" octal, so
    // "-$10" is -16.
    if (c == '$' || c == 'x' || c == 'X') {
      base = 16;
      ++p;
    } else if (c == '%') {
      base = 2;
      ++p;
    } else if (c == '&') {
      base = 8;
      ++p;
    } else if (c == '0' && p + 1 < n && (text[p + 1] == 'x' || text[p + 1] == 'X')) {
      base = 16;
      p += 2;
    }
  }
  // Leading zeros go, but never the last character: "0" is a zero, not an
  // empty number.
  bool sawDigit = false;
  while (p + 1 < n && text[p] == '0') {
    sawDigit = true;
    ++p;
  }
  if (p >= n) throw fail();

  // Decimal accepts -2147483648..2147483647; other bases accept up to 0xFFFFFFFF, which then wraps
  // into the negative half.
  const uint64_t limit = base != 10 ? 0xFFFFFFFFu : negative ? 2147483648u : 2147483647u;
  uint64_t magnitude = 0;
  // A NUL byte ends the digits; anything after it is not examined.
  for (; p < n && text[p] != '\0'; ++p) {
    const char c = text[p];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      throw fail();
    }
    if (digit >= base) throw fail();
    magnitude = magnitude * base + digit;
    if (magnitude > limit) throw fail();
    sawDigit = true;
  }
  if (!sawDigit) throw fail();

  // Two's complement in 32 bits: "$FFFFFFFF" is -1, "-$FFFFFFFF" is 1.
  uint32_t bits = static_cast<uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

std::string IntToText(int32_t value) {
  return std::to_string(value);
}

int32_t RoundToInt(long double value) {
  if (!std::isfinite(value)) throw RangeError();
  long double whole = std::floor(value);
  const long double fraction = value - whole;
  // Ties go to the even whole number: 2.5 gives 2, 3.5 gives 4, and -2.5 floors to -3, whose
  // fraction 0.5 and odd whole give -2.
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
  if (whole < -2147483648.0L || whole > 2147483647.0L) throw RangeError();
  return static_cast<int32_t>(whole);
}

long double DegToRad(long double degrees) {
  constexpr long double kPi = 3.141592653589793238462643383279502884L;
  return degrees * (kPi / 180.0L);
}

// ---------------------------------------------------------------------------
// Byte strings

std::string_view TrimBlanks(std::string_view text) {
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
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - ('a' - 'A'));
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - ('a' - 'A'));
    if (x != y) return false;
  }
  return true;
}

int64_t FindText(std::string_view pattern, std::string_view text) {
  // Positions are 1-based and 0 means not found, so an empty pattern also gives 0; FindChar(' ',
  // "ab c") is 3.
  if (pattern.empty()) return 0;
  size_t at = text.find(pattern);
  return at == text.npos ? 0 : static_cast<int64_t>(at) + 1;
}

int64_t FindChar(char c, std::string_view text) {
  size_t at = text.find(c);
  return at == text.npos ? 0 : static_cast<int64_t>(at) + 1;
}

std::string CopyText(std::string_view text, int64_t index, int64_t count) {
  // An index below 1 counts as 1 and the count is cut at the end, so CopyText("abcdef", 5, 10) is
  // "ef".
  if (index < 1) index = 1;
  const int64_t length = static_cast<int64_t>(text.size());
  if (count <= 0 || index > length) return {};
  const int64_t available = length - index + 1;
  if (count > available) count = available;
  return std::string(text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

void DeleteText(std::string& text, int64_t index, int64_t count) {
  const int64_t length = static_cast<int64_t>(text.size());
  // Unlike CopyText, an index outside 1..length deletes nothing instead of being clamped.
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
  // Matches are taken left to right without overlap and inserted text is not searched again, so
  // ReplaceAll("aaa", "aa", "b") is "ba".
  for (size_t at; (at = text.find(oldPattern, p)) != text.npos; p = at + oldPattern.size()) {
    result.append(text.substr(p, at - p));
    result.append(newPattern);
  }
  result.append(text.substr(p));
  return result;
}

// ---------------------------------------------------------------------------
// Files and streams

bool FileExists(const std::string& name) {
  // A name with a NUL in it would silently name a shorter path.
  if (name.find('\0') != name.npos) return false;
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TByteStream OpenRead(const std::string& name) {
  // A NUL in the name would cut the path short, so it fails like a missing file.
  if (name.find('\0') != name.npos) throw FileOpenError(name);
  TFileHandle file(open(name.c_str(), O_RDONLY | kOpenFlags));
  if (file.Fd() < 0) throw FileOpenError(name);
  struct stat st;
  // Directories are refused; pipes and other non-regular files are read to their end.
  if (fstat(file.Fd(), &st) != 0 || S_ISDIR(st.st_mode)) throw FileOpenError(name);

  // The size is only a first guess: a file that grows, or one that reports no
  // size (pipes, /proc), is read to its end.
  std::string data;
  size_t filled = 0;
  // The extra byte leaves room past the reported size, so the final zero-length read needs no
  // doubling: 100 bytes fill 101, then a 1-byte read returns 0.
  data.resize(S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1
                                                    : size_t{65536});
  for (;;) {
    if (filled == data.size()) data.resize(data.size() * 2);
    ssize_t got = read(file.Fd(), data.data() + filled, data.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileOpenError(name);
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  data.resize(filled);
  return TByteStream(std::move(data));
}

TByteStream LoadIntoMemory(TByteStream& source) {
  // The whole source is copied from its start whatever its position; a short copy throws
  // StreamReadError.
  source.SetPosition(0);
  const int64_t size = source.Size();
  std::string data(static_cast<size_t>(size), '\0');
  if (static_cast<int64_t>(source.Read(data.data(), data.size())) != size) throw StreamReadError();
  return TByteStream(std::move(data));
}
