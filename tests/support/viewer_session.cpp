/*
 * Drives the viewer under the test's X server through x11harness: starts it as a child in a given
 * folder, finds its window by title, answers its question box, sends keys and drags, captures
 * pixels and reaps the child. ViewerSession keeps the child's pid and the window it drives. Start
 * comes first, then WaitForWindow sets the window the other calls use. Title and Screenshot search
 * again by title when that window has gone or been replaced. Describe and Difference reduce
 * captured images to numbers a test can check.
 */
#include "tests/support/viewer_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace viewersession {
namespace {

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Lit when any of the three 8-bit channels, at bits 16, 8 and 0, exceeds 8. For example, 0x000009
// is lit and 0x080808 is not.
bool IsLit(std::uint32_t p) {
  return ((p >> 16) & 0xFF) > 8 || ((p >> 8) & 0xFF) > 8 || (p & 0xFF) > 8;
}

}  // namespace

bool IsViewerTitle(const std::string& title) {
  const std::string base = kWindowTitle;
  // rfind with position 0 only tests for a prefix, so this matches the bare title or the title
  // followed by " - " and anything after it.
  return title == base || title.rfind(base + " - ", 0) == 0;
}

bool TitleFrame(const std::string& title, long* frame, long* last) {
  const size_t at = title.rfind("frame ");
  if (at == std::string::npos) return false;
  char rest = 0;
  // Scans from the last "frame ". Exactly two conversions must succeed: "frame 3 / 30" gives 3 and
  // 30, but "frame 3 / 30x" also fills rest, returns 3 and is rejected.
  return std::sscanf(title.c_str() + at, "frame %ld / %ld%c", frame, last, &rest) == 2;
}

Picture Describe(const x11harness::Image& image) {
  Picture picture;
  const int w = image.width, h = image.height;
  // Points outside the image are unlit, so edge pixels have fewer neighbours to count.
  const auto lit = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h &&
           IsLit(image.rgb[static_cast<std::size_t>(y) * w + x]);
  };
  // Left and Top start past the far edges, so the first pixel kept sets them.
  picture.Left = w;
  picture.Top = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!lit(x, y)) continue;
      ++picture.Lit;
      int neighbours = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) neighbours += (dx || dy) && lit(x + dx, y + dy);
      // Every lit pixel counts in Lit, but only one with at least two lit neighbours among its
      // eight widens the bounds.
      if (neighbours < 2) continue;  // a lone point, not part of a surface
      picture.Left = std::min(picture.Left, x);
      picture.Right = std::max(picture.Right, x);
      picture.Top = std::min(picture.Top, y);
      picture.Bottom = std::max(picture.Bottom, y);
    }
  // Right still below zero means no pixel was kept, so Left and Top go back to 0 instead of w and
  // h.
  if (picture.Right < 0) picture.Left = picture.Top = 0;
  return picture;
}

double Difference(const x11harness::Image& a, const x11harness::Image& b, int tolerance) {
  // Different sizes or an empty first image count as entirely different. Screenshot's first
  // comparison, against an empty image, always gets 1.0 this way.
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 1.0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    bool differs = false;
    for (int shift : {0, 8, 16}) {
      const int p = static_cast<int>(a.rgb[i] >> shift & 0xFF);
      const int q = static_cast<int>(b.rgb[i] >> shift & 0xFF);
      // A pixel differs when any channel is off by more than tolerance. The result is the share of
      // such pixels, for example 50 of 10000 gives 0.005.
      differs = differs || std::abs(p - q) > tolerance;
    }
    differing += differs;
  }
  return static_cast<double>(differing) / static_cast<double>(a.rgb.size());
}

ViewerSession::~ViewerSession() {
  if (FPid > 0) {
    // Only a child not yet reaped by Wait, which sets FPid to -1, is killed and reaped here.
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
}

bool ViewerSession::Start(const std::string& viewer, const std::string& folder,
                          const std::vector<std::string>& args,
                          const std::string& errorPath) {
  // Resolved before the child changes folder.
  std::vector<std::string> command = FLauncher;
  // The child changes to `folder` before execv, so a relative path would be looked up there rather
  // than in the test's folder.
  command.push_back(std::filesystem::absolute(viewer).string());
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into command's strings. Its first entry is the launcher's first word when
  // FLauncher is not empty, otherwise the viewer's absolute path.
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  FPid = x11harness::StartChild([&] {
    if (!errorPath.empty()) {
      const int fd = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      // Exit code 126 marks a failure to set up the error file or the folder, and 127 a failed
      // execv.
      if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
    }
    if (chdir(folder.c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  });
  return FPid > 0;
}

bool ViewerSession::Answer(bool yes, int timeoutMs) {
  const x11harness::WindowId box = x11harness::FindWindowByTitle(kQuestionCaption, timeoutMs);
  if (box == 0) return false;
  // Without a window manager nothing gives the box the focus; a user's click
  // would. Keep answering until the box goes (the first key may come before
  // the box reads input).
  return x11harness::WaitFor([&] { return !x11harness::Viewable(box); }, 10000,
                             [&] {
                               // The box can close between WaitFor's checks; no key is sent then.
                               if (!x11harness::Viewable(box)) return;
                               x11harness::Focus(box);
                               x11harness::KeyTap(yes ? "Return" : FNoKey);
                               Pause(200);
                             });
}

x11harness::WindowId ViewerSession::WaitForWindow(int timeoutMs) {
  // The platform may replace the first native window by one of the pixel
  // format's visual; the window that stays is the one to drive.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  FWindow = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const x11harness::WindowId found = x11harness::FindWindowWhoseTitle(IsViewerTitle, 1000);
    // Returns only when two searches 500 ms apart find the same window, so a window replaced in
    // between is never the one kept.
    if (found != 0 && found == FWindow) return FWindow;
    FWindow = found;
    Pause(500);
  }
  // On timeout FWindow is 0, which makes Screenshot return false and Drag do nothing.
  return FWindow = 0;
}

bool ViewerSession::Screenshot(x11harness::Image* image, int settleMs) {
  if (FWindow == 0) return false;
  x11harness::Image previous;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(settleMs, 0));
  for (;;) {
    Pause(250);
    if (!x11harness::ReadWindowPixels(FWindow, image)) {
      // The read failed, most likely because the window was replaced: search once by title and
      // read again.
      FWindow = x11harness::FindWindowWhoseTitle(IsViewerTitle, 1000);
      if (FWindow == 0 || !x11harness::ReadWindowPixels(FWindow, image)) return false;
    }
    // Two captures 250 ms apart that match exactly count as settled. Otherwise the latest capture
    // is returned once the deadline passes.
    if (Difference(previous, *image) == 0.0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return true;
    previous = *image;
  }
}

std::string ViewerSession::Title() {
  std::string title = FWindow != 0 ? x11harness::WindowTitle(FWindow) : std::string();
  // A slow start may replace the window after WaitForWindow found it.
  if (!IsViewerTitle(title)) {
    FWindow = x11harness::FindWindowWhoseTitle(IsViewerTitle, 1000);
    title = FWindow != 0 ? x11harness::WindowTitle(FWindow) : std::string();
  }
  return title;
}

void ViewerSession::Drag(int button, int dx, int dy) {
  x11harness::Geometry g;
  if (FWindow == 0 || !x11harness::GetGeometry(FWindow, &g)) return;
  // The drag starts at the window's centre: x 100 and width 400 give cx 300.
  const int cx = g.x + g.width / 2, cy = g.y + g.height / 2;
  x11harness::Drag(button, cx, cy, cx + dx, cy + dy, 10);
}

void ViewerSession::PressEscape() {
  if (FWindow != 0) x11harness::Focus(FWindow);
  x11harness::KeyTap("Escape");
}

x11harness::ChildResult ViewerSession::Wait(int timeoutMs) {
  x11harness::ChildResult result;
  if (FPid <= 0) return result;
  result = x11harness::WaitChild(FPid, timeoutMs);
  // Cleared whatever WaitChild reports, so the destructor never kills this pid.
  FPid = -1;
  return result;
}

}  // namespace viewersession
