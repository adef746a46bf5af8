// The offscreen drawable on Windows: a WGL context on a window that is never
// shown, drawing into a framebuffer object of its own. Pixels of a window
// that is not on screen belong to no one (the pixel ownership test), so the
// window's own buffers are the fallback only where the driver lacks
// framebuffer objects.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>
#include <string>

#include "platform/offscreen_backend.h"

namespace platform {

namespace {

// The class is registered once per process under this name and reused by every offscreen window.
constexpr const char* kClassName = "CristalloOffscreen";

// The framebuffer-object entry points (OpenGL 3.0 or ARB_framebuffer_object),
// reached through the context since opengl32 exports only OpenGL 1.1.
struct FramebufferCalls {
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;

  template <typename T>
  static bool Load(T& call, const char* name) {
    // The cast goes through void* because wglGetProcAddress returns a generic procedure pointer;
    // its answers hold only for the context current when it is called.
    call = reinterpret_cast<T>(reinterpret_cast<void*>(wglGetProcAddress(name)));
    return call != nullptr;
  }
  // Stops at the first missing entry point, so earlier members may be set while later ones stay
  // null; callers use none of them unless this returned true.
  bool LoadAll() {
    return Load(GenFramebuffers, "glGenFramebuffers") &&
           Load(DeleteFramebuffers, "glDeleteFramebuffers") &&
           Load(BindFramebuffer, "glBindFramebuffer") &&
           Load(GenRenderbuffers, "glGenRenderbuffers") &&
           Load(DeleteRenderbuffers, "glDeleteRenderbuffers") &&
           Load(BindRenderbuffer, "glBindRenderbuffer") &&
           Load(RenderbufferStorage, "glRenderbufferStorage") &&
           Load(FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
           Load(CheckFramebufferStatus, "glCheckFramebufferStatus");
  }
};

bool RegisterOnce(HINSTANCE instance) {
  WNDCLASSA wc{};
  if (GetClassInfoA(instance, kClassName, &wc)) return true;
  // CS_OWNDC gives the window one device context for its whole life, which the pixel format and
  // the GL context are tied to.
  wc.style = CS_OWNDC;
  // The window handles no message of its own; everything goes to default processing.
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  return RegisterClassA(&wc) != 0;
}

}  // namespace

namespace backend {

// Owns the hidden window, its device context, the GL context and, when framebuffer is nonzero, the
// framebuffer and its two renderbuffers; the destructor frees them in the reverse order of
// creation.
struct NativeOffscreen {
  HWND window = nullptr;
  HDC dc = nullptr;
  HGLRC context = nullptr;
  FramebufferCalls fbo;
  GLuint framebuffer = 0;
  GLuint colour = 0;
  GLuint depth = 0;
  bool doubleBuffered = false;

  ~NativeOffscreen() {
    if (context) {
      // GL names can be deleted only with their context current; when it cannot be made current,
      // the deletes are skipped and only the context itself is deleted.
      if (wglGetCurrentContext() == context || wglMakeCurrent(dc, context)) {
        if (framebuffer) {
          fbo.BindFramebuffer(GL_FRAMEBUFFER, 0);
          fbo.DeleteFramebuffers(1, &framebuffer);
          const GLuint buffers[] = {colour, depth};
          fbo.DeleteRenderbuffers(2, buffers);
        }
        wglMakeCurrent(nullptr, nullptr);
      }
      wglDeleteContext(context);
    }
    // The device context is released before the window it belongs to is destroyed.
    if (dc) ReleaseDC(window, dc);
    if (window) DestroyWindow(window);
  }

  // A framebuffer object of the picture's size, bound for drawing and
  // reading; false (and nothing left bound) where the driver has none.
  bool MakeFramebuffer(int width, int height) {
    // Must run with the context current, as CreateOffscreen ensures, because the entry points are
    // looked up through it.
    if (!fbo.LoadAll()) return false;
    fbo.GenFramebuffers(1, &framebuffer);
    fbo.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    fbo.GenRenderbuffers(1, &colour);
    fbo.BindRenderbuffer(GL_RENDERBUFFER, colour);
    fbo.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    fbo.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    fbo.GenRenderbuffers(1, &depth);
    fbo.BindRenderbuffer(GL_RENDERBUFFER, depth);
    fbo.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    fbo.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (fbo.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      // Drawing and glReadPixels then go to the colour renderbuffer rather than the window's
      // buffers.
      glDrawBuffer(GL_COLOR_ATTACHMENT0);
      glReadBuffer(GL_COLOR_ATTACHMENT0);
      return true;
    }
    // On an incomplete framebuffer the names are deleted and zeroed so the destructor and
    // OffscreenReadBuffer see no framebuffer.
    fbo.BindFramebuffer(GL_FRAMEBUFFER, 0);
    fbo.DeleteFramebuffers(1, &framebuffer);
    const GLuint buffers[] = {colour, depth};
    fbo.DeleteRenderbuffers(2, buffers);
    framebuffer = colour = depth = 0;
    return false;
  }
};

// Returns null with the reason in `why` on failure; the unique_ptr then frees whatever was made so
// far. A successful result is the caller's, freed with DestroyOffscreen.
NativeOffscreen* CreateOffscreen(int width, int height, std::string& why) {
  const auto fail = [&](const char* reason) -> NativeOffscreen* {
    why = reason;
    return nullptr;
  };
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!RegisterOnce(instance)) return fail("cannot register the offscreen window class");
  auto native = std::make_unique<NativeOffscreen>();
  // WS_POPUP: the client area is the whole window, so the fallback's
  // buffers have the picture's size.
  native->window = CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, width, height, nullptr,
                                   nullptr, instance, nullptr);
  if (!native->window) return fail("cannot create the offscreen window");
  native->dc = GetDC(native->window);
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 24;
  pfd.cAlphaBits = 8;
  pfd.cDepthBits = 24;
  // A missing device context takes the same path as a refused pixel format.
  const int format = native->dc ? ChoosePixelFormat(native->dc, &pfd) : 0;
  if (format == 0 || !SetPixelFormat(native->dc, format, &pfd))
    return fail("the display offers no OpenGL pixel format for offscreen drawing");
  // Reads back the format actually set, since the chosen one may lack double buffering; that
  // decides which window buffer OffscreenReadBuffer names.
  DescribePixelFormat(native->dc, format, sizeof pfd, &pfd);
  native->doubleBuffered = (pfd.dwFlags & PFD_DOUBLEBUFFER) != 0;
  native->context = wglCreateContext(native->dc);
  if (!native->context || !wglMakeCurrent(native->dc, native->context))
    return fail("cannot make the offscreen GL context current");
  // A false result is not an error: the window's own buffers serve instead.
  native->MakeFramebuffer(width, height);
  return native.release();
}

void DestroyOffscreen(NativeOffscreen* offscreen) {
  delete offscreen;
}

bool MakeOffscreenCurrent(NativeOffscreen& offscreen) {
  return wglMakeCurrent(offscreen.dc, offscreen.context) != FALSE;
}

bool OffscreenIsCurrent(const NativeOffscreen& offscreen) {
  return wglGetCurrentContext() == offscreen.context;
}

// The buffer holding the picture: the colour attachment with a framebuffer object, else the back
// buffer of a double-buffered window, else the front buffer.
unsigned OffscreenReadBuffer(const NativeOffscreen& offscreen) {
  return offscreen.framebuffer      ? GL_COLOR_ATTACHMENT0
         : offscreen.doubleBuffered ? GL_BACK
                                    : GL_FRONT;
}

const char* OffscreenKind(const NativeOffscreen& offscreen) {
  return offscreen.framebuffer ? "framebuffer" : "window";
}

}  // namespace backend

}  // namespace platform
