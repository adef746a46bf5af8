/*
 * A recursive-descent reader turns text into a TJson tree. TJson::Parse builds a TParser over the
 * text and calls Document, which reads one value and then allows only whitespace before the end.
 * Every method shares the reference S and the one cursor P. Value looks at the first character to
 * choose an object, array, string, literal or number, calls itself for nested values and calls Str
 * for strings and keys. Every error goes through Fail, which throws std::runtime_error with the
 * cursor's byte offset.
 */
#include "tests/tools/json_value.h"

#include <cstdlib>

namespace {

class TParser {
 public:
  // Only a reference is kept, so the text must outlive the parser; Parse's parser lives only for
  // the call.
  explicit TParser(const std::string& s) : S(s) {}

  TJson Document() {
    TJson v = Value();
    Blanks();
    // Stops a valid prefix from passing: "1 2" fails here at offset 2 instead of returning 1.
    if (P != S.size()) Fail("text after the value");
    return v;
  }

 private:
  const std::string& S;
  size_t P = 0;

  // The offset is where P stands: "[1," reads 1, takes the comma and fails as "JSON: end of text
  // at 3".
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(P));
  }
  void Blanks() {
    while (P < S.size() && (S[P] == ' ' || S[P] == '\n' || S[P] == '\r' || S[P] == '\t')) ++P;
  }
  // An exact prefix match, so "nullx" takes "null" and the leftover "x" fails later as text after
  // the value.
  bool Word(const char* w) {
    std::string word(w);
    if (S.compare(P, word.size(), word) != 0) return false;
    P += word.size();
    return true;
  }

  TJson Value() {
    Blanks();
    if (P >= S.size()) Fail("end of text");
    TJson v;
    char c = S[P];
    if (c == '{') {
      v.Kind = TJson::TKind::Object;
      ++P;
      Blanks();
      // Only an empty body returns here; after a comma a key is required, so {"a":1,} fails with
      // "key expected".
      if (P < S.size() && S[P] == '}') return ++P, v;
      for (;;) {
        Blanks();
        if (P >= S.size() || S[P] != '"') Fail("key expected");
        std::string key = Str();
        Blanks();
        if (P >= S.size() || S[P++] != ':') Fail("colon expected");
        // Duplicate keys are refused rather than letting one value silently replace the other.
        if (!v.Members.emplace(key, Value()).second) Fail("duplicate key " + key);
        Blanks();
        if (P < S.size() && S[P] == ',') {
          ++P;
          continue;
        }
        if (P < S.size() && S[P] == '}') return ++P, v;
        Fail("comma or } expected");
      }
    }
    if (c == '[') {
      v.Kind = TJson::TKind::Array;
      ++P;
      Blanks();
      // After a comma a value is required: "[1,]" reaches the number branch with ']' and fails
      // "value expected".
      if (P < S.size() && S[P] == ']') return ++P, v;
      for (;;) {
        v.Items.push_back(Value());
        Blanks();
        if (P < S.size() && S[P] == ',') {
          ++P;
          continue;
        }
        if (P < S.size() && S[P] == ']') return ++P, v;
        Fail("comma or ] expected");
      }
    }
    if (c == '"') {
      v.Kind = TJson::TKind::String;
      v.String = Str();
      return v;
    }
    if (Word("null")) return v;
    if (Word("true")) {
      v.Kind = TJson::TKind::Bool;
      v.Bool = true;
      return v;
    }
    if (Word("false")) {
      v.Kind = TJson::TKind::Bool;
      return v;
    }
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    size_t start = P;
    if (S[P] == '-') ++P;
    auto digits = [this] {
      size_t d = P;
      while (P < S.size() && S[P] >= '0' && S[P] <= '9') ++P;
      return P - d;
    };
    // A leading zero takes no further digits: "01" yields 0 and then fails as text after the value
    // at offset 1.
    if (P < S.size() && S[P] == '0') {
      ++P;
    } else if (digits() == 0) {
      Fail("value expected");
    }
    if (P < S.size() && S[P] == '.') {
      ++P;
      if (digits() == 0) Fail("digits expected");
    }
    if (P < S.size() && (S[P] == 'e' || S[P] == 'E')) {
      ++P;
      if (P < S.size() && (S[P] == '+' || S[P] == '-')) ++P;
      if (digits() == 0) Fail("exponent expected");
    }
    v.Kind = TJson::TKind::Number;
    // strtod sees only the slice the grammar above accepted.
    v.Number = std::strtod(S.substr(start, P - start).c_str(), nullptr);
    return v;
  }

  // Callers call this only with P on a '"'; bytes of 0x80 and above are copied unchanged.
  std::string Str() {
    ++P;  // opening quote
    std::string out;
    for (;;) {
      if (P >= S.size()) Fail("unterminated string");
      unsigned char c = static_cast<unsigned char>(S[P++]);
      if (c == '"') return out;
      // Raw bytes below 0x20 must come escaped, as RFC 8259 requires.
      if (c < 0x20) Fail("control character in a string");
      if (c != '\\') {
        out.push_back(static_cast<char>(c));
        continue;
      }
      if (P >= S.size()) Fail("unterminated escape");
      char e = S[P++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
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
        case 'u': {
          if (P + 4 > S.size()) Fail("short \\u escape");
          unsigned cp = static_cast<unsigned>(std::stoul(S.substr(P, 4), nullptr, 16));
          P += 4;
          if (cp >= 0xD800 && cp < 0xE000) Fail("surrogates are not expected here");
          if (cp < 0x80) {
            out += static_cast<char>(cp);
          } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
          } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
          }
          break;
        }
        default:
          Fail("bad escape");
      }
    }
  }
};

}  // namespace

TJson TJson::Parse(const std::string& text) {
  return TParser(text).Document();
}
