// The error base every failure of the library travels as, and the kinds the
// bottom layer itself raises: a read past the end of the input, a number or
// index that is not one, a file that cannot be read. Each carries a type name
// and the system's own message text; where the input position is known it is
// kept apart from the message, as a byte offset (binary input) or a line
// number (text input). The model layer adds its own kinds on the same base
// (modellib/errors.h).
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

class ModelError : public std::exception {
 public:
  ModelError(std::string typeName, std::string message);

  const std::string& TypeName() const noexcept { return FTypeName; }
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

  // Location of the failure in the input; both empty when unknown.
  std::optional<int64_t> Offset;  // byte offset from the start of binary input
  std::optional<int64_t> Line;    // 1-based line number of text input

  // Record the location on a caught error before rethrowing it. They return
  // nothing on purpose: `throw RangeError().AtOffset(n)` would throw a sliced
  // ModelError that handlers for RangeError miss.
  void AtOffset(int64_t offset) { Offset = offset; }
  void AtLine(int64_t line) { Line = line; }

 private:
  std::string FTypeName;
  std::string FMessage;
};

// "\"x\" is an invalid float" / "\"x\" is an invalid integer"
class ConversionError : public ModelError {
 public:
  explicit ConversionError(std::string message)
      : ModelError("ConversionError", std::move(message)) {}
  static ConversionError InvalidFloat(const std::string& text);
  static ConversionError InvalidInteger(const std::string& text);
};

// "List index (%d) out of bounds"
class ListIndexError : public ModelError {
 public:
  explicit ListIndexError(int64_t index);
};

// "Unable to open file \"name\""
class FileOpenError : public ModelError {
 public:
  explicit FileOpenError(const std::string& fileName);
};

// "Stream read error"
class StreamReadError : public ModelError {
 public:
  StreamReadError();
};

// "Range check error": an index or count outside what it addresses; with a
// message of its own where the reader can say which item is at fault (a
// parent link that leads back to its own bone).
class RangeError : public ModelError {
 public:
  RangeError();
  explicit RangeError(std::string message) : ModelError("RangeError", std::move(message)) {}
};
