// A small streaming JSON writer for the tools' machine-readable output.
//
// Strings are the library's byte strings, converted from Windows-1252 to
// UTF-8 and escaped. Floats are printed in the shortest form that reads back
// to the same 32-bit value, always with "." as the decimal point, and a value
// that is not finite is printed as null. Objects put each member on a line of
// its own; an array opened with Compact() stays on one line (points,
// colours), and anything inside it does too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "modellib/types.h"

class TJsonWriter {
 public:
  explicit TJsonWriter(std::string& out) : FOut(out) {}
  // Text gathered in out is written to `spill` in blocks as the value grows,
  // so a large value never sits in memory whole; the caller writes what is
  // left at the end.
  TJsonWriter(std::string& out, std::FILE* spill) : FOut(out), FSpill(spill) {}

  TJsonWriter& BeginObject();
  TJsonWriter& EndObject();
  TJsonWriter& BeginArray();
  // An array whose elements stay on one line.
  TJsonWriter& BeginCompactArray();
  TJsonWriter& EndArray();
  // The next member's name (plain ASCII; escaped like any string).
  TJsonWriter& Key(std::string_view name);

  TJsonWriter& String(std::string_view windows1252);
  // A file name as the system gives it (see FileNameText), not converted.
  TJsonWriter& FileName(std::string_view name);
  // Text already in UTF-8 (ErrorMessageText), as it is.
  TJsonWriter& Utf8String(std::string_view utf8);
  TJsonWriter& Number(float value);
  TJsonWriter& Integer(int64_t value);
  TJsonWriter& Bool(bool value);
  TJsonWriter& Null();

  // [x, y, z] and [r, g, b].
  TJsonWriter& Point(const T3DPoint& p);
  TJsonWriter& Colour(float r, float g, float b);

  // True once the outermost value is complete.
  bool Done() const { return FStarted && FStack.empty(); }

 private:
  struct TLevel {
    bool IsObject;
    bool Compact;
    bool Empty = true;
  };
  std::string& FOut;
  std::FILE* FSpill = nullptr;
  std::vector<TLevel> FStack;
  bool FStarted = false;
  bool FAfterKey = false;

  void BeforeValue();
  void Open(char bracket, bool isObject, bool compact);
  void Close(char bracket, bool isObject);
  void NewLine();
};

// The JSON text of a string: quoted, Windows-1252 converted to UTF-8, control
// characters escaped.
std::string JsonString(std::string_view windows1252);
// The same for text that is UTF-8 already.
std::string JsonUtf8String(std::string_view utf8);
// The shortest decimal form of a float that reads back to the same value
// ("1", "0.1", "-2.5e-07"); "null" when it is not finite.
std::string JsonNumber(float value);
