// Number conversions of the text readers.
#pragma once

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
// separator scans for plain decimal texts.
float ParseFloat32(std::string_view text);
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
