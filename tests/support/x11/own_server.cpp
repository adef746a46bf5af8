/*
 * Starts an Xvfb server for the test process, reads the display number it reports through a
 * -displayfd pipe and points DISPLAY at it, then optionally defines RandR monitors with xrandr and
 * starts openbox, waiting until it manages windows. The pids kept here are shared by UseOwnServer,
 * KillOwnServer and the atexit handler EndChildren, which ends the manager and then the server
 * when the starting process exits. UseOwnServer may run once per process.
 */
#include "tests/support/x11/own_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/run_program.h"
#include "tests/support/x11/x11harness.h"

namespace x11harness {
namespace {

// -1 means no process; KillOwnServer and EndChildren set it back after reaping.
pid_t serverPid = -1;
pid_t managerPid = -1;
// Set by the first UseOwnServer call even when that call fails, so any later call is refused.
bool started = false;

bool BuiltinFontsRequested() {
  const char* value = std::getenv("CRISTALLO_TEST_SERVER");
  return value && std::strcmp(value, "builtin-fonts") == 0;
}

pid_t ownerPid = -1;  // the process that started them; forked children leave them alone

void EndChildren() {
  // Forked children inherit this atexit handler; a child leaving through exit, as StartChild's
  // children do, would otherwise kill the shared server and manager.
  if (getpid() != ownerPid) return;
  for (pid_t* pid : {&managerPid, &serverPid})
    if (*pid > 0) {
      kill(*pid, SIGTERM);
      waitpid(*pid, nullptr, 0);
      *pid = -1;
    }
}

// Starts a program whose life ends with this process's (even after a crash).
pid_t StartDaemon(const std::vector<std::string>& argv, int keepFd = -1) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Flushed before fork so that stdio buffers are not written twice, once by each process.
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal would ever come, so the child leaves
    // at once.
    if (getppid() != parent) _exit(0);
    if (const int null = open("/dev/null", O_WRONLY); null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    // Of the inherited descriptors 3..255 only keepFd stays open, so Xvfb can still write its
    // display number into the pipe.
    for (int fd = 3; fd < 256; ++fd)
      if (fd != keepFd) close(fd);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

bool Run(const std::vector<std::string>& argv) {
  // A program found executable in one of these folders is run by its full path; otherwise the bare
  // name is passed on. True only for exit status 0 within 20 seconds.
  std::string path = argv[0];
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (access((dir + argv[0]).c_str(), X_OK) == 0) {
      path = dir + argv[0];
      break;
    }
  try {
    return ::RunProgram(path, std::vector<std::string>(argv.begin() + 1, argv.end()), 20000)
               .Exit == 0;
  } catch (const std::runtime_error&) {
    return false;  // not installed
  }
}

// The window manager announces itself before it handles map requests; a
// window shown too early would stay unmapped. Shows a probe window and waits
// until the manager has taken it on (set its WM_STATE).
bool ProbeManaged() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const ::Window probe =
      XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  XMapWindow(d, probe);
  XSync(d, False);
  const Atom wmState = XInternAtom(d, "WM_STATE", False);
  int polls = 0;
  const bool managed = WaitFor(
      [&] {
        // A map request the manager dropped while starting is asked again.
        if (++polls % 200 == 0) {
          XUnmapWindow(d, probe);
          XMapWindow(d, probe);
          XSync(d, False);
        }
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, probe, wmState, 0, 2, False, AnyPropertyType, &type, &format, &count,
                           &after, &data);
        if (data) XFree(data);
        // type stays None while the window has no WM_STATE property at all.
        return type != None;
      },
      20000);
  XDestroyWindow(d, probe);
  XCloseDisplay(d);
  return managed;
}

}  // namespace

bool UseOwnServer(const ServerOptions& requested) {
  if (started) {
    std::fprintf(stderr, "own_server: a server was already started\n");
    return false;
  }
  started = true;
  ServerOptions options = requested;
  // CRISTALLO_TEST_SERVER=builtin-fonts forces the option on for every request.
  options.builtinFontsOnly = options.builtinFontsOnly || BuiltinFontsRequested();

  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  // -displayfd lets Xvfb pick a free display and write its number and a newline to the descriptor;
  // -noreset keeps it from resetting when its last client disconnects.
  std::vector<std::string> argv = {"Xvfb",
                                   "-displayfd",
                                   std::to_string(pipeFds[1]),
                                   "-noreset",
                                   "-nolisten",
                                   "tcp",
                                   "-screen",
                                   "0",
                                   std::to_string(options.width) + "x" +
                                       std::to_string(options.height) + "x24"};
  if (options.builtinFontsOnly) argv.insert(argv.end(), {"-fp", "built-ins"});
  serverPid = StartDaemon(argv, pipeFds[1]);
  // The parent's copy of the write end is closed so that read sees end of file, and returns, if
  // Xvfb exits without writing.
  close(pipeFds[1]);
  ownerPid = getpid();
  std::atexit(EndChildren);
  // The server writes its display number once it accepts connections.
  std::string number;
  char c;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeFds[0]);
  if (number.empty()) {
    std::fprintf(stderr, "own_server: Xvfb did not start\n");
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);

  for (std::size_t i = 0; i < options.monitors.size(); ++i) {
    // Width 1920 gives 1920*254/960 = 508 mm and height 1080 gives 285 mm by integer division, so
    // a monitor at 0,0 becomes "1920/508x1080/285+0+0".
    const MonitorSpec& m = options.monitors[i];
    // Millimetres for 96 dots per inch.
    const std::string geometry = std::to_string(m.width) + "/" + std::to_string(m.width * 254 / 960) +
                                 "x" + std::to_string(m.height) + "/" +
                                 std::to_string(m.height * 254 / 960) + "+" + std::to_string(m.x) +
                                 "+" + std::to_string(m.y);
    // The first takes the screen's output, so the output's own monitor goes.
    if (!Run({"xrandr", "--setmonitor", m.name, geometry, i == 0 ? "screen" : "none"})) {
      std::fprintf(stderr, "own_server: xrandr --setmonitor %s failed\n", m.name.c_str());
      return false;
    }
  }

  if (options.windowManager) {
    managerPid = StartDaemon({"openbox", "--sm-disable"});
    // The manager first sets _NET_SUPPORTING_WM_CHECK on the root; ProbeManaged then confirms it
    // takes on newly mapped windows.
    const bool managing = WaitFor(
        [] { return !GetLongProperty(RootWindowId(), "_NET_SUPPORTING_WM_CHECK").empty(); },
        20000) && ProbeManaged();
    if (!managing) {
      std::fprintf(stderr, "own_server: openbox did not start\n");
      return false;
    }
  }
  return true;
}

void UseServerFromEnvironment() {
  if (!started && BuiltinFontsRequested()) UseOwnServer(ServerOptions{});
}

// SIGKILL ends the server without any cleanup; managerPid is left for EndChildren to end at exit.
void KillOwnServer() {
  if (serverPid > 0) {
    kill(serverPid, SIGKILL);
    waitpid(serverPid, nullptr, 0);
    serverPid = -1;
  }
}

}  // namespace x11harness
