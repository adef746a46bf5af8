// How the tools report errors: usage and file errors on standard error, and a
// failed load as one line for people or one JSON object for programs, from
// any exception a load can raise.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TJsonWriter;

// The exit statuses the tools share: kExitFailed when a load, the work or
// writing the result failed; kExitUsage for a usage error, a missing input
// file or a name whose ending no reader takes.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The name that starts a tool's error lines, and its usage line.
struct TToolName {
  const char* Program;  // "modelconv"
  const char* Usage;    // "modelconv IN OUT.bin"
};

// "PROGRAM VERSION" on standard output, for --version; returns 0.
int PrintVersion(const TToolName& tool);

// "PROGRAM: MESSAGE" and "usage: USAGE (see --help)" on standard error;
// returns kExitUsage.
int UsageError(const TToolName& tool, const std::string& message);
// "PROGRAM: FILE: MESSAGE" on standard error, the file name as the system
// gives it (FileNameText); returns
// `exitCode`.
int FileError(const TToolName& tool, const std::string& file, const std::string& message,
              int exitCode = kExitUsage);

struct TErrorReport {
  std::string Type;     // the error's type name ("RangeError", ...)
  std::string Message;  // the system's message text (Windows-1252)
  std::optional<int64_t> Offset;
  std::optional<int64_t> Line;
};

// The report of a ModelError as it is; other exceptions as "OutOfMemoryError"
// (std::bad_alloc) or "SystemError" with their what() text.
TErrorReport ReportOf(const std::exception& error);

// The report's message in UTF-8: the message is Windows-1252 (text from inside
// a model file), except the file's own name where the message quotes it
// ("Unable to create file \"FILE\": ..."), which is a name from the system
// and shown as FileNameText shows it.
std::string ErrorMessageText(const TErrorReport& report, std::string_view file);

// "PROGRAM: FILE: TYPE: MESSAGE (at byte N)", "(at line N)" for text input,
// nothing after the message when the place is unknown. UTF-8, no newline.
std::string ErrorLine(std::string_view program, std::string_view file, const TErrorReport& report);

// {"type", "message", "offset", "line"}, the last two null when unknown; the
// message as ErrorMessageText gives it for the file.
void WriteErrorJson(TJsonWriter& json, const TErrorReport& report, std::string_view file = {});

// "PROGRAM: FILE: warning: MESSAGE" on standard error for each warning of a
// load (Windows-1252 text from the readers).
void PrintWarnings(const TToolName& tool, const std::string& file,
                   const std::vector<std::string>& warnings);

// The ErrorLine of an error that reached the tool on standard error; returns
// kExitFailed.
int ReportFailure(const TToolName& tool, const std::string& file, const std::exception& error);
