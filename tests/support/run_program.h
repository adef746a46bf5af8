// Runs one of the project's programs as a user's shell would, without the
// shell: the arguments reach it as given, standard input is empty, and what
// it prints is collected apart from the test's own output.
#pragma once

#include <string>
#include <vector>

struct TProgramRun {
  int Exit = -1;          // the exit code; -1 when the program did not end through exit()
  int Signal = 0;         // the signal that ended it, if one did
  bool TimedOut = false;  // killed when the time given ran out
  std::string Out;        // standard output
  std::string Err;        // standard error
};

// Runs `program` (a path) with `args` and waits for it to end. With a
// positive `timeoutMs` it is killed after that long, together with any
// program it started (it leads a process group of its own). Throws
// std::runtime_error when the program cannot be started.
TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       int timeoutMs = 0);

// Starts `program` with `args` in a process group of its own, standard input
// empty and standard output and error going to the file `outputPath`, and
// returns at once with its process id (-1 when it cannot be started), for a
// test that works with the program while it runs.
int StartProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& outputPath);
