// Number conversions of the text readers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The user's decimal and thousands separators, read once from the numeric
// locale of the environment (LC_ALL, LC_NUMERIC, LANG) at first use, without
// changing the process's own C locale. A failing query keeps "." and ",".
struct TNumberFormat {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
};
const TNumberFormat& NumberFormat();

// Converts a decimal number; raises ConversionError "\"x\" is an invalid
// float". The first form uses NumberFormat(). A text that holds the thousands
// separator fails; a thousands separator equal to the decimal separator
// means none.
long double ParseFloat(std::string_view text);
long double ParseFloat(std::string_view text, char decimalSeparator, char thousandSeparator);

// Numbers of the model files (BVH, MilkShape ASCII): the tools that write
// them use the point as decimal separator and no thousands separator, so they
// convert so whatever the user's locale.
long double ParseFileFloat(std::string_view text);
// (float) ParseFileFloat(text), with the same errors, but without the
// separator scans for plain decimal texts. The common case is inline for
// per-value loops: [sign] digits [. digits] with at most 15 digits in all,
// whose mantissa and power of ten a double holds exactly, so one double
// division rounds once; ParseFloat32Rest handles the rest.
float ParseFloat32Rest(std::string_view text);
inline float ParseFloat32(std::string_view text) {
  const size_t n = text.size();
  if (n == 0 || n > 17) return ParseFloat32Rest(text);
  size_t p = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') ++p;
  uint64_t mantissa = 0;
  int digits = 0, fraction = 0;
  bool point = false;
  for (; p < n; ++p) {
    const char c = text[p];
    if (c >= '0' && c <= '9') {
      mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      ++digits;
      fraction += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return ParseFloat32Rest(text);
    }
  }
  if (digits == 0 || digits > 15) return ParseFloat32Rest(text);
  if (mantissa == 0 || fraction == 0) {
    const float value = static_cast<float>(mantissa);  // exact in 64 bits, rounded once
    return negative ? -value : value;
  }
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double d = static_cast<double>(mantissa) / kPow10[fraction];
  // The file value is the extended quotient rounded to a float. The double
  // one rounds to 53 bits first; the two floats differ only when the double
  // lies within one unit of its last place of a midpoint between two floats.
  const uint64_t low = std::bit_cast<uint64_t>(d) & ((uint64_t{1} << 29) - 1);
  constexpr uint64_t kMidpoint = uint64_t{1} << 28;
  if (low + 1 >= kMidpoint && low <= kMidpoint + 1) return ParseFloat32Rest(text);
  return static_cast<float>(negative ? -d : d);
}
// Converts a 32-bit integer (with "$", "%", "&", "0x", "x" base prefixes);
// raises ConversionError "\"x\" is an invalid integer".
int32_t ParseInt(std::string_view text);

std::string IntToText(int32_t value);

// Nearest integer, halves to the even neighbour. Raises RangeError when the
// result does not fit 32 bits (or the value is not finite).
int32_t RoundToInt(long double value);
long double DegToRad(long double degrees);
// (float) DegToRad(degrees), inline for per-value loops.
inline float DegToRad32(float degrees) {
  constexpr long double kPi = 3.141592653589793238462643383279502884L;
  return static_cast<float>(degrees * (kPi / 180.0L));
}
