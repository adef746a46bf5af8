// Offscreen OpenGL rendering: a GL context with an RGBA colour buffer and a
// depth buffer of a given size that no one sees, for drawing pictures to
// files and for tests that read pixels back.
//
// The backend makes the drawable: on X11 it needs a display like any GLX
// program (an X server such as Xvfb will do) but shows no window; the null
// backend offers none; on Windows WGL makes it (platform/win32/). A program
// that must also work with no display server at all passes the maker of
// platform/egl/surfaceless.h instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/offscreen_backend.h"

namespace platform {

class OffscreenContext {
 public:
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;
  // Releases the context (making none current if it was) and its drawable.
  ~OffscreenContext();

  int Width() const { return width; }
  int Height() const { return height; }
  // Makes the context and its drawable current on this thread.
  bool MakeCurrent();
  // Finishes drawing and reads the colour buffer as 8-bit RGBA, rows from
  // the top of the picture down (the order of image files). Needs the
  // context current. Empty on failure. GL errors pending from earlier calls
  // are cleared.
  std::vector<std::uint8_t> ReadPixels();
  // How the drawable was made: "pbuffer" or "window" (an unmapped window,
  // when the server offers no pbuffer configuration); on Windows
  // "framebuffer" (a framebuffer object) or "window"; without a display
  // server "surfaceless pbuffer".
  const char* Kind() const;

 private:
  OffscreenContext(int width, int height, std::unique_ptr<OffscreenDrawable> drawable);
  friend std::unique_ptr<OffscreenContext> CreateOffscreenContext(int, int, std::string*,
                                                                  OffscreenMaker);

  int width;
  int height;
  std::unique_ptr<OffscreenDrawable> drawable;
};

// Creates a width x height offscreen context (RGBA 8 bits a channel, a depth
// buffer of at least 16 bits, compatibility profile so fixed-function and
// immediate-mode calls work) and makes it current, on a drawable of the
// display backend, or of `maker` when one is given. Returns nullptr and sets
// *error (when given) if there is no display (for the display backend), the
// size is not positive or no suitable configuration exists.
std::unique_ptr<OffscreenContext> CreateOffscreenContext(int width, int height,
                                                         std::string* error = nullptr,
                                                         OffscreenMaker maker = nullptr);

}  // namespace platform
