// The surfaceless EGL drawable. One EGL display serves every drawable of the
// process: initialised at first use and kept for the life of the process,
// as the X11 backend keeps its display connection. (Terminating it unloads
// Mesa's driver, whose few remaining allocations then show up as leaks of
// an unknown module that no suppression can name.)
#include "platform/egl/surfaceless.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstring>
#include <mutex>

namespace platform {

namespace {

std::mutex DisplayLock;
EGLDisplay SharedDisplay = EGL_NO_DISPLAY;

// Whether the space-separated extension list names the extension.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t length = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
    const bool starts = p == list || p[-1] == ' ';
    const bool ends = p[length] == ' ' || p[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

// The initialised surfaceless display, or EGL_NO_DISPLAY with the reason.
EGLDisplay SurfacelessDisplay(std::string& why) {
  std::lock_guard<std::mutex> lock(DisplayLock);
  if (SharedDisplay == EGL_NO_DISPLAY) {
    // Client extensions are queried without a display; an EGL older than
    // 1.5 without EGL_EXT_client_extensions answers null.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(client, "EGL_MESA_platform_surfaceless")) {
      why = "EGL offers no surfaceless platform (Mesa's EGL, libegl-mesa0, is needed)";
      return EGL_NO_DISPLAY;
    }
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
      why = "EGL lacks eglGetPlatformDisplayEXT";
      return EGL_NO_DISPLAY;
    }
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
      why = "cannot initialise EGL's surfaceless platform";
      return EGL_NO_DISPLAY;
    }
    SharedDisplay = display;
  }
  return SharedDisplay;
}

EGLint Attribute(EGLDisplay display, EGLConfig config, EGLint attribute) {
  EGLint value = 0;
  eglGetConfigAttrib(display, config, attribute, &value);
  return value;
}

// A configuration for OpenGL pbuffers with 8-bit colour channels and a depth
// buffer, chosen as GLX chooses, so that the two draw alike: without
// multisampling where there is one, and with the deepest depth buffer (EGL
// lists the shallowest first, GLX the deepest; a 16-bit buffer would decide
// between close surfaces differently).
EGLConfig ChooseConfig(EGLDisplay display) {
  const EGLint attributes[] = {EGL_SURFACE_TYPE,
                               EGL_PBUFFER_BIT,
                               EGL_RENDERABLE_TYPE,
                               EGL_OPENGL_BIT,
                               EGL_COLOR_BUFFER_TYPE,
                               EGL_RGB_BUFFER,
                               EGL_RED_SIZE,
                               8,
                               EGL_GREEN_SIZE,
                               8,
                               EGL_BLUE_SIZE,
                               8,
                               EGL_DEPTH_SIZE,
                               16,
                               EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(display, attributes, nullptr, 0, &count) || count <= 0) return nullptr;
  std::unique_ptr<EGLConfig[]> configs(new EGLConfig[static_cast<size_t>(count)]);
  if (!eglChooseConfig(display, attributes, configs.get(), count, &count) || count <= 0)
    return nullptr;
  EGLConfig chosen = configs[0];
  const auto better = [&](EGLConfig a, EGLConfig b) {
    const bool aPlain = Attribute(display, a, EGL_SAMPLES) == 0;
    const bool bPlain = Attribute(display, b, EGL_SAMPLES) == 0;
    if (aPlain != bPlain) return aPlain;
    return Attribute(display, a, EGL_DEPTH_SIZE) > Attribute(display, b, EGL_DEPTH_SIZE);
  };
  for (EGLint i = 1; i < count; ++i)
    if (better(configs[i], chosen)) chosen = configs[i];
  return chosen;
}

class SurfacelessDrawable final : public OffscreenDrawable {
 public:
  explicit SurfacelessDrawable(EGLDisplay display) : display(display) {}

  ~SurfacelessDrawable() override {
    if (IsCurrent()) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
  }

  bool Make(int width, int height, std::string& why) {
    const EGLConfig config = ChooseConfig(display);
    if (!config) {
      why = "EGL offers no configuration for offscreen OpenGL drawing";
      return false;
    }
    if (width > Attribute(display, config, EGL_MAX_PBUFFER_WIDTH) ||
        height > Attribute(display, config, EGL_MAX_PBUFFER_HEIGHT)) {
      why = "the picture is larger than EGL's largest offscreen drawable";
      return false;
    }
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE) {
      why = "EGL cannot make an offscreen drawable of that size";
      return false;
    }
    // No version asked: the highest compatibility-profile context, so the
    // fixed-function and immediate-mode calls work as on GLX.
    if (!eglBindAPI(EGL_OPENGL_API) ||
        (context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr)) == EGL_NO_CONTEXT) {
      why = "EGL cannot make an OpenGL context";
      return false;
    }
    return true;
  }

  bool MakeCurrent() override {
    return eglMakeCurrent(display, surface, surface, context) == EGL_TRUE;
  }
  bool IsCurrent() const override {
    return context != EGL_NO_CONTEXT && eglGetCurrentContext() == context;
  }
  // EGL pbuffers draw to their back buffer, or to their only one; GL names it.
  unsigned ReadBuffer() const override {
    GLint buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    return static_cast<unsigned>(buffer);
  }
  const char* Kind() const override { return "surfaceless pbuffer"; }

 private:
  EGLDisplay display;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;
};

}  // namespace

std::unique_ptr<OffscreenDrawable> MakeSurfacelessOffscreen(int width, int height,
                                                            std::string& why) {
  const EGLDisplay display = SurfacelessDisplay(why);
  if (display == EGL_NO_DISPLAY) return nullptr;
  auto drawable = std::make_unique<SurfacelessDrawable>(display);
  if (!drawable->Make(width, height, why)) return nullptr;
  return drawable;
}

}  // namespace platform
