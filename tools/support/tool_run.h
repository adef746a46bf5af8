// How a tool's main runs: what every program sets up before its work and
// checks after it, whatever way the work ended.
#pragma once

#include <cstdio>
#include <string_view>

struct TToolName;

// Writes the bytes to the file (standard output, for the tools' reports) and
// remembers the cause of the first failure, which the C library keeps only
// until its next call, for RunTool's message. The stream's error flag stays
// set, so RunTool fails.
void WriteToolOutput(std::FILE* file, std::string_view bytes);
// Flushes the file, remembering a failure's cause as WriteToolOutput does.
void FlushToolOutput(std::FILE* file);

// Runs run(argc, argv) and returns its exit status, or kExitFailed with
// "PROGRAM: standard output: CAUSE" on standard error when what the program
// printed could not all be written (a full disk, a closed pipe's error, a
// failing flush or close): a command-line tool whose output was lost must not
// report success.
//
// A write beyond the file size limit (ulimit -f) then fails with an error
// instead of killing the program, so an output routine can still remove its
// temporary and report.
int RunTool(const TToolName& tool, int argc, char** argv, int (*run)(int, char**));
