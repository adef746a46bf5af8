// A strict JSON reader for checking what the tools print: any text that is
// not one valid JSON value (RFC 8259) raises std::runtime_error, and so does a
// duplicate key or a \u escape of a character past ASCII (the tools write
// text as UTF-8 and escape only control characters). Numbers keep their
// text, so two floats printed in their shortest form compare exactly, and
// members keep the order they were written in.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TJsonValue {
  enum TKind { Null, Bool, Number, String, Array, Object } Kind = Null;
  std::string Text;  // a number's text, a string's bytes (UTF-8), "true" or "false"
  std::vector<TJsonValue> Items;
  std::vector<std::pair<std::string, TJsonValue>> Members;

  // The member named `key` of an object, the item `i` of an array; throws
  // std::out_of_range when there is none.
  const TJsonValue& operator[](std::string_view key) const;
  const TJsonValue& operator[](size_t i) const;
  bool operator==(const TJsonValue&) const = default;

  bool IsNull() const { return Kind == Null; }
  // A number's value (0 for anything else).
  double AsNumber() const;
  // How many items or members.
  size_t Size() const { return Kind == Object ? Members.size() : Items.size(); }

  // Compact JSON text, for failure messages.
  std::string Dump() const;
  friend void PrintTo(const TJsonValue& v, std::ostream* os) { *os << v.Dump(); }

  static TJsonValue Parse(std::string_view text);
};
