// Offscreen GL contexts on GLX: a pbuffer where the server offers one, an
// unmapped window otherwise. Both use the platform's display connection, so
// they live as long as the process's other windows and contexts.
#include "platform/offscreen.h"

#include <GL/gl.h>

#include <cstring>

#include "platform/x11/internal.h"

namespace platform {

struct OffscreenContext::Native {
  GLXContext context = nullptr;
  GLXPbuffer pbuffer = 0;
  ::Window window = 0;
  Colormap colormap = 0;
  bool doubleBuffered = false;

  GLXDrawable Drawable() const { return pbuffer ? pbuffer : window; }
};

namespace {

using backend::x11::State;

int Attribute(Display* d, GLXFBConfig config, int attribute) {
  int value = 0;
  glXGetFBConfigAttrib(d, config, attribute, &value);
  return value;
}

// The first configuration (GLX sorts them best first) with 8-bit colour
// channels and a depth buffer that can back the given drawable type.
GLXFBConfig ChooseConfig(State& s, int drawableBit) {
  const int attributes[] = {GLX_DRAWABLE_TYPE,
                            drawableBit,
                            GLX_RENDER_TYPE,
                            GLX_RGBA_BIT,
                            GLX_RED_SIZE,
                            8,
                            GLX_GREEN_SIZE,
                            8,
                            GLX_BLUE_SIZE,
                            8,
                            GLX_DEPTH_SIZE,
                            16,
                            GLX_DOUBLEBUFFER,
                            static_cast<int>(GLX_DONT_CARE),
                            None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(s.display, s.screen, attributes, &count);
  if (!configs) return nullptr;
  GLXFBConfig chosen = nullptr;
  // Prefer configurations without multisampling: pictures must not depend
  // on which one the server lists first.
  for (int i = 0; i < count && !chosen; ++i)
    if (Attribute(s.display, configs[i], GLX_SAMPLES) == 0) chosen = configs[i];
  if (!chosen && count > 0) chosen = configs[0];
  XFree(configs);
  return chosen;
}

// Errors of the requests sent so far, as the platform's handler recorded them.
bool RequestsFailed(State& s) {
  XSync(s.display, False);
  const bool failed = s.lastErrorCode != 0;
  s.lastErrorCode = 0;
  return failed;
}

bool MakePbuffer(State& s, int width, int height, OffscreenContext::Native& n) {
  GLXFBConfig config = ChooseConfig(s, GLX_PBUFFER_BIT);
  if (!config) return false;
  if (width > Attribute(s.display, config, GLX_MAX_PBUFFER_WIDTH) ||
      height > Attribute(s.display, config, GLX_MAX_PBUFFER_HEIGHT))
    return false;
  s.lastErrorCode = 0;
  const int attributes[] = {
      GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, GLX_PRESERVED_CONTENTS, True, None};
  n.pbuffer = glXCreatePbuffer(s.display, config, attributes);
  if (!n.pbuffer || RequestsFailed(s)) {
    if (n.pbuffer) glXDestroyPbuffer(s.display, n.pbuffer);
    n.pbuffer = 0;
    return false;
  }
  n.context = glXCreateNewContext(s.display, config, GLX_RGBA_TYPE, nullptr, True);
  if (!n.context || RequestsFailed(s)) {
    if (n.context) glXDestroyContext(s.display, n.context);
    n.context = nullptr;
    glXDestroyPbuffer(s.display, n.pbuffer);
    n.pbuffer = 0;
    return false;
  }
  n.doubleBuffered = Attribute(s.display, config, GLX_DOUBLEBUFFER) != 0;
  return true;
}

bool MakeUnmappedWindow(State& s, int width, int height, OffscreenContext::Native& n) {
  GLXFBConfig config = ChooseConfig(s, GLX_WINDOW_BIT);
  if (!config) return false;
  XVisualInfo* visual = glXGetVisualFromFBConfig(s.display, config);
  if (!visual) return false;
  s.lastErrorCode = 0;
  n.colormap = XCreateColormap(s.display, s.root, visual->visual, AllocNone);
  XSetWindowAttributes wa{};
  wa.colormap = n.colormap;
  wa.border_pixel = 0;
  n.window = XCreateWindow(s.display, s.root, 0, 0, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), 0, visual->depth, InputOutput,
                           visual->visual, CWColormap | CWBorderPixel, &wa);
  XFree(visual);
  if (n.window) n.context = glXCreateNewContext(s.display, config, GLX_RGBA_TYPE, nullptr, True);
  if (!n.window || !n.context || RequestsFailed(s)) {
    if (n.context) glXDestroyContext(s.display, n.context);
    if (n.window) XDestroyWindow(s.display, n.window);
    XFreeColormap(s.display, n.colormap);
    n = OffscreenContext::Native{};
    return false;
  }
  n.doubleBuffered = Attribute(s.display, config, GLX_DOUBLEBUFFER) != 0;
  return true;
}

}  // namespace

OffscreenContext::OffscreenContext(int width, int height, std::unique_ptr<Native> native)
    : width_(width), height_(height), native_(std::move(native)) {}

OffscreenContext::~OffscreenContext() {
  State& s = backend::x11::Get();
  if (!s.display || !native_) return;
  if (glXGetCurrentContext() == native_->context) {
    glXMakeCurrent(s.display, None, nullptr);
    s.currentContext = nullptr;
    s.currentDrawable = 0;
  }
  glXDestroyContext(s.display, native_->context);
  if (native_->pbuffer) glXDestroyPbuffer(s.display, native_->pbuffer);
  if (native_->window) XDestroyWindow(s.display, native_->window);
  if (native_->colormap) XFreeColormap(s.display, native_->colormap);
  XSync(s.display, False);
}

bool OffscreenContext::MakeCurrent() {
  State& s = backend::x11::Get();
  if (!s.display) return false;
  const GLXDrawable drawable = native_->Drawable();
  if (!glXMakeContextCurrent(s.display, drawable, drawable, native_->context)) return false;
  // Keep the platform's record of what is current true, so that destroying
  // one of its windows later does not release this context by mistake.
  s.currentContext = native_->context;
  s.currentDrawable = native_->window;
  return true;
}

std::vector<std::uint8_t> OffscreenContext::ReadPixels() {
  std::vector<std::uint8_t> pixels;
  if (glXGetCurrentContext() != native_->context) return pixels;
  glFinish();
  // Errors left by earlier drawing are not the read's; drop them so a
  // failure below is the read's own.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glReadBuffer(native_->doubleBuffered ? GL_BACK : GL_FRONT);
  GLint packAlignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height_));
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  if (glGetError() != GL_NO_ERROR) return pixels;
  pixels.resize(bottomUp.size());
  for (int y = 0; y < height_; ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y) * row],
                &bottomUp[static_cast<std::size_t>(height_ - 1 - y) * row], row);
  return pixels;
}

const char* OffscreenContext::Kind() const {
  return native_->pbuffer ? "pbuffer" : "window";
}

std::unique_ptr<OffscreenContext> CreateOffscreenContext(int width, int height,
                                                         std::string* error) {
  const auto fail = [&](const char* why) -> std::unique_ptr<OffscreenContext> {
    if (error) *error = why;
    return nullptr;
  };
  if (width <= 0 || height <= 0) return fail("the picture size must be positive");
  State* s = backend::x11::Open();
  if (!s) return fail("cannot open the X display (is DISPLAY set? Xvfb will do)");
  auto native = std::make_unique<OffscreenContext::Native>();
  if (!MakePbuffer(*s, width, height, *native) && !MakeUnmappedWindow(*s, width, height, *native))
    return fail("the X server offers no GLX configuration for offscreen drawing of that size");
  std::unique_ptr<OffscreenContext> context(new OffscreenContext(width, height, std::move(native)));
  if (!context->MakeCurrent()) return fail("cannot make the offscreen GL context current");
  return context;
}

}  // namespace platform
