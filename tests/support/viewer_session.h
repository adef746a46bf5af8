// Drives one run of the viewer program as a user would: starts it in a
// folder, answers its full-screen question, finds its window, sends drags
// and keys through XTest, takes screenshots and collects the exit code.
// Shared by the viewer's end-to-end tests and the run script's driver.
#pragma once

#include <string>
#include <vector>

#include "tests/support/x11/x11harness.h"

namespace viewersession {

inline constexpr const char* kQuestionCaption = "Video!";
inline constexpr const char* kWindowTitle = "Caricamento di un modello 3DS";
// Whether a title is the viewer window's: kWindowTitle, alone or followed by
// " - " and what it shows ("frame N / M" for a motion).
bool IsViewerTitle(const std::string& title);
// The N and M of a title ending in "frame N / M"; false when it does not.
bool TitleFrame(const std::string& title, long* frame, long* last);

// What a screenshot shows against the black background.
struct Picture {
  int Lit = 0;  // pixels brighter than the background
  // Bounding box of the lit pixels (empty when Lit is 0), ignoring lone
  // pixels such as the light's point.
  int Left = 0, Top = 0, Right = -1, Bottom = -1;
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
};
Picture Describe(const x11harness::Image& image);
// Fraction of pixels that differ between two pictures of the same size (1
// when the sizes differ): pixels with a channel more than `tolerance` apart.
double Difference(const x11harness::Image& a, const x11harness::Image& b, int tolerance = 0);

class ViewerSession {
 public:
  ViewerSession() = default;
  ViewerSession(const ViewerSession&) = delete;
  ViewerSession& operator=(const ViewerSession&) = delete;
  // Kills the viewer if it is still running.
  ~ViewerSession();

  // Runs the viewer through `launcher` (for example Wine's, for the Windows
  // program): Start then executes launcher, its arguments and the viewer.
  void SetLauncher(std::vector<std::string> launcher) { FLauncher = std::move(launcher); }
  // The key that answers No. Escape picks our box's cancel button; Wine's
  // Yes/No box answers Escape with IDCANCEL (real Windows ignores it there),
  // which the viewer reads as Yes, so for Wine the button's mnemonic "n".
  void SetNoKey(std::string keysym) { FNoKey = std::move(keysym); }

  // Starts the program `viewer` with `folder` as its working directory,
  // `args` as its command-line arguments and its standard error going to
  // `errorPath` when one is given.
  bool Start(const std::string& viewer, const std::string& folder,
             const std::vector<std::string>& args = {}, const std::string& errorPath = "");
  int Pid() const { return FPid; }

  // Waits for the question box and answers it: No with the No key, Yes with
  // Return (its default). False if no box came.
  bool Answer(bool yes, int timeoutMs = 30000);
  // Waits for the viewer's window to be shown; 0 if it did not come.
  x11harness::WindowId WaitForWindow(int timeoutMs = 30000);
  x11harness::WindowId Window() const { return FWindow; }
  // The window's title now (finding the viewer's window again if the one
  // found was replaced).
  std::string Title();

  // Reads the window's pixels once the picture has held still for a while
  // (the viewer draws continuously; a frame or two may still be coming).
  bool Screenshot(x11harness::Image* image, int settleMs = 1500);
  // A drag with the button held (1 left, 3 right), from the window's centre
  // by (dx, dy) client pixels.
  void Drag(int button, int dx, int dy);
  // Gives the window the focus and presses Escape.
  void PressEscape();

  // Waits for the process to end (killing it after the timeout).
  x11harness::ChildResult Wait(int timeoutMs = 30000);

 private:
  std::vector<std::string> FLauncher;
  std::string FNoKey = "Escape";
  int FPid = -1;
  x11harness::WindowId FWindow = 0;
};

}  // namespace viewersession
