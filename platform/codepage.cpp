#include "platform/codepage.h"

#include <cstdint>

#include "modellib/io/text.h"

namespace platform {

std::string Windows1252ToUtf8(std::string_view text) { return ::Windows1252ToUtf8(text); }

std::string Windows1252ToLatin1(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b >= 0x80 && b < 0xA0) ch = '?';
  }
  return out;
}

std::string Utf8ToLatin1(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    // Length of the sequence from its lead byte; 0 for a byte no sequence
    // starts with.
    const std::size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    std::size_t n = 1;
    while (n < length && i + n < text.size() &&
           (static_cast<std::uint8_t>(text[i + n]) & 0xC0) == 0x80)
      ++n;
    if (length == 2 && n == 2) {
      const unsigned c = ((lead & 0x1Fu) << 6) | (static_cast<std::uint8_t>(text[i + 1]) & 0x3Fu);
      out += c >= 0xA0 && c <= 0xFF ? static_cast<char>(c) : '?';
    } else {
      out += '?';
    }
    // A complete sequence is one character; a broken one ends where its
    // continuation bytes do.
    i += n;
  }
  return out;
}

}  // namespace platform
