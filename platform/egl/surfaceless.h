// Offscreen GL with no display server at all: Mesa's EGL on its surfaceless
// platform (EGL_MESA_platform_surfaceless), for programs that draw pictures
// on build machines, in containers and for file managers' thumbnailers.
// Linking platform_egl brings libEGL; nothing else of the platform layer
// knows EGL.
//
// The renderer is the one GLX would use on the same machine (llvmpipe where
// there is no GPU), so a picture drawn here equals the one drawn on an X
// server's pbuffer; where Mesa finds a GPU render node it draws there
// instead, and the pictures may then differ in rounding like any two
// drivers'.
#pragma once

#include <memory>
#include <string>

#include "platform/offscreen_backend.h"

namespace platform {

// An OffscreenMaker: an RGBA (8 bits a channel) pbuffer with a depth buffer of
// 16 bits or more and a compatibility-profile OpenGL context on it, or
// nullptr with the reason in `why` (no EGL, no surfaceless platform, no
// OpenGL-capable configuration, a size beyond the implementation's limit).
std::unique_ptr<OffscreenDrawable> MakeSurfacelessOffscreen(int width, int height,
                                                            std::string& why);

}  // namespace platform
