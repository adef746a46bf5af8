// The offscreen GL part of the backend seam, apart from the rest of
// platform/backend.h because the Windows build provides it too: there the
// system's WGL makes the drawable and nothing else of our platform layer is
// built.
#pragma once

#include <string>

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
