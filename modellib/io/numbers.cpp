#include "modellib/io/numbers.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

#include <bit>
#include <cmath>

#include "modellib/io/error_base.h"
#include "modellib/io/text.h"

namespace {

#ifdef _WIN32
// The user's separators as Windows keeps them, in the ANSI code page.
TNumberFormat ReadNumberFormat() {
  TNumberFormat format;
  char text[8];
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text) > 1)
    format.DecimalSeparator = text[0];
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, text, sizeof text) > 1)
    format.ThousandSeparator = text[0];
  return format;
}
#else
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
  int extra = u[0] >= 0xC2 && u[0] <= 0xDF   ? 1
              : u[0] >= 0xE0 && u[0] <= 0xEF ? 2
              : u[0] >= 0xF0 && u[0] <= 0xF4 ? 3
                                             : -1;
  char32_t cp = extra == 1 ? u[0] & 0x1F : extra == 2 ? u[0] & 0x0F : u[0] & 0x07;
  for (int k = 1; k <= extra; ++k) {
    if ((u[k] & 0xC0) != 0x80) {
      extra = -1;
      break;
    }
    cp = (cp << 6) | (u[k] & 0x3F);
  }
  if (extra < 0) {
    out = static_cast<char>(u[0]);
    return true;
  }
  return Windows1252Byte(cp, out);
}

TNumberFormat ReadNumberFormat() {
  TNumberFormat format;
  // A locale object of our own: the process locale (and so every other
  // library's number handling) stays "C".
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return format;
  char c;
  if (FirstCharAsCp1252(nl_langinfo_l(RADIXCHAR, loc), c)) format.DecimalSeparator = c;
  if (FirstCharAsCp1252(nl_langinfo_l(THOUSEP, loc), c)) format.ThousandSeparator = c;
  freelocale(loc);
  return format;
}
#endif

}  // namespace

const TNumberFormat& NumberFormat() {
  static const TNumberFormat format = ReadNumberFormat();
  return format;
}

long double ParseFloat(std::string_view text) {
  const TNumberFormat& format = NumberFormat();
  return ParseFloat(text, format.DecimalSeparator, format.ThousandSeparator);
}

long double ParseFileFloat(std::string_view text) {
  return ParseFloat(text, '.', '.');
}

long double ParseFloat(std::string_view text, char decimalSeparator, char thousandSeparator) {
  auto fail = [&]() { return ConversionError::InvalidFloat(std::string(text)); };
  if (thousandSeparator != decimalSeparator && text.find(thousandSeparator) != text.npos)
    throw fail();
  if (decimalSeparator != '.' && text.find('.') != text.npos) throw fail();

  // The text is read in place: the first decimal separator reads as ".".
  const size_t decimalAt = text.find(decimalSeparator);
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

  const uint64_t limit = base != 10 ? 0xFFFFFFFFu : negative ? 2147483648u : 2147483647u;
  uint64_t magnitude = 0;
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
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
  if (whole < -2147483648.0L || whole > 2147483647.0L) throw RangeError();
  return static_cast<int32_t>(whole);
}

long double DegToRad(long double degrees) {
  constexpr long double kPi = 3.141592653589793238462643383279502884L;
  return degrees * (kPi / 180.0L);
}

float ParseFloat32Rest(std::string_view text) {
  // Fast path: [sign] digits [. digits], at most 19 digits in all. The
  // mantissa is then exact in 64 bits and the power of ten exact in extended
  // precision, so one extended division gives what ParseFileFloat computes, with
  // the same rounding.
  if (!text.empty() && text.size() <= 21) {
    size_t p = 0;
    const size_t n = text.size();
    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+') ++p;
    uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    bool point = false, plain = true;
    for (; p < n; ++p) {
      const char c = text[p];
      if (c >= '0' && c <= '9') {
        mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
        ++digits;
        fraction += point;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        plain = false;
        break;
      }
    }
    if (plain && digits > 0 && digits <= 19) {
      if (mantissa == 0 || fraction == 0) {
        const long double value = static_cast<long double>(mantissa);
        return static_cast<float>(negative ? -value : value);
      }
      // A double division rounds to 53 bits, the extended one to 64; both
      // then round to 24. They agree unless the double lies within one unit
      // of its last place of the midpoint between two floats: only then can
      // the extended quotient fall on the other side.
      if (mantissa < (uint64_t{1} << 53)) {
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                            1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                            1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
        const double d = static_cast<double>(mantissa) / kPow10[fraction];
        const uint64_t low = std::bit_cast<uint64_t>(d) & ((uint64_t{1} << 29) - 1);
        constexpr uint64_t kMidpoint = uint64_t{1} << 28;
        if (low + 1 < kMidpoint || low > kMidpoint + 1) {
          return static_cast<float>(negative ? -d : d);
        }
      }
      long double power = 1;
      for (int k = 0; k < fraction; ++k) power *= 10;
      const long double value = static_cast<long double>(mantissa) / power;
      return static_cast<float>(negative ? -value : value);
    }
  }
  return static_cast<float>(ParseFileFloat(text));
}
