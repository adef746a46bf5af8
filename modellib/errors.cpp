#include "modellib/errors.h"

#include <cinttypes>
#include <cstdio>
#include <new>
#include <typeinfo>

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
