// Just enough JSON to compare what modelinfo prints: a parsed value tree
// whose numbers keep their text, so two floats printed in their shortest form
// compare exactly.
#pragma once

#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A parsed JSON value. Kind picks which of Text, Items or Members holds it, and the others stay
// empty, so the defaulted == compares kind and content together. Members keep the text's order, so
// two objects with the same members in another order compare unequal.
struct TJsonValue {
  enum TKind { Null, Bool, Number, String, Array, Object } Kind = Null;
  std::string Text;  // a number's text, a string's (unescaped) bytes, "true"/"false"
  std::vector<TJsonValue> Items;
  std::vector<std::pair<std::string, TJsonValue>> Members;

  // Linear search that returns the first member with this key; a missing key throws
  // std::out_of_range instead of returning a null value.
  const TJsonValue& operator[](std::string_view key) const {
    for (const auto& [k, v] : Members)
      if (k == key) return v;
    throw std::out_of_range("no member " + std::string(key));
  }
  const TJsonValue& operator[](size_t i) const { return Items.at(i); }
  bool operator==(const TJsonValue&) const = default;

  // Compact JSON text, for failure messages.
  std::string Dump() const {
    switch (Kind) {
      case Null:
        return "null";
      case String:
        return "\"" + Text + "\"";
      case Array: {
        std::string s = "[";
        // The comma goes before every item but the first, because s holds only "[" until an item
        // is added.
        for (const TJsonValue& v : Items) s += (s.size() > 1 ? "," : "") + v.Dump();
        return s + "]";
      }
      case Object: {
        std::string s = "{";
        for (const auto& [k, v] : Members)
          s += (s.size() > 1 ? ",\"" : "\"") + k + "\":" + v.Dump();
        return s + "}";
      }
      default:
        return Text;
    }
  }
  friend void PrintTo(const TJsonValue& v, std::ostream* os) { *os << v.Dump(); }

  // Parses one value and then allows only blanks: "1 2" stops after the 1, skips the space, finds
  // at 2 of 3 and throws.
  static TJsonValue Parse(std::string_view text) {
    size_t at = 0;
    TJsonValue v = ParseValue(text, at);
    SkipBlanks(text, at);
    if (at != text.size()) throw std::runtime_error("text after the JSON value");
    return v;
  }

 private:
  static void SkipBlanks(std::string_view t, size_t& at) {
    while (at < t.size() && (t[at] == ' ' || t[at] == '\n' || t[at] == '\r' || t[at] == '\t')) ++at;
  }
  static void Expect(std::string_view t, size_t& at, char c) {
    SkipBlanks(t, at);
    if (at >= t.size() || t[at] != c) throw std::runtime_error(std::string("expected ") + c);
    ++at;
  }
  static std::string ParseString(std::string_view t, size_t& at) {
    Expect(t, at, '"');
    std::string s;
    while (at < t.size() && t[at] != '"') {
      char c = t[at++];
      if (c != '\\') {
        s += c;
        continue;
      }
      // t.at throws std::out_of_range when a backslash is the last character.
      char e = t.at(at++);
      switch (e) {
        case 'n':
          s += '\n';
          break;
        case 't':
          s += '\t';
          break;
        case 'r':
          s += '\r';
          break;
        case 'b':
          s += '\b';
          break;
        case 'f':
          s += '\f';
          break;
        case 'u': {
          // The next four characters are read as hex; std::stoul throws when they do not start
          // with a hex digit.
          unsigned code = std::stoul(std::string(t.substr(at, 4)), nullptr, 16);
          at += 4;
          // Only what the writer escapes: control characters, as one byte.
          if (code < 0x80) {
            s += static_cast<char>(code);
          } else {
            s += "\\u" + std::string(t.substr(at - 4, 4));
          }
          break;
        }
        default:
          s += e;
      }
    }
    Expect(t, at, '"');
    return s;
  }
  static TJsonValue ParseValue(std::string_view t, size_t& at) {
    SkipBlanks(t, at);
    if (at >= t.size()) throw std::runtime_error("unexpected end of JSON");
    TJsonValue v;
    char c = t[at];
    if (c == '{') {
      v.Kind = Object;
      ++at;
      SkipBlanks(t, at);
      // An empty object: the comma operator steps past '}' and returns v.
      if (t.at(at) == '}') return ++at, v;
      for (;;) {
        std::string key = ParseString(t, at);
        Expect(t, at, ':');
        v.Members.emplace_back(std::move(key), ParseValue(t, at));
        SkipBlanks(t, at);
        // One character is consumed after each member. '}' ends the object, any other character is
        // taken as the separator before the next key, and t.at throws at the end of the text.
        if (t.at(at++) == '}') return v;
      }
    }
    if (c == '[') {
      v.Kind = Array;
      ++at;
      SkipBlanks(t, at);
      if (t.at(at) == ']') return ++at, v;
      for (;;) {
        v.Items.push_back(ParseValue(t, at));
        SkipBlanks(t, at);
        if (t.at(at++) == ']') return v;
      }
    }
    if (c == '"') {
      v.Kind = String;
      v.Text = ParseString(t, at);
      return v;
    }
    // Anything else is a bare token that runs to the next delimiter or blank. It is kept unparsed,
    // so 0.5 and 0.50 compare as different numbers.
    size_t end = at;
    while (end < t.size() && std::string_view(",]} \n\r\t").find(t[end]) == std::string_view::npos)
      ++end;
    v.Text = std::string(t.substr(at, end - at));
    at = end;
    if (v.Text == "null") {
      v.Kind = Null;
      // Text is cleared so that every null compares equal under ==.
      v.Text.clear();
    } else if (v.Text == "true" || v.Text == "false") {
      v.Kind = Bool;
    } else {
      v.Kind = Number;
    }
    return v;
  }
};
