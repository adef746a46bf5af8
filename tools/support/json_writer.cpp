/*
 * Builds JSON text into a caller's string while tracking a stack of open levels. Every value
 * method first calls BeforeValue. That call spills full blocks to the file, uses up a pending key,
 * or writes the comma and newline an array element needs. Key does the same for object members and
 * sets FAfterKey, so the next value follows its colon directly. Open and Close push and pop TLevel
 * entries and throw logic_error on a wrong call order.
 */
#include "tools/support/json_writer.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "modellib/io/text.h"
#include "tools/support/describe_text.h"
#include "tools/support/tool_run.h"

// Model-file text is converted to UTF-8 first; keys also pass through here, so an ASCII key comes
// out unchanged.
std::string JsonString(std::string_view windows1252) {
  return JsonUtf8String(Windows1252ToUtf8(windows1252));
}

std::string JsonUtf8String(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 2);
  out.push_back('"');
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          static const char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else if (c == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
          // U+0080..U+009F (the unassigned 1252 bytes): escaped, so the text
          // holds no invisible control characters.
          static const char kHex[] = "0123456789abcdef";
          const unsigned char d = static_cast<unsigned char>(utf8[++i]);
          out += "\\u00";
          out.push_back(kHex[d >> 4]);
          out.push_back(kHex[d & 15]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string JsonNumber(float value) {
  // NaN and infinities have no JSON form, so null keeps the output parseable.
  if (!std::isfinite(value)) return "null";
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) throw std::runtime_error("float formatting failed");
  return std::string(buf, end);
}

void TJsonWriter::NewLine() {
  FOut.push_back('\n');
  // Two spaces per open level. Close pops its level before calling this, so a closing bracket
  // lines up with the indent of the line that opened it.
  FOut.append(2 * FStack.size(), ' ');
}

void TJsonWriter::BeforeValue() {
  constexpr size_t kSpillBlock = 64 << 10;
  // Spilling only once 64 KiB has gathered keeps writes large. Whatever remains after the last
  // value stays in FOut for the caller to write.
  if (FSpill && FOut.size() >= kSpillBlock) {
    WriteToolOutput(FSpill, FOut);
    FOut.clear();
  }
  // After a key the value stays on the key's line with no comma, since Key already wrote the
  // separator.
  if (FAfterKey) {
    FAfterKey = false;
    return;
  }
  if (FStack.empty()) {
    // Only one top-level value is allowed; Done relies on FStarted.
    if (FStarted) throw std::logic_error("JSON: a second top-level value");
    FStarted = true;
    return;
  }
  TLevel& level = FStack.back();
  if (level.IsObject) throw std::logic_error("JSON: a value in an object needs a key");
  // A compact level separates with ", " on one line; any other level puts a bare comma and then
  // starts a new indented line.
  if (!level.Empty) FOut += level.Compact ? ", " : ",";
  if (!level.Compact) NewLine();
  level.Empty = false;
}

TJsonWriter& TJsonWriter::Key(std::string_view name) {
  if (FStack.empty() || !FStack.back().IsObject || FAfterKey)
    throw std::logic_error("JSON: a key outside an object");
  TLevel& level = FStack.back();
  if (!level.Empty) FOut += level.Compact ? ", " : ",";
  if (!level.Compact) NewLine();
  level.Empty = false;
  FOut += JsonString(name);
  FOut += ": ";
  FAfterKey = true;
  return *this;
}

void TJsonWriter::Open(char bracket, bool isObject, bool compact) {
  BeforeValue();
  FOut.push_back(bracket);
  // A compact parent makes every child compact too, so anything nested in a point stays on one
  // line.
  const bool insideCompact = !FStack.empty() && FStack.back().Compact;
  FStack.push_back({isObject, compact || insideCompact});
}

void TJsonWriter::Close(char bracket, bool isObject) {
  if (FStack.empty() || FStack.back().IsObject != isObject || FAfterKey)
    throw std::logic_error("JSON: unbalanced close");
  const TLevel level = FStack.back();
  FStack.pop_back();
  // An empty non-compact level closes on the same line, giving {} or [].
  if (!level.Compact && !level.Empty) NewLine();
  FOut.push_back(bracket);
  if (FStack.empty()) FOut.push_back('\n');
}

TJsonWriter& TJsonWriter::BeginObject() {
  Open('{', true, false);
  return *this;
}
TJsonWriter& TJsonWriter::EndObject() {
  Close('}', true);
  return *this;
}
TJsonWriter& TJsonWriter::BeginArray() {
  Open('[', false, false);
  return *this;
}
TJsonWriter& TJsonWriter::BeginCompactArray() {
  Open('[', false, true);
  return *this;
}
TJsonWriter& TJsonWriter::EndArray() {
  Close(']', false);
  return *this;
}

TJsonWriter& TJsonWriter::String(std::string_view windows1252) {
  BeforeValue();
  FOut += JsonString(windows1252);
  return *this;
}
TJsonWriter& TJsonWriter::FileName(std::string_view name) {
  BeforeValue();
  FOut += JsonUtf8String(FileNameText(name));
  return *this;
}
TJsonWriter& TJsonWriter::Utf8String(std::string_view utf8) {
  BeforeValue();
  FOut += JsonUtf8String(utf8);
  return *this;
}
TJsonWriter& TJsonWriter::Number(float value) {
  BeforeValue();
  FOut += JsonNumber(value);
  return *this;
}
TJsonWriter& TJsonWriter::Integer(int64_t value) {
  BeforeValue();
  FOut += std::to_string(value);
  return *this;
}
TJsonWriter& TJsonWriter::Bool(bool value) {
  BeforeValue();
  FOut += value ? "true" : "false";
  return *this;
}
TJsonWriter& TJsonWriter::Null() {
  BeforeValue();
  FOut += "null";
  return *this;
}

TJsonWriter& TJsonWriter::Point(const T3DPoint& p) {
  // Each coordinate goes through Number, so a non-finite one becomes null inside the array.
  return BeginCompactArray().Number(p.X).Number(p.Y).Number(p.Z).EndArray();
}
TJsonWriter& TJsonWriter::Colour(float r, float g, float b) {
  return BeginCompactArray().Number(r).Number(g).Number(b).EndArray();
}
