// Scoring of pixel formats against a descriptor.
#include "platform/pixelformat.h"

#include <tuple>

namespace platform {
namespace {

// Squaring makes one large gap cost more than several small ones.
long Square(long v) {
  return v * v;
}

// The per-channel sum is used when any channel is set; otherwise cAccumBits is used.
int AccumBits(const PIXELFORMATDESCRIPTOR& p) {
  const int channels = p.cAccumRedBits + p.cAccumGreenBits + p.cAccumBlueBits + p.cAccumAlphaBits;
  return channels > 0 ? channels : p.cAccumBits;
}

bool Candidate(const PIXELFORMATDESCRIPTOR& p) {
  return p.iPixelType == PFD_TYPE_RGBA && (p.dwFlags & PFD_DRAW_TO_WINDOW) &&
         (p.dwFlags & PFD_SUPPORT_OPENGL);
}

}  // namespace

int ChooseClosestPixelFormat(const std::vector<PixelFormatInfo>& formats,
                             const PIXELFORMATDESCRIPTOR& want) {
  using Score = std::tuple<int, int, long, long>;
  // 0 means no candidate yet; indices are stored 1-based.
  int best = 0;
  Score bestScore{};
  for (std::size_t i = 0; i < formats.size(); ++i) {
    const PIXELFORMATDESCRIPTOR& have = formats[i].pfd;
    if (!Candidate(have)) continue;

    int bufferMismatch = 0;
    if (!(want.dwFlags & PFD_DOUBLEBUFFER_DONTCARE) &&
        ((want.dwFlags & PFD_DOUBLEBUFFER) != 0) != ((have.dwFlags & PFD_DOUBLEBUFFER) != 0))
      bufferMismatch = 1;

    int missing = 0;
    if (want.cAlphaBits > 0 && have.cAlphaBits == 0) ++missing;
    if (!(want.dwFlags & PFD_DEPTH_DONTCARE) && want.cDepthBits > 0 && have.cDepthBits == 0)
      ++missing;
    if (want.cStencilBits > 0 && have.cStencilBits == 0) ++missing;
    if (want.cAccumBits > 0 && AccumBits(have) == 0) ++missing;
    if (want.cAuxBuffers > 0 && have.cAuxBuffers == 0) ++missing;
    if (!(want.dwFlags & PFD_STEREO_DONTCARE) && (want.dwFlags & PFD_STEREO) &&
        !(have.dwFlags & PFD_STEREO))
      ++missing;

    long colour = Square(static_cast<long>(want.cAlphaBits) - have.cAlphaBits);
    // No colour depth asked for means the display's own; any will do.
    if (want.cColorBits > 0) colour += Square(static_cast<long>(want.cColorBits) - have.cColorBits);

    // Multisampling is penalised even when unrequested: 4 samples cost 16*16 = 256. A slow format
    // adds 64.
    long extra = Square(static_cast<long>(want.cStencilBits) - have.cStencilBits) +
                 Square(static_cast<long>(want.cAccumBits) - AccumBits(have)) +
                 Square(static_cast<long>(want.cAuxBuffers) - have.cAuxBuffers) +
                 Square(formats[i].samples) * 16 + (formats[i].slow ? 64 : 0);
    if (!(want.dwFlags & PFD_DEPTH_DONTCARE))
      extra += Square(static_cast<long>(want.cDepthBits) - have.cDepthBits);

    const Score score{bufferMismatch, missing, colour, extra};
    // `best == 0` accepts the first candidate whatever its score. The strict `<` keeps the lower
    // index on ties.
    if (best == 0 || score < bestScore) {
      best = static_cast<int>(i) + 1;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace platform
