#include "tools/support/describe_text.h"

#include <charconv>

#include "modellib/types.h"
#include "platform/codepage.h"

std::string NumberText(float value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::string PointText(const T3DPoint& point) {
  return "(" + NumberText(point.X) + ", " + NumberText(point.Y) + ", " + NumberText(point.Z) + ")";
}

std::string QuotedName(const std::string& windows1252) {
  return "\"" + platform::Windows1252ToUtf8(windows1252) + "\"";
}
