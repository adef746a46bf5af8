#include "tests/support/run_program.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <stdexcept>

namespace {

// One argument as the C runtime splits a command line: in quotes, with the
// backslashes before a quote (and before the closing one) doubled.
std::string Quoted(const std::string& arg) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');
  return out + "\"";
}

// A handle closed however the run ends.
class THandle {
 public:
  explicit THandle(HANDLE handle = nullptr) : FHandle(handle) {}
  ~THandle() {
    if (FHandle && FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE Get() const { return FHandle; }

 private:
  HANDLE FHandle;
};

// An inheritable handle to `path` for the child's standard streams.
HANDLE Inheritable(const char* path, DWORD access, DWORD disposition, DWORD flags) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error(std::string("cannot open ") + path);
  return file;
}

// A temporary file the child writes to and that goes away when closed.
HANDLE TemporaryFile() {
  char folder[MAX_PATH], name[MAX_PATH];
  if (!GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, "run", 0, name))
    throw std::runtime_error("no temporary file for a program's output");
  return Inheritable(name, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
}

// What the child wrote, with the C runtime's text-mode line ends (CR LF)
// read back as LF, as on the other systems.
std::string ReadBack(HANDLE file) {
  std::string s;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) s.append(buffer, n);
  std::string lf;
  lf.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) lf += s[i];
  return lf;
}

// Starts the program with the given standard streams; the process and thread
// handles are the caller's.
PROCESS_INFORMATION Start(const std::string& program, const std::vector<std::string>& args,
                          HANDLE in, HANDLE out, HANDLE err) {
  std::string command = Quoted(program);
  for (const std::string& a : args) command += " " + Quoted(a);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  std::fflush(nullptr);
  // Under Wine a start now and then fails while other tests start programs
  // in parallel, and succeeds when tried again: a few tries before giving up.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &process))
      return process;
    Sleep(200);
  }
  process.hProcess = nullptr;
  return process;
}

}  // namespace

TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       int timeoutMs) {
  const THandle in(Inheritable("NUL", GENERIC_READ, OPEN_EXISTING, 0));
  const THandle out(TemporaryFile()), err(TemporaryFile());
  // A job, so that a timeout ends whatever the program started too.
  const THandle job(CreateJobObjectA(nullptr, nullptr));
  const PROCESS_INFORMATION process = Start(program, args, in.Get(), out.Get(), err.Get());
  if (!process.hProcess)
    throw std::runtime_error("cannot start " + program + " (error " +
                             std::to_string(GetLastError()) + ")");
  const THandle processHandle(process.hProcess), thread(process.hThread);
  if (job.Get()) AssignProcessToJobObject(job.Get(), process.hProcess);

  TProgramRun run;
  const DWORD wait = timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : INFINITE;
  if (WaitForSingleObject(process.hProcess, wait) == WAIT_TIMEOUT) {
    if (job.Get()) TerminateJobObject(job.Get(), 1);
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    run.TimedOut = true;
  } else {
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) run.Exit = static_cast<int>(code);
  }
  run.Out = ReadBack(out.Get());
  run.Err = ReadBack(err.Get());
  return run;
}

int StartProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& outputPath) {
  const THandle in(Inheritable("NUL", GENERIC_READ, OPEN_EXISTING, 0));
  const THandle out(Inheritable(outputPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS, 0));
  const PROCESS_INFORMATION process = Start(program, args, in.Get(), out.Get(), out.Get());
  if (!process.hProcess) return -1;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(process.dwProcessId);
}

#else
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

#endif
