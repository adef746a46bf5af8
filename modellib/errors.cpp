#include "modellib/errors.h"

#include <cinttypes>
#include <cstdio>
#include <new>
#include <typeinfo>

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
  std::snprintf(buf, sizeof buf, "List index (%" PRId64 ") out of bounds", index);
  return buf;
}

ListIndexError::ListIndexError(int64_t index)
    : ModelError("ListIndexError", ListIndexMessage(index)) {}

FileOpenError::FileOpenError(const std::string& fileName)
    : ModelError("FileOpenError", "Unable to open file \"" + fileName + "\"") {}

StreamReadError::StreamReadError() : ModelError("StreamReadError", "Stream read error") {}
RangeError::RangeError() : ModelError("RangeError", "Range check error") {}
OverflowError::OverflowError() : ModelError("OverflowError", "Arithmetic overflow") {}
DivisionByZeroError::DivisionByZeroError() : ModelError("DivisionByZeroError", "Division by zero") {}

static std::string ReportAddress() {
  char buf[32];
  // The address of the code that made the report stands in for the address of
  // the failure, which C++ exceptions do not record.
  std::snprintf(buf, sizeof buf, "%016" PRIXPTR,
                reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
  return buf;
}

std::string UnhandledErrorReport(const ModelError& error) {
  return "An unhandled exception occurred at $" + ReportAddress() + ":\n" + error.TypeName() +
         ": " + error.Message();
}

std::string UnhandledErrorReport(const std::exception& error) {
  if (auto* model = dynamic_cast<const ModelError*>(&error)) return UnhandledErrorReport(*model);
  const char* type = dynamic_cast<const std::bad_alloc*>(&error) ? "OutOfMemoryError"
                                                                   : "SystemError";
  return "An unhandled exception occurred at $" + ReportAddress() + ":\n" + type + ": " +
         error.what();
}
