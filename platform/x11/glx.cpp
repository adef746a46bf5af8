// Pixel formats as GLX framebuffer configurations, and GL contexts.
#include "platform/x11/internal.h"

namespace platform::backend {
namespace {

// value starts at 0, so 0 comes back when the query does not set it.
int Attribute(Display* d, GLXFBConfig config, int attribute) {
  int value = 0;
  glXGetFBConfigAttrib(d, config, attribute, &value);
  return value;
}

// The index of the lowest set bit: 0x00FF0000 gives 16. A zero mask returns 0 before the loop,
// which would otherwise never end.
BYTE ShiftOf(unsigned long mask) {
  if (mask == 0) return 0;
  BYTE shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  return shift;
}

BYTE Clamp(int v) {
  return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// formatsRead is set first, so the configurations are read at most once, even when reading fails.
// Only window-capable, RGBA, X-renderable configurations whose visual is TrueColor at the screen's
// depth are kept. Each is pushed to configs and formats together, so index n − 1 of both describes
// pixel format n.
void ReadFormats(x11::State& s) {
  s.formatsRead = true;
  int count = 0;
  GLXFBConfig* configs = glXGetFBConfigs(s.display, s.screen, &count);
  if (!configs) return;
  const int screenDepth = DefaultDepth(s.display, s.screen);
  for (int i = 0; i < count; ++i) {
    GLXFBConfig c = configs[i];
    if (!(Attribute(s.display, c, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) ||
        !(Attribute(s.display, c, GLX_RENDER_TYPE) & GLX_RGBA_BIT) ||
        !Attribute(s.display, c, GLX_X_RENDERABLE))
      continue;
    XVisualInfo* visual = glXGetVisualFromFBConfig(s.display, c);
    if (!visual) continue;
    // Visuals deeper than the screen's carry alpha to a compositor, which
    // would show through wherever GL clears to a transparent colour.
    const bool usable = visual->depth == screenDepth && visual->c_class == TrueColor;
    const unsigned long redMask = visual->red_mask, greenMask = visual->green_mask,
                        blueMask = visual->blue_mask;
    XFree(visual);
    if (!usable) continue;

    PixelFormatInfo info;
    PIXELFORMATDESCRIPTOR& p = info.pfd;
    p.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    p.nVersion = 1;
    p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if (Attribute(s.display, c, GLX_DOUBLEBUFFER)) p.dwFlags |= PFD_DOUBLEBUFFER;
    if (Attribute(s.display, c, GLX_STEREO)) p.dwFlags |= PFD_STEREO;
    p.iPixelType = PFD_TYPE_RGBA;
    p.cColorBits = Clamp(Attribute(s.display, c, GLX_BUFFER_SIZE));
    p.cRedBits = Clamp(Attribute(s.display, c, GLX_RED_SIZE));
    p.cGreenBits = Clamp(Attribute(s.display, c, GLX_GREEN_SIZE));
    p.cBlueBits = Clamp(Attribute(s.display, c, GLX_BLUE_SIZE));
    p.cAlphaBits = Clamp(Attribute(s.display, c, GLX_ALPHA_SIZE));
    p.cRedShift = ShiftOf(redMask);
    p.cGreenShift = ShiftOf(greenMask);
    p.cBlueShift = ShiftOf(blueMask);
    // Alpha is placed above the colour bits: 8/8/8 colour gives an alpha shift of 24.
    p.cAlphaShift = p.cAlphaBits ? static_cast<BYTE>(p.cRedBits + p.cGreenBits + p.cBlueBits) : 0;
    p.cAccumRedBits = Clamp(Attribute(s.display, c, GLX_ACCUM_RED_SIZE));
    p.cAccumGreenBits = Clamp(Attribute(s.display, c, GLX_ACCUM_GREEN_SIZE));
    p.cAccumBlueBits = Clamp(Attribute(s.display, c, GLX_ACCUM_BLUE_SIZE));
    p.cAccumAlphaBits = Clamp(Attribute(s.display, c, GLX_ACCUM_ALPHA_SIZE));
    // The total is the sum of the four parts, clamped to 255.
    p.cAccumBits =
        Clamp(p.cAccumRedBits + p.cAccumGreenBits + p.cAccumBlueBits + p.cAccumAlphaBits);
    p.cDepthBits = Clamp(Attribute(s.display, c, GLX_DEPTH_SIZE));
    p.cStencilBits = Clamp(Attribute(s.display, c, GLX_STENCIL_SIZE));
    p.cAuxBuffers = Clamp(Attribute(s.display, c, GLX_AUX_BUFFERS));
    p.iLayerType = PFD_MAIN_PLANE;
    info.samples = Attribute(s.display, c, GLX_SAMPLES);
    info.slow = Attribute(s.display, c, GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
    s.configs.push_back(c);
    s.formats.push_back(info);
  }
  XFree(configs);
}

}  // namespace

// The configurations are read on the first call that finds a display.
const std::vector<PixelFormatInfo>& PixelFormats() {
  x11::State* s = x11::Open();
  if (s && !s->formatsRead) ReadFormats(*s);
  return x11::Get().formats;
}

// Formats are numbered from 1. A window is recreated only when its visual differs from the
// format's; one already matching is kept as is.
bool ApplyPixelFormat(internal::Window& w, int format) {
  x11::State* s = x11::Open();
  if (!s || !w.native || format < 1 || format > static_cast<int>(PixelFormats().size()))
    return false;
  XVisualInfo* visual = glXGetVisualFromFBConfig(s->display, s->configs[format - 1]);
  if (!visual) return false;
  bool ok = true;
  if (visual->visualid != w.native->visualId)
    ok = x11::Recreate(*s, w, visual->visual, visual->depth);
  XFree(visual);
  return ok;
}

// The context asks for direct rendering and shares with no other context. The caller owns the
// returned wrapper and releases it with DeleteContext.
NativeContext* CreateContext(int format) {
  x11::State* s = x11::Open();
  if (!s || format < 1 || format > static_cast<int>(PixelFormats().size())) return nullptr;
  GLXContext context =
      glXCreateNewContext(s->display, s->configs[format - 1], GLX_RGBA_TYPE, nullptr, True);
  if (!context) return nullptr;
  return new NativeContext{context};
}

// A context that is current is released first so the tracked current context and drawable stay
// accurate. Without a display, only the wrapper is freed.
void DeleteContext(NativeContext* context) {
  x11::State& s = x11::Get();
  if (!context) return;
  if (s.display) {
    if (s.currentContext == context->context) {
      glXMakeCurrent(s.display, None, nullptr);
      s.currentContext = nullptr;
      s.currentDrawable = 0;
    }
    glXDestroyContext(s.display, context->context);
  }
  delete context;
}

// A missing window, context or native window releases the current context and counts as success.
// The context and drawable made current are recorded for DeleteContext to check.
bool MakeCurrent(internal::Window* w, NativeContext* context) {
  x11::State& s = x11::Get();
  if (!s.display) return false;
  if (!w || !context || !w->native) {
    glXMakeCurrent(s.display, None, nullptr);
    s.currentContext = nullptr;
    s.currentDrawable = 0;
    return true;
  }
  if (!glXMakeCurrent(s.display, w->native->window, context->context)) return false;
  s.currentContext = context->context;
  s.currentDrawable = w->native->window;
  return true;
}

// Only the native window is needed here; the swap itself reports no failure.
bool SwapWindowBuffers(internal::Window& w) {
  x11::State& s = x11::Get();
  if (!s.display || !w.native) return false;
  glXSwapBuffers(s.display, w.native->window);
  return true;
}

}  // namespace platform::backend
