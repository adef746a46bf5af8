/*
 * Turns any exception into a TErrorReport and prints the tools' messages on standard error or
 * standard output. ReportOf sorts the error into a type, message and place. ErrorMessageText
 * converts the message to UTF-8 and shows the quoted file name the way FileNameText shows it.
 * ErrorLine and WriteErrorJson both build on ErrorMessageText, so the one-line form and the JSON
 * form carry the same message. The printing functions return the exit status, so a caller can end
 * with `return UsageError(...)`.
 */
#include "tools/support/tool_errors.h"

#include <cstdio>
#include <new>

#include "modellib/errors.h"
#include "modellib/version.h"
#include "modellib/io/text.h"
#include "tools/support/describe_text.h"
#include "tools/support/json_writer.h"

// A ModelError keeps its own type name and its place in the input. Everything else gets no place.
TErrorReport ReportOf(const std::exception& error) {
  if (auto* model = dynamic_cast<const ModelError*>(&error))
    return {model->TypeName(), model->Message(), model->Offset, model->Line};
  if (dynamic_cast<const std::bad_alloc*>(&error))
    return {"OutOfMemoryError", error.what(), {}, {}};
  return {"SystemError", error.what(), {}, {}};
}

std::string ErrorMessageText(const TErrorReport& report, std::string_view file) {
  const std::string_view message = report.Message;
  const std::string quoted = "\"" + std::string(file) + "\"";
  // An empty file name skips the search, since its quoted form "" would match any empty quotes in
  // the message.
  const size_t at = file.empty() ? message.npos : message.find(quoted);
  // Only the first quoted copy of the name is split out; any later copies are converted as
  // Windows-1252 like the rest of the text.
  if (at == message.npos) return Windows1252ToUtf8(message);
  return Windows1252ToUtf8(message.substr(0, at)) + QuotedFileName(file) +
         Windows1252ToUtf8(message.substr(at + quoted.size()));
}

std::string ErrorLine(std::string_view program, std::string_view file, const TErrorReport& report) {
  std::string line = std::string(program) + ": " + FileNameText(file) + ": " +
                     report.Type + ": " + ErrorMessageText(report, file);
  // When both places are known, the byte offset wins and the line is not shown.
  if (report.Offset) {
    line += " (at byte " + std::to_string(*report.Offset) + ")";
  } else if (report.Line) {
    line += " (at line " + std::to_string(*report.Line) + ")";
  }
  return line;
}

void WriteErrorJson(TJsonWriter& json, const TErrorReport& report, std::string_view file) {
  json.BeginObject();
  json.Key("type").String(report.Type);
  json.Key("message").Utf8String(ErrorMessageText(report, file));
  json.Key("offset");
  // Writes exactly one value after each key, either the number or null, so the object stays well
  // formed.
  report.Offset ? json.Integer(*report.Offset) : json.Null();
  json.Key("line");
  report.Line ? json.Integer(*report.Line) : json.Null();
  json.EndObject();
}

int PrintVersion(const TToolName& tool) {
  std::printf("%s %s\n", tool.Program, CRISTALLO_VERSION);
  return 0;
}

int UsageError(const TToolName& tool, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nusage: %s (see --help)\n", tool.Program, message.c_str(),
               tool.Usage);
  return kExitUsage;
}

int FileError(const TToolName& tool, const std::string& file, const std::string& message,
              int exitCode) {
  std::fprintf(stderr, "%s: %s: %s\n", tool.Program, FileNameText(file).c_str(),
               message.c_str());
  return exitCode;
}

int ReportFailure(const TToolName& tool, const std::string& file, const std::exception& error) {
  std::fprintf(stderr, "%s\n", ErrorLine(tool.Program, file, ReportOf(error)).c_str());
  return kExitFailed;
}

void PrintWarnings(const TToolName& tool, const std::string& file,
                   const std::vector<std::string>& warnings) {
  // Each warning is converted from Windows-1252 on its own, with the program and file in front of
  // it.
  for (const std::string& warning : warnings)
    std::fprintf(stderr, "%s: %s: warning: %s\n", tool.Program, FileNameText(file).c_str(),
                 Windows1252ToUtf8(warning).c_str());
}
