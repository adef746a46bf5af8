#include "tests/support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// posix_spawn's file actions and attributes, released however the start ends.
class TSpawnSetup {
 public:
  TSpawnSetup() {
    posix_spawn_file_actions_init(&FFiles);
    posix_spawnattr_init(&FAttributes);
    // Its own process group, so that a timeout can end whatever it started.
    posix_spawnattr_setflags(&FAttributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&FAttributes, 0);
    posix_spawn_file_actions_addopen(&FFiles, 0, "/dev/null", O_RDONLY, 0);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&FFiles);
    posix_spawnattr_destroy(&FAttributes);
  }
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;

  void OutputTo(int fd, int target) { posix_spawn_file_actions_adddup2(&FFiles, fd, target); }
  void OutputTo(const std::string& path, int target) {
    posix_spawn_file_actions_addopen(&FFiles, target, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }

  pid_t Spawn(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &FFiles, &FAttributes, argv.data(), environ) != 0)
      return -1;
    return pid;
  }

 private:
  posix_spawn_file_actions_t FFiles;
  posix_spawnattr_t FAttributes;
};

struct TFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TTempFile = std::unique_ptr<std::FILE, TFileCloser>;

// An unlinked temporary file: the child writes into it without a pipe that
// would have to be drained while waiting.
TTempFile TempFile() {
  TTempFile file(std::tmpfile());
  if (!file) throw std::runtime_error("no temporary file for a program's output");
  return file;
}

std::string ReadBack(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;
}

}  // namespace

TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       int timeoutMs) {
  TTempFile out = TempFile(), err = TempFile();
  TSpawnSetup setup;
  setup.OutputTo(fileno(out.get()), 1);
  setup.OutputTo(fileno(err.get()), 2);
  const pid_t pid = setup.Spawn(program, args);
  if (pid < 0) throw std::runtime_error("cannot start " + program);

  TProgramRun run;
  int status = 0;
  if (timeoutMs > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (waitpid(pid, &status, WNOHANG) != pid) {
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
        run.TimedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  } else {
    waitpid(pid, &status, 0);
  }
  if (WIFEXITED(status)) run.Exit = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.Signal = WTERMSIG(status);
  run.Out = ReadBack(out.get());
  run.Err = ReadBack(err.get());
  return run;
}

int StartProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& outputPath) {
  TSpawnSetup setup;
  setup.OutputTo(outputPath, 1);
  setup.OutputTo(1, 2);
  return static_cast<int>(setup.Spawn(program, args));
}
