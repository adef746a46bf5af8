#include "modellib/io/base64.h"

#include <array>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define CRISTALLO_BASE64_SSSE3 1
#endif

namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two digits of every 12 bits.
const char* DigitPairs() {
  static const auto pairs = [] {
    std::array<char, 2 * 4096> table{};
    for (size_t v = 0; v < 4096; ++v) {
      table[2 * v] = kDigits[v >> 6];
      table[2 * v + 1] = kDigits[v & 63];
    }
    return table;
  }();
  return pairs.data();
}

// Two groups come from one 8-byte load while eight bytes are there to read.
void EncodeByTable(const uint8_t* p, size_t groups, char* o) {
  const char* pairs = DigitPairs();
  const auto put = [pairs](uint32_t v, char* to) {
    std::memcpy(to, pairs + 2 * (v >> 12), 2);
    std::memcpy(to + 2, pairs + 2 * (v & 4095), 2);
  };
  for (; groups >= 3; groups -= 2, p += 6, o += 8) {
    uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w = (w << 8) | p[i];  // big-endian; compiles to a load and a swap
    put(static_cast<uint32_t>(w >> 40), o);
    put(static_cast<uint32_t>(w >> 16) & 0xFFFFFF, o + 4);
  }
  for (; groups > 0; --groups, p += 3, o += 4)
    put((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2], o);
}

#ifdef CRISTALLO_BASE64_SSSE3
// Four groups per step from one 16-byte load, so it stops while 16 bytes
// are still there to read; returns how many groups it took.
__attribute__((target("ssse3"))) size_t EncodeBySsse3(const uint8_t* p, size_t groups, char* o) {
  // Each group's bytes a b c to the 32-bit lane (little-endian) b a c b:
  // its four 6-bit fields then sit where two 16-bit products can take them.
  const __m128i spread = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  // Fields 1 and 3 (a's top six bits, and b's low four with c's top two)
  // come down by a high product; fields 2 and 4 go up by a low one.
  const __m128i highFields = _mm_set1_epi32(0x0FC0FC00), highShift = _mm_set1_epi32(0x04000040);
  const __m128i lowFields = _mm_set1_epi32(0x003F03F0), lowShift = _mm_set1_epi32(0x01000010);
  // Field value v to its digit: v + an offset chosen by v's range, the
  // range's number found without a comparison per range: 0 for 26..51,
  // 1..12 for 52..63 (saturating subtraction), 13 for 0..25.
  const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                        '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62,
                                        '/' - 63, 'A', 0, 0);
  const __m128i fiftyOne = _mm_set1_epi8(51), twentySix = _mm_set1_epi8(26),
                thirteen = _mm_set1_epi8(13);
  size_t done = 0;
  for (; groups - done >= 6; done += 4, p += 12, o += 16) {
    const __m128i in =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), spread);
    const __m128i fields =
        _mm_or_si128(_mm_mulhi_epu16(_mm_and_si128(in, highFields), highShift),
                     _mm_mullo_epi16(_mm_and_si128(in, lowFields), lowShift));
    __m128i range = _mm_subs_epu8(fields, fiftyOne);
    range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(twentySix, fields), thirteen));
    const __m128i digits = _mm_add_epi8(fields, _mm_shuffle_epi8(offsets, range));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), digits);
  }
  return done;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

void EncodeBase64Groups(const uint8_t* in, size_t groups, char* out) {
#ifdef CRISTALLO_BASE64_SSSE3
  if (groups >= 6 && HasSsse3()) {
    const size_t done = EncodeBySsse3(in, groups, out);
    in += 3 * done;
    out += 4 * done;
    groups -= done;
  }
#endif
  EncodeByTable(in, groups, out);
}

void EncodeBase64Tail(const uint8_t* b, size_t n, char o[4]) {
  const uint32_t v = (uint32_t{b[0]} << 16) | (n > 1 ? uint32_t{b[1]} << 8 : 0) |
                     (n > 2 ? uint32_t{b[2]} : 0);
  o[0] = kDigits[(v >> 18) & 63];
  o[1] = kDigits[(v >> 12) & 63];
  o[2] = n > 1 ? kDigits[(v >> 6) & 63] : '=';
  o[3] = n > 2 ? kDigits[v & 63] : '=';
}

std::string Base64Text(const uint8_t* bytes, size_t size) {
  const size_t groups = size / 3;
  std::string text((size + 2) / 3 * 4, '\0');
  if (groups > 0) EncodeBase64Groups(bytes, groups, text.data());
  if (size % 3 != 0) EncodeBase64Tail(bytes + 3 * groups, size % 3, text.data() + 4 * groups);
  return text;
}
