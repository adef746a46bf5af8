// Error types of the model library: the error base and the kinds the bottom
// layer raises (modellib/io/error_base.h), and the kinds the model layer adds
// on the same base. Every failure travels as an exception derived from
// ModelError.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "modellib/io/error_base.h"

// "Arithmetic overflow": an integer sum or product that does not fit.
class OverflowError : public ModelError {
 public:
  OverflowError();
};

// "Division by zero"
class DivisionByZeroError : public ModelError {
 public:
  DivisionByZeroError();
};

// A file that is not in the format its name says, or in a version of it that
// no reader here knows ("not a MilkShape 3D file: ...").
class FormatError : public ModelError {
 public:
  explicit FormatError(std::string message) : ModelError("FormatError", std::move(message)) {}
};

// A skeleton or bone used without the owner its operation needs: a scene for
// the skeleton's loaders (they record the file type there), a skeleton for a
// bone that looks up its parent.
class OwnerError : public ModelError {
 public:
  explicit OwnerError(std::string message) : ModelError("OwnerError", std::move(message)) {}
};

// A failure that is not one of the system's own kinds, such as running out of
// memory, turned into the same shape for reporting.
class SystemError : public ModelError {
 public:
  SystemError(std::string typeName, std::string message)
      : ModelError(std::move(typeName), std::move(message)) {}
};

// The report for an error that reached the top of a program:
// "An unhandled exception occurred at $<address>:\n<type>: <message>".
// The address is where the report was made, in hexadecimal.
std::string UnhandledErrorReport(const ModelError& error);
std::string UnhandledErrorReport(const std::exception& error);

// The exit code of a program ended by an unhandled error.
inline constexpr int kUnhandledErrorExitCode = 217;
