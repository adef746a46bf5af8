// Choosing a pixel format: the scoring behind ChoosePixelFormat, kept apart
// from the display so it can be checked on any list of formats.
#pragma once

#include <vector>

#include "platform/gdi.h"

namespace platform {

// One framebuffer configuration as a descriptor, plus what the descriptor
// cannot say.
struct PixelFormatInfo {
  PIXELFORMATDESCRIPTOR pfd;
  int samples = 0;    // multisampling
  bool slow = false;  // the driver marks it slow (software accumulation)
};

// Returns the 1-based index of the closest format, 0 for an empty list. Only
// RGBA formats that draw to a window with OpenGL are candidates. Ranking, in
// order of priority:
//  1. double buffering as requested (unless PFD_DOUBLEBUFFER_DONTCARE);
//  2. fewest requested buffers missing: alpha, depth (unless
//     PFD_DEPTH_DONTCARE), stencil, accumulation, aux buffers, stereo
//     (unless PFD_STEREO_DONTCARE);
//  3. smallest squared difference in colour and alpha bits;
//  4. smallest squared difference in depth, stencil, accumulation and aux
//     buffers, counting unrequested extras, multisampling and slow formats;
//  5. the lowest index.
int ChooseClosestPixelFormat(const std::vector<PixelFormatInfo>& formats,
                             const PIXELFORMATDESCRIPTOR& request);

}  // namespace platform
