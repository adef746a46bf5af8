// A strict JSON reader for checking the tools' output: any text that is not
// one valid JSON value (RFC 8259) raises std::runtime_error.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct TJson {
  enum class TKind { Null, Bool, Number, String, Array, Object } Kind = TKind::Null;
  bool Bool = false;
  double Number = 0;
  std::string String;  // UTF-8
  std::vector<TJson> Items;
  std::map<std::string, TJson> Members;

  bool IsNull() const { return Kind == TKind::Null; }
  const TJson& operator[](const std::string& key) const {
    auto it = Members.find(key);
    if (Kind != TKind::Object || it == Members.end()) throw std::runtime_error("no member " + key);
    return it->second;
  }
  const TJson& operator[](size_t i) const {
    if (Kind != TKind::Array || i >= Items.size()) throw std::runtime_error("no item");
    return Items[i];
  }
  size_t Size() const { return Kind == TKind::Object ? Members.size() : Items.size(); }

  static TJson Parse(const std::string& text);
};
