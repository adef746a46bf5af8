/*
 * Builds each error's type name and message text; the conversion and list-index errors put the
 * offending text or index into their message.
 */
#include "modellib/io/error_base.h"

#include <cinttypes>
#include <cstdio>

ModelError::ModelError(std::string typeName, std::string message)
    : FTypeName(std::move(typeName)), FMessage(std::move(message)) {}

ConversionError ConversionError::InvalidFloat(const std::string& text) {
  return ConversionError("\"" + text + "\" is an invalid float");
}

ConversionError ConversionError::InvalidInteger(const std::string& text) {
  return ConversionError("\"" + text + "\" is an invalid integer");
}

static std::string ListIndexMessage(int64_t index) {
  char buf[64];
  // PRId64 prints the 64-bit index portably; the 64-byte buffer holds the fixed text plus at most
  // twenty characters of signed number.
  std::snprintf(buf, sizeof buf, "List index (%" PRId64 ") out of bounds", index);
  return buf;
}

ListIndexError::ListIndexError(int64_t index)
    : ModelError("ListIndexError", ListIndexMessage(index)) {}

FileOpenError::FileOpenError(const std::string& fileName)
    : ModelError("FileOpenError", "Unable to open file \"" + fileName + "\"") {}

StreamReadError::StreamReadError() : ModelError("StreamReadError", "Stream read error") {}
RangeError::RangeError() : ModelError("RangeError", "Range check error") {}
