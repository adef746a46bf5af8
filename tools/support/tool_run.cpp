#include "tools/support/tool_run.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "tools/support/tool_errors.h"

namespace {

int FirstOutputError = 0;

}  // namespace

void WriteToolOutput(std::FILE* file, std::string_view bytes) {
  if (bytes.empty()) return;
  errno = 0;
  // A buffered write may fail part-way and still count every byte taken.
  const bool failed = std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size();
  if ((failed || std::ferror(file)) && FirstOutputError == 0) FirstOutputError = errno;
}

void FlushToolOutput(std::FILE* file) {
  errno = 0;
  if (std::fflush(file) != 0 && FirstOutputError == 0) FirstOutputError = errno;
}

int RunTool(const TToolName& tool, int argc, char** argv, int (*run)(int, char**)) {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  int status = run(argc, argv);
  errno = 0;
  bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  int error = errno;
  // Closing reports what a flush may not (a file system that writes late).
  if (std::fclose(stdout) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written) return status;
  if (FirstOutputError != 0) error = FirstOutputError;
  std::fprintf(stderr, "%s: standard output: %s\n", tool.Program,
               error != 0 ? std::strerror(error) : "write error");
  return kExitFailed;
}
