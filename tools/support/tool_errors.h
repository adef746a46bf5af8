// How the tools report a failed load: one line for people, one JSON object
// for programs, from any exception a load can raise.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

class TJsonWriter;

struct TErrorReport {
  std::string Type;     // the error's type name ("RangeError", ...)
  std::string Message;  // the system's message text (Windows-1252)
  std::optional<int64_t> Offset;
  std::optional<int64_t> Line;
};

// The report of a ModelError as it is; other exceptions as "OutOfMemoryError"
// (std::bad_alloc) or "SystemError" with their what() text.
TErrorReport ReportOf(const std::exception& error);

// "PROGRAM: FILE: TYPE: MESSAGE (at byte N)", "(at line N)" for text input,
// nothing after the message when the place is unknown. UTF-8, no newline.
std::string ErrorLine(std::string_view program, std::string_view file, const TErrorReport& report);

// {"type", "message", "offset", "line"}, the last two null when unknown.
void WriteErrorJson(TJsonWriter& json, const TErrorReport& report);
