// Offscreen drawables on GLX: a pbuffer where the server offers one, an
// unmapped window otherwise. Both use the platform's display connection, so
// they live as long as the process's other windows and contexts.
#include "platform/x11/internal.h"

namespace platform::backend {

struct NativeOffscreen {
  GLXContext context = nullptr;
  GLXPbuffer pbuffer = 0;
  ::Window window = 0;
  Colormap colormap = 0;
  bool doubleBuffered = false;

  GLXDrawable Drawable() const { return pbuffer ? pbuffer : window; }
};

namespace {

using x11::State;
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

bool MakePbuffer(State& s, int width, int height, NativeOffscreen& n) {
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

bool MakeUnmappedWindow(State& s, int width, int height, NativeOffscreen& n) {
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
    n = NativeOffscreen{};
    return false;
  }
  n.doubleBuffered = Attribute(s.display, config, GLX_DOUBLEBUFFER) != 0;
  return true;
}

}  // namespace

NativeOffscreen* CreateOffscreen(int width, int height, std::string& why) {
  State* s = x11::Open();
  if (!s) {
    why = "cannot open the X display (is DISPLAY set? Xvfb will do)";
    return nullptr;
  }
  auto* n = new NativeOffscreen;
  if (!MakePbuffer(*s, width, height, *n) && !MakeUnmappedWindow(*s, width, height, *n)) {
    delete n;
    why = "the X server offers no GLX configuration for offscreen drawing of that size";
    return nullptr;
  }
  return n;
}

void DestroyOffscreen(NativeOffscreen* n) {
  State& s = x11::Get();
  if (!n) return;
  if (s.display) {
    if (glXGetCurrentContext() == n->context) {
      glXMakeCurrent(s.display, None, nullptr);
      s.currentContext = nullptr;
      s.currentDrawable = 0;
    }
    glXDestroyContext(s.display, n->context);
    if (n->pbuffer) glXDestroyPbuffer(s.display, n->pbuffer);
    if (n->window) XDestroyWindow(s.display, n->window);
    if (n->colormap) XFreeColormap(s.display, n->colormap);
    XSync(s.display, False);
  }
  delete n;
}

bool MakeOffscreenCurrent(NativeOffscreen& n) {
  State& s = x11::Get();
  if (!s.display) return false;
  const GLXDrawable drawable = n.Drawable();
  if (!glXMakeContextCurrent(s.display, drawable, drawable, n.context)) return false;
  // Keep the platform's record of what is current true, so that destroying
  // one of its windows later does not release this context by mistake.
  s.currentContext = n.context;
  s.currentDrawable = n.window;
  return true;
}

bool OffscreenIsCurrent(const NativeOffscreen& n) {
  return glXGetCurrentContext() == n.context;
}

unsigned OffscreenReadBuffer(const NativeOffscreen& n) {
  return n.doubleBuffered ? GL_BACK : GL_FRONT;
}

const char* OffscreenKind(const NativeOffscreen& n) {
  return n.pbuffer ? "pbuffer" : "window";
}

}  // namespace platform::backend
