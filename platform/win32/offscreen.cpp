// The offscreen context on Windows: a WGL context on a window that is never
// shown, drawing into a framebuffer object of its own. Pixels of a window
// that is not on screen belong to no one (the pixel ownership test), so the
// window's own buffers are the fallback only where the driver lacks
// framebuffer objects.
#include "platform/offscreen.h"

#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace platform {

namespace {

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
    call = reinterpret_cast<T>(reinterpret_cast<void*>(wglGetProcAddress(name)));
    return call != nullptr;
  }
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
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  return RegisterClassA(&wc) != 0;
}

}  // namespace

struct OffscreenContext::Native {
  HWND window = nullptr;
  HDC dc = nullptr;
  HGLRC context = nullptr;
  FramebufferCalls fbo;
  GLuint framebuffer = 0;
  GLuint colour = 0;
  GLuint depth = 0;
  bool doubleBuffered = false;

  ~Native() {
    if (context) {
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
    if (dc) ReleaseDC(window, dc);
    if (window) DestroyWindow(window);
  }

  // A framebuffer object of the picture's size, bound for drawing and
  // reading; false (and nothing left bound) where the driver has none.
  bool MakeFramebuffer(int width, int height) {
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
      glDrawBuffer(GL_COLOR_ATTACHMENT0);
      glReadBuffer(GL_COLOR_ATTACHMENT0);
      return true;
    }
    fbo.BindFramebuffer(GL_FRAMEBUFFER, 0);
    fbo.DeleteFramebuffers(1, &framebuffer);
    const GLuint buffers[] = {colour, depth};
    fbo.DeleteRenderbuffers(2, buffers);
    framebuffer = colour = depth = 0;
    return false;
  }
};

OffscreenContext::OffscreenContext(int width, int height, std::unique_ptr<Native> native)
    : width_(width), height_(height), native_(std::move(native)) {}

OffscreenContext::~OffscreenContext() = default;

bool OffscreenContext::MakeCurrent() {
  return wglMakeCurrent(native_->dc, native_->context) != FALSE;
}

std::vector<std::uint8_t> OffscreenContext::ReadPixels() {
  std::vector<std::uint8_t> pixels;
  if (wglGetCurrentContext() != native_->context) return pixels;
  glFinish();
  // Errors left by earlier drawing are not the read's; drop them so a
  // failure below is the read's own.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glReadBuffer(native_->framebuffer        ? GL_COLOR_ATTACHMENT0
               : native_->doubleBuffered ? GL_BACK
                                         : GL_FRONT);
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
  return native_->framebuffer ? "framebuffer" : "window";
}

std::unique_ptr<OffscreenContext> CreateOffscreenContext(int width, int height,
                                                         std::string* error) {
  const auto fail = [&](const char* why) -> std::unique_ptr<OffscreenContext> {
    if (error) *error = why;
    return nullptr;
  };
  if (width <= 0 || height <= 0) return fail("the picture size must be positive");
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!RegisterOnce(instance)) return fail("cannot register the offscreen window class");
  auto native = std::make_unique<OffscreenContext::Native>();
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
  const int format = native->dc ? ChoosePixelFormat(native->dc, &pfd) : 0;
  if (format == 0 || !SetPixelFormat(native->dc, format, &pfd))
    return fail("the display offers no OpenGL pixel format for offscreen drawing");
  DescribePixelFormat(native->dc, format, sizeof pfd, &pfd);
  native->doubleBuffered = (pfd.dwFlags & PFD_DOUBLEBUFFER) != 0;
  native->context = wglCreateContext(native->dc);
  if (!native->context || !wglMakeCurrent(native->dc, native->context))
    return fail("cannot make the offscreen GL context current");
  native->MakeFramebuffer(width, height);
  return std::unique_ptr<OffscreenContext>(new OffscreenContext(width, height, std::move(native)));
}

}  // namespace platform
