// Runs one of the project's programs and collects what it printed.
#pragma once

#include <string>
#include <vector>

struct TToolRun {
  int Exit = -1;  // the exit code, or -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

TToolRun RunTool(const std::string& program, const std::vector<std::string>& args);
