#include "modellib/skeleton/text_scan.h"

#include <algorithm>
#include <bit>

namespace {

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

// Whether the fast path of ParseFloat32 gives ParseFloat's result: the
// decimal separator is the point and the thousands separator cannot occur in
// a plain decimal text.
bool PlainDecimalsAllowed() {
  static const bool allowed = [] {
    const TNumberFormat& f = NumberFormat();
    const char t = f.ThousandSeparator;
    return f.DecimalSeparator == '.' &&
           !((t >= '0' && t <= '9') || t == '+' || t == '-' || t == '.');
  }();
  return allowed;
}

}  // namespace

void SplitFieldViews(std::string_view line, TFieldViews& fields) {
  fields.Items.clear();
  if (line.find('"') != line.npos) {
    // Quoted fields: the primitive's own splitting, viewed.
    SplitFields(line, fields.Quoted);
    for (const std::string& item : fields.Quoted.Items) fields.Items.emplace_back(item);
    return;
  }
  // The comma-text rules without quotes: after the first field one comma is
  // stepped over, then blanks; a plain field runs to a blank or a comma; a
  // comma at the very end adds an empty field.
  const size_t n = line.size();
  size_t i = 0;
  bool notFirst = false;
  while (i < n) {
    if (notFirst && line[i] == ',') ++i;
    while (i < n && IsBlank(line[i])) ++i;
    if (i < n) {
      size_t j = i;
      while (j < n && !IsBlank(line[j]) && line[j] != ',') ++j;
      fields.Items.push_back(line.substr(i, j - i));
      i = j;
    } else if (notFirst) {
      fields.Items.emplace_back();
    }
    while (i < n && IsBlank(line[i])) ++i;
    notFirst = true;
  }
}

float ParseFloat32(std::string_view text) {
  // Fast path: [sign] digits [. digits], at most 19 digits in all. The
  // mantissa is then exact in 64 bits and the power of ten exact in extended
  // precision, so one extended division gives what ParseFloat computes, with
  // the same rounding.
  if (PlainDecimalsAllowed() && !text.empty() && text.size() <= 21) {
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
  return static_cast<float>(ParseFloat(text));
}
