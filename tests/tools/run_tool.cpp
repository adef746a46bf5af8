/*
 * Runs a program with standard input from the null device and standard output and error sent to
 * temporary files, waits for it to end, then reads both files back into a TToolRun along with the
 * exit code. On Windows it builds one quoted command line and starts the child with CreateProcessA
 * and inherited handles; elsewhere it forks and calls execv with an argument array. Because output
 * goes to files rather than pipes, the parent can simply wait: a child that prints a lot never
 * blocks on a full pipe.
 */
#include "tests/tools/run_tool.h"

#ifdef _WIN32
#include <windows.h>

#include <stdexcept>

namespace {

// One argument as the C runtime splits a command line: in quotes, with the
// backslashes before a quote (and before the closing one) doubled.
std::string Quoted(const std::string& arg) {
  // Backslashes are held back until the next character shows whether they precede a quote: a\"b
  // becomes "a\\\"b" (the held backslash doubled plus one escaping the quote), while a\b stays a\b
  // inside the quotes.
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

// A temporary file the child writes to and that goes away when closed.
HANDLE TemporaryFile() {
  char folder[MAX_PATH], name[MAX_PATH];
  // With 0 as its number, GetTempFileNameA creates the named file. CREATE_ALWAYS below reopens it
  // with an inheritable handle, and FILE_FLAG_DELETE_ON_CLOSE removes it once the last handle is
  // closed.
  if (!GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, "run", 0, name))
    throw std::runtime_error("no temporary files");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("no temporary files");
  return file;
}

// What the child wrote, with the C runtime's text-mode line ends (CR LF)
// read back as LF, as on the other systems.
std::string Slurp(HANDLE file) {
  std::string s;
  // The child's inherited handle shares this handle's file position, which sits at the end of what
  // was written, so rewind before reading.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(file, buf, sizeof buf, &n, nullptr) && n > 0) s.append(buf, n);
  std::string lf;
  lf.reserve(s.size());
  // Only a CR directly followed by LF is dropped: "a\r\nb\r" becomes "a\nb\r".
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) lf += s[i];
  return lf;
}

}  // namespace

TToolRun RunTool(const std::string& program, const std::vector<std::string>& args) {
  // The program path is also the first word of the command line, so the child sees it as argv[0].
  std::string command = Quoted(program);
  for (const std::string& a : args) command += " " + Quoted(a);
  const HANDLE out = TemporaryFile(), err = TemporaryFile();
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  TToolRun run;
  // command.data() is passed because CreateProcessA needs a writable command line, and TRUE lets
  // the child inherit in, out and err. If the start fails, Exit stays -1 and Out and Err come back
  // empty.
  if (CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) run.Exit = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  run.Out = Slurp(out);
  run.Err = Slurp(err);
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  return run;
}

#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

std::string Slurp(int fd) {
  std::string s;
  // The child wrote through a duplicate of this descriptor, which shares its offset, so rewind
  // before reading.
  lseek(fd, 0, SEEK_SET);
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

}  // namespace

TToolRun RunTool(const std::string& program, const std::vector<std::string>& args) {
  // Output goes to unlinked temporary files: no pipe to drain while waiting.
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  if (!out || !err) throw std::runtime_error("no temporary files");
  // The argument array is built before fork, so the child only redirects descriptors and calls
  // execv.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; the caller then sees exit code 127.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  TToolRun run;
  // A child ended by a signal has no exit status and is reported as -1.
  run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Out = Slurp(fileno(out));
  run.Err = Slurp(fileno(err));
  std::fclose(out);
  std::fclose(err);
  return run;
}

#endif
