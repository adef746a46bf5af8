// Offscreen GL contexts: the read-back here, the drawable from the backend.
#include "platform/offscreen.h"

#include <GL/gl.h>

#include <cstring>

#include "platform/offscreen_backend.h"

namespace platform {

OffscreenContext::OffscreenContext(int width, int height, backend::NativeOffscreen* native)
    : width(width), height(height), native(native) {}

OffscreenContext::~OffscreenContext() {
  backend::DestroyOffscreen(native);
}

bool OffscreenContext::MakeCurrent() {
  return backend::MakeOffscreenCurrent(*native);
}

std::vector<std::uint8_t> OffscreenContext::ReadPixels() {
  std::vector<std::uint8_t> pixels;
  if (!backend::OffscreenIsCurrent(*native)) return pixels;
  glFinish();
  // Errors left by earlier drawing are not the read's; drop them so a
  // failure below is the read's own.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glReadBuffer(backend::OffscreenReadBuffer(*native));
  GLint packAlignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  if (glGetError() != GL_NO_ERROR) return pixels;
  pixels.resize(bottomUp.size());
  for (int y = 0; y < height; ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y) * row],
                &bottomUp[static_cast<std::size_t>(height - 1 - y) * row], row);
  return pixels;
}

const char* OffscreenContext::Kind() const {
  return backend::OffscreenKind(*native);
}

std::unique_ptr<OffscreenContext> CreateOffscreenContext(int width, int height,
                                                         std::string* error) {
  const auto fail = [&](const std::string& why) -> std::unique_ptr<OffscreenContext> {
    if (error) *error = why;
    return nullptr;
  };
  if (width <= 0 || height <= 0) return fail("the picture size must be positive");
  std::string why;
  backend::NativeOffscreen* native = backend::CreateOffscreen(width, height, why);
  if (!native) return fail(why);
  std::unique_ptr<OffscreenContext> context(new OffscreenContext(width, height, native));
  if (!context->MakeCurrent()) return fail("cannot make the offscreen GL context current");
  return context;
}

}  // namespace platform
