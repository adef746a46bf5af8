// The comma-text field rules written the slow, obvious way, one character at
// a time with an explicit state, as a second opinion on the library's single
// scanner (modellib/io/fields.h) for tests and fuzz targets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> ReferenceFields(std::string_view line) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::vector<std::string> fields;
  size_t i = 0;
  const size_t n = line.size();
  bool first = true;
  while (i < n) {
    if (!first && line[i] == ',') ++i;  // the one separating comma
    while (i < n && blank(line[i])) ++i;
    if (i == n) {
      if (!first) fields.emplace_back();  // a comma ended the line
      break;
    }
    std::string field;
    if (line[i] == '"') {
      ++i;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;  // the closing quote
          break;
        }
        field += line[i++];
      }
    } else {
      while (i < n && !blank(line[i]) && line[i] != ',') field += line[i++];
    }
    fields.push_back(field);
    while (i < n && blank(line[i])) ++i;
    first = false;
  }
  return fields;
}
