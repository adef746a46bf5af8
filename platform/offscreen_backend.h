// The offscreen GL part of the backend seam, apart from the rest of
// platform/backend.h because the Windows build provides it too: there the
// system's WGL makes the drawable and nothing else of our platform layer is
// built.
//
// Two kinds of makers stand behind it: the display backend's (the functions
// below: GLX on X11, WGL on Windows, none in the null backend), which
// CreateOffscreenContext uses unless told otherwise, and makers that need no
// display server at all (platform/egl/), which a program passes in by name and
// links on purpose.
#pragma once

#include <memory>
#include <string>

namespace platform {

// One drawable with its context, whoever made it.
class OffscreenDrawable {
 public:
  OffscreenDrawable() = default;
  OffscreenDrawable(const OffscreenDrawable&) = delete;
  OffscreenDrawable& operator=(const OffscreenDrawable&) = delete;
  // Releases the context (making none current if it was) and the drawable.
  virtual ~OffscreenDrawable() = default;
  virtual bool MakeCurrent() = 0;
  virtual bool IsCurrent() const = 0;
  // The colour buffer the picture is drawn to, for glReadBuffer; called with
  // the context current.
  virtual unsigned ReadBuffer() const = 0;
  // How the drawable was made, for diagnostics ("pbuffer", "window", ...).
  virtual const char* Kind() const = 0;
};

// Makes a width x height drawable (both positive) with the properties
// CreateOffscreenContext promises, or returns nullptr with the reason in
// `why`.
using OffscreenMaker = std::unique_ptr<OffscreenDrawable> (*)(int width, int height,
                                                              std::string& why);

}  // namespace platform

namespace platform::backend {

struct NativeOffscreen;

// A context with an RGBA colour buffer (8 bits a channel) and a depth buffer
// (16 bits or more) on a drawable no one sees; compatibility profile.
// Creates it at width x height (both positive), or returns nullptr with the
// reason in `why`.
NativeOffscreen* CreateOffscreen(int width, int height, std::string& why);
// Releases it (making no context current if it was current).
void DestroyOffscreen(NativeOffscreen* offscreen);
bool MakeOffscreenCurrent(NativeOffscreen& offscreen);
bool OffscreenIsCurrent(const NativeOffscreen& offscreen);
// The colour buffer the picture is drawn to, for glReadBuffer: GL_BACK,
// GL_FRONT or a framebuffer object's attachment (bound with the context).
unsigned OffscreenReadBuffer(const NativeOffscreen& offscreen);
// How the drawable was made, for diagnostics ("pbuffer", "window", ...).
const char* OffscreenKind(const NativeOffscreen& offscreen);

}  // namespace platform::backend
