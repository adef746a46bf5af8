/*
 * Formats numbers, points and names for the readable summary, always producing UTF-8. FileNameText
 * walks a name one UTF-8 sequence at a time using Utf8SequenceLength. It converts from
 * Windows-1252 only the bytes that start no valid sequence. QuotedName instead converts a whole
 * model-file name.
 */
#include "tools/support/describe_text.h"

#include <charconv>

#include "modellib/types.h"
#include "modellib/io/text.h"

std::string NumberText(float value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  // to_chars without a precision gives the shortest form that reads back to the same float; on an
  // error "?" is returned instead.
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::string PointText(const T3DPoint& point) {
  return "(" + NumberText(point.X) + ", " + NumberText(point.Y) + ", " + NumberText(point.Z) + ")";
}

namespace {

// The length of the valid UTF-8 sequence (shortest form, no surrogates, at
// most U+10FFFF) that starts text, or 0 when there is none.
size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // For example, E0 80 80 would be an overlong form of U+0000, so after E0 the second byte must be
  // at least A0. ED caps it at 9F to keep out surrogates, and a sequence cut short by the end of
  // text also fails here.
  if (text.size() < length || byte(1) < lo || byte(1) > hi) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string FileNameText(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  while (!name.empty()) {
    const size_t length = Utf8SequenceLength(name);
    // A lone byte that starts no valid sequence becomes its Windows-1252 character in UTF-8, and
    // the scan resumes at the very next byte.
    if (length == 0) {
      out += Windows1252ToUtf8(name.substr(0, 1));
      name.remove_prefix(1);
    } else {
      out.append(name.substr(0, length));
      name.remove_prefix(length);
    }
  }
  return out;
}

std::string QuotedFileName(std::string_view name) {
  return "\"" + FileNameText(name) + "\"";
}

std::string QuotedName(const std::string& windows1252) {
  return "\"" + Windows1252ToUtf8(windows1252) + "\"";
}
