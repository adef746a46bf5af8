/*
 * Parses JSON text into TJsonValue trees and writes trees back as compact text. TJsonParser keeps
 * the text and one cursor, FAt, which every helper advances. Value looks at the next character to
 * choose the kind, and recurses for arrays and objects. Document then allows only blanks after the
 * top value. Every error goes through Fail, which throws std::runtime_error. Dump and Quote work
 * the other way, writing numbers and booleans from the text they kept.
 */
#include "tests/support/json_value.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace {

class TJsonParser {
 public:
  explicit TJsonParser(std::string_view text) : FText(text) {}

  TJsonValue Document() {
    TJsonValue v = Value();
    Blanks();
    // Trailing non-blank text, as in "1 2", is an error rather than ignored.
    if (FAt != FText.size()) Fail("text after the value");
    return v;
  }

 private:
  std::string_view FText;
  size_t FAt = 0;

  [[noreturn]] void Fail(const std::string& what) const {
    // The offset is the cursor's byte position when the error was found.
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(FAt));
  }
  bool AtEnd() const { return FAt >= FText.size(); }
  bool Next(char c) const { return !AtEnd() && FText[FAt] == c; }
  void Blanks() {
    while (!AtEnd() && (Next(' ') || Next('\n') || Next('\r') || Next('\t'))) ++FAt;
  }
  // Matches only when every byte of the word is present; substr clamps at the end, so "nul" at the
  // end of the text compares unequal and the cursor stays put.
  bool Word(std::string_view word) {
    if (FText.substr(FAt, word.size()) != word) return false;
    FAt += word.size();
    return true;
  }
  // Returns how many ASCII digits were consumed, so callers test for zero to require at least one.
  size_t Digits() {
    const size_t start = FAt;
    while (!AtEnd() && FText[FAt] >= '0' && FText[FAt] <= '9') ++FAt;
    return FAt - start;
  }

  // After an item of an array or object: true for a comma, false for the
  // closing bracket.
  bool MoreAfterItem(char close) {
    Blanks();
    // A comma just before the closing bracket is caught by the next key check or Value call, so
    // [1,] fails.
    if (Next(',')) return ++FAt, true;
    if (Next(close)) return ++FAt, false;
    Fail(std::string("comma or ") + close + " expected");
  }

  TJsonValue Value() {
    Blanks();
    if (AtEnd()) Fail("end of text");
    TJsonValue v;
    if (Next('{')) {
      v.Kind = TJsonValue::Object;
      ++FAt;
      Blanks();
      // An empty object returns here; otherwise each pass needs a quoted key, a colon and a value.
      if (Next('}')) return ++FAt, v;
      do {
        Blanks();
        if (!Next('"')) Fail("key expected");
        std::string key = Str();
        Blanks();
        if (!Next(':')) Fail("colon expected");
        ++FAt;
        // Each new key is compared with all earlier keys, so the cost of this check grows with the
        // member count.
        for (const auto& member : v.Members)
          if (member.first == key) Fail("duplicate key " + key);
        v.Members.emplace_back(std::move(key), Value());
      } while (MoreAfterItem('}'));
      return v;
    }
    if (Next('[')) {
      v.Kind = TJsonValue::Array;
      ++FAt;
      Blanks();
      if (Next(']')) return ++FAt, v;
      do {
        v.Items.push_back(Value());
      } while (MoreAfterItem(']'));
      return v;
    }
    if (Next('"')) {
      v.Kind = TJsonValue::String;
      v.Text = Str();
      return v;
    }
    // Null is the default Kind, so v goes back unchanged.
    if (Word("null")) return v;
    for (const char* word : {"true", "false"}) {
      if (Word(word)) {
        v.Kind = TJsonValue::Bool;
        v.Text = word;
        return v;
      }
    }
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    const size_t start = FAt;
    if (Next('-')) ++FAt;
    // A leading zero ends the integer part: in "012" parsing stops after the 0, and the caller
    // then fails on the leftover 12.
    if (Next('0')) {
      ++FAt;
    } else if (Digits() == 0) {
      Fail("value expected");
    }
    if (Next('.')) {
      ++FAt;
      if (Digits() == 0) Fail("digits expected");
    }
    if (Next('e') || Next('E')) {
      ++FAt;
      if (Next('+') || Next('-')) ++FAt;
      if (Digits() == 0) Fail("exponent expected");
    }
    v.Kind = TJsonValue::Number;
    // The number keeps its exact source text, such as "1.50e+2", which AsNumber converts when
    // asked.
    v.Text = std::string(FText.substr(start, FAt - start));
    return v;
  }

  // A string from its opening quote, its escapes decoded.
  std::string Str() {
    ++FAt;
    std::string out;
    for (;;) {
      if (AtEnd()) Fail("unterminated string");
      // Read as unsigned so that UTF-8 bytes (0x80 and up) pass the control check and are copied
      // as they are.
      const unsigned char c = static_cast<unsigned char>(FText[FAt++]);
      if (c == '"') return out;
      if (c < 0x20) Fail("control character in a string");
      if (c != '\\') {
        out.push_back(static_cast<char>(c));
        continue;
      }
      if (AtEnd()) Fail("unterminated escape");
      const char e = FText[FAt++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u':
          // Hex4 only returns codes below 0x80, so one char holds the whole character.
          out += static_cast<char>(Hex4());
          break;
        default:
          Fail("bad escape");
      }
    }
  }

  unsigned Hex4() {
    // Checks that four characters remain before the loop reads them, so it never indexes past the
    // text.
    if (FAt + 4 > FText.size()) Fail("short \\u escape");
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = FText[FAt++];
      const int digit = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : -1;
      if (digit < 0) Fail("bad \\u escape");
      // For example, "001F" gives ((0*16+0)*16+1)*16+15 = 31.
      code = code * 16 + static_cast<unsigned>(digit);
    }
    // The tools write text as UTF-8 and escape only control characters.
    if (code >= 0x80) Fail("\\u escape of a character the tools write as it is");
    return code;
  }
};

// A string as JSON text, for Dump.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

const TJsonValue& TJsonValue::operator[](std::string_view key) const {
  // A linear search that returns the first member with that name.
  for (const auto& [k, v] : Members)
    if (k == key) return v;
  throw std::out_of_range("no member " + std::string(key));
}

const TJsonValue& TJsonValue::operator[](size_t i) const {
  if (i >= Items.size()) throw std::out_of_range("no item " + std::to_string(i));
  return Items[i];
}

double TJsonValue::AsNumber() const {
  double value = 0;
  // Any other kind, or text that from_chars cannot convert, leaves the value at 0.
  if (Kind == Number) std::from_chars(Text.data(), Text.data() + Text.size(), value);
  return value;
}

std::string TJsonValue::Dump() const {
  switch (Kind) {
    case Null:
      return "null";
    case String:
      return Quote(Text);
    case Array: {
      std::string s = "[";
      // s.size() > 1 tells whether anything follows the opening bracket yet, so commas go only
      // between items.
      for (const TJsonValue& v : Items) s += (s.size() > 1 ? "," : "") + v.Dump();
      return s + "]";
    }
    case Object: {
      std::string s = "{";
      for (const auto& [k, v] : Members) s += (s.size() > 1 ? "," : "") + Quote(k) + ":" + v.Dump();
      return s + "}";
    }
    default:
      // Bool and Number print their kept text.
      return Text;
  }
}

TJsonValue TJsonValue::Parse(std::string_view text) {
  return TJsonParser(text).Document();
}
