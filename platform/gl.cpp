// Pixel formats, buffer swapping and WGL rendering contexts.
#include "platform/backend.h"
#include "platform/wgl.h"

using namespace platform;
using namespace platform::internal;

namespace {

// The current context and its device context are per thread; only wglMakeCurrent sets them.
thread_local HGLRC currentContext = 0;
thread_local HDC currentDC = 0;

// Format numbers run from 1 to this count; format n is PixelFormats()[n - 1].
int FormatCount() {
  return static_cast<int>(backend::PixelFormats().size());
}

}  // namespace

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) {
  if (!FindDC(hdc) || !pfd) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return ChooseClosestPixelFormat(backend::PixelFormats(), *pfd);
}

int DescribePixelFormat(HDC hdc, int index, UINT bytes, PIXELFORMATDESCRIPTOR* pfd) {
  if (!FindDC(hdc)) return 0;
  const int count = FormatCount();
  // A null pfd asks only for the count, so index and bytes are not checked.
  if (!pfd) return count;
  if (index < 1 || index > count || bytes < sizeof(PIXELFORMATDESCRIPTOR)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  *pfd = backend::PixelFormats()[static_cast<std::size_t>(index - 1)].pfd;
  return count;
}

// The descriptor argument is ignored; only the format number matters.
BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
  Window* w = WindowOfDC(hdc);
  if (!w || format < 1 || format > FormatCount()) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return FALSE;
  }
  // Once a format is set it stays. Asking for the same one again succeeds without calling the
  // backend, while any other fails.
  if (w->pixelFormat != 0) return w->pixelFormat == format ? TRUE : FALSE;
  if (!backend::ApplyPixelFormat(*w, format)) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return FALSE;
  }
  // The format is recorded only after the backend has applied it, so a failed attempt can be
  // retried.
  w->pixelFormat = format;
  return TRUE;
}

int GetPixelFormat(HDC hdc) {
  Window* w = WindowOfDC(hdc);
  return w ? w->pixelFormat : 0;
}

BOOL SwapBuffers(HDC hdc) {
  Window* w = WindowOfDC(hdc);
  if (!w || w->pixelFormat == 0) return FALSE;
  return backend::SwapWindowBuffers(*w) ? TRUE : FALSE;
}

HGLRC wglCreateContext(HDC hdc) {
  Window* w = WindowOfDC(hdc);
  if (!w || w->pixelFormat == 0) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return 0;
  }
  // The context is tied to the window's format; wglMakeCurrent later requires a window with that
  // same format.
  backend::NativeContext* native = backend::CreateContext(w->pixelFormat);
  if (!native) return 0;
  auto context = std::make_unique<GLContext>();
  context->pixelFormat = w->pixelFormat;
  context->native = native;
  const HGLRC handle = GLContexts().Add(std::move(context), HandleKind::GLContext);
  // If the table refuses the handle, the native context is deleted here, since nothing else holds
  // it.
  if (!handle) backend::DeleteContext(native);
  return handle;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC context) {
  if (context == 0) {
    // The backend is released only when this thread had a context current.
    if (currentContext) backend::MakeCurrent(nullptr, nullptr);
    currentContext = 0;
    currentDC = 0;
    return TRUE;
  }
  GLContext* c = FindGLContext(context);
  Window* w = WindowOfDC(hdc);
  if (!c || !w || w->pixelFormat != c->pixelFormat) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // On backend failure the thread's recorded current context and DC stay as they were.
  if (!backend::MakeCurrent(w, c->native)) return FALSE;
  currentContext = context;
  currentDC = hdc;
  return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
  GLContext* c = FindGLContext(context);
  if (!c) return FALSE;
  // Releasing first keeps this thread from being left current on a native context that is about to
  // be deleted.
  if (currentContext == context) wglMakeCurrent(0, 0);
  backend::DeleteContext(c->native);
  GLContexts().Remove(context);
  return TRUE;
}

HGLRC wglGetCurrentContext() {
  // The handle is looked up again, so a context deleted since wglMakeCurrent reads as 0.
  return FindGLContext(currentContext) ? currentContext : 0;
}
HDC wglGetCurrentDC() {
  return wglGetCurrentContext() ? currentDC : 0;
}
