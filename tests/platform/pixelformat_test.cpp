// Choosing the closest pixel format, over lists built in code.
#include "platform/pixelformat.h"

#include <gtest/gtest.h>

namespace {

using platform::ChooseClosestPixelFormat;
using platform::PixelFormatInfo;

// Every candidate built here can draw to a window with OpenGL in RGBA, and only its double
// buffering and sizes vary. accum is the total accumulation depth, split evenly over the four
// channels, so 64 gives 16 bits each; slow is passed through to the info record unchanged.
PixelFormatInfo Format(bool doubleBuffer, int color, int alpha, int depth, int stencil, int accum,
                       int aux = 0, bool slow = false) {
  PixelFormatInfo f;
  f.pfd.nSize = sizeof f.pfd;
  f.pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (doubleBuffer ? PFD_DOUBLEBUFFER : 0);
  f.pfd.iPixelType = PFD_TYPE_RGBA;
  f.pfd.cColorBits = static_cast<BYTE>(color);
  f.pfd.cAlphaBits = static_cast<BYTE>(alpha);
  f.pfd.cDepthBits = static_cast<BYTE>(depth);
  f.pfd.cStencilBits = static_cast<BYTE>(stencil);
  f.pfd.cAccumRedBits = f.pfd.cAccumGreenBits = f.pfd.cAccumBlueBits = f.pfd.cAccumAlphaBits =
      static_cast<BYTE>(accum / 4);
  f.pfd.cAccumBits = static_cast<BYTE>(accum);
  f.pfd.cAuxBuffers = static_cast<BYTE>(aux);
  f.slow = slow;
  return f;
}

// One size serves every field, so Request(flags, 24) asks for 24 bits each of colour, alpha,
// accumulation, depth and stencil, and for 24 aux buffers. Cases that need exact sizes set them
// afterwards from a request of 0.
PIXELFORMATDESCRIPTOR Request(DWORD flags, int bits) {
  PIXELFORMATDESCRIPTOR p;
  p.nSize = sizeof p;
  p.nVersion = 1;
  p.dwFlags = flags;
  p.cColorBits = p.cAlphaBits = p.cAccumBits = p.cDepthBits = p.cStencilBits = p.cAuxBuffers =
      static_cast<BYTE>(bits);
  return p;
}

// expected is the 1-based position of the chosen format, and 0 means none was chosen. The empty
// list and the list of window-less formats both give 0, and two equal formats give 1, so ties go
// to the earlier entry.
TEST(ChoosePixelFormat, PicksTheClosestByPriority) {
  constexpr DWORD kWindowGL = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  struct Case {
    const char* what;
    std::vector<PixelFormatInfo> formats;
    PIXELFORMATDESCRIPTOR want;
    int expected;
  };
  // bitmapOnly lacks PFD_DRAW_TO_WINDOW, so it cannot satisfy a window request even though its
  // sizes fit. stereo differs from the plain format only by PFD_STEREO.
  PixelFormatInfo bitmapOnly = Format(true, 32, 8, 24, 8, 0);
  bitmapOnly.pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  PixelFormatInfo stereo = Format(true, 32, 8, 24, 8, 0);
  stereo.pfd.dwFlags |= PFD_STEREO;

  const Case cases[] = {
      {"nothing to choose from", {}, Request(kWindowGL, 24), 0},
      {"only formats that cannot draw to a window", {bitmapOnly}, Request(kWindowGL, 24), 0},
      {"an exact match wins",
       {Format(true, 32, 8, 16, 0, 0), Format(true, 32, 8, 24, 8, 0)},
       [] {
         // Request of 0 clears every size; only the fields set next are asked for, which makes the
         // second format an exact match and the first one short of depth and stencil.
         auto r = Request(kWindowGL | PFD_DOUBLEBUFFER, 0);
         r.cColorBits = 32;
         r.cAlphaBits = 8;
         r.cDepthBits = 24;
         r.cStencilBits = 8;
         return r;
       }(),
       2},
      {"double buffering outranks every buffer size",
       {Format(false, 32, 8, 32, 8, 64, 4), Format(true, 16, 0, 0, 0, 0)},
       Request(kWindowGL | PFD_DOUBLEBUFFER, 32),
       2},
      {"single buffering asked for is honoured",
       {Format(true, 32, 8, 24, 8, 0), Format(false, 32, 8, 24, 8, 0)},
       Request(kWindowGL, 24),
       2},
      {"a missing buffer outranks closer colour",
       {Format(true, 32, 8, 24, 0, 0), Format(true, 16, 0, 24, 8, 0)},
       [] {
         auto r = Request(kWindowGL | PFD_DOUBLEBUFFER, 0);
         r.cColorBits = 32;
         r.cDepthBits = 24;
         r.cStencilBits = 8;
         return r;
       }(),
       2},
      // 32 of everything, 32 aux buffers and stereo: nothing has it all, the
      // closest still wins (depth 24 with stencil over depth 32 without).
      {"an unreachable request still gets the closest",
       {Format(true, 32, 8, 32, 0, 0), Format(true, 32, 8, 24, 8, 0),
        Format(true, 32, 8, 24, 8, 64, 0, true), Format(true, 24, 0, 24, 8, 0)},
       Request(0x1067, 32),
       3},
      {"stereo is taken when present",
       {Format(true, 32, 8, 24, 8, 0), stereo},
       [] {
         auto r = Request(kWindowGL | PFD_DOUBLEBUFFER | PFD_STEREO, 0);
         r.cColorBits = 32;
         r.cAlphaBits = 8;
         r.cDepthBits = 24;
         r.cStencilBits = 8;
         return r;
       }(),
       2},
      {"equal formats: the first",
       {Format(true, 32, 8, 24, 8, 0), Format(true, 32, 8, 24, 8, 0)},
       Request(kWindowGL | PFD_DOUBLEBUFFER, 24),
       1},
  };
  // Each case is checked on its own, and the trace names it when the chosen index differs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChooseClosestPixelFormat(c.formats, c.want), c.expected);
  }
}

}  // namespace
