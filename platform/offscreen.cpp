// Offscreen GL contexts: the read-back here, the drawable from the backend
// or from the maker the caller names.
#include "platform/offscreen.h"

#include <GL/gl.h>

#include <cstring>
#include <utility>

namespace platform {

namespace {

// The display backend's drawable, through the seam's plain functions.
class BackendDrawable final : public OffscreenDrawable {
 public:
  // Takes ownership of `native`. Each override forwards to the backend's plain function of the
  // same purpose, passing this handle.
  explicit BackendDrawable(backend::NativeOffscreen* native) : native(native) {}
  // The base class deletes copying, so only this object ever passes `native` to DestroyOffscreen.
  ~BackendDrawable() override { backend::DestroyOffscreen(native); }
  bool MakeCurrent() override { return backend::MakeOffscreenCurrent(*native); }
  bool IsCurrent() const override { return backend::OffscreenIsCurrent(*native); }
  unsigned ReadBuffer() const override { return backend::OffscreenReadBuffer(*native); }
  const char* Kind() const override { return backend::OffscreenKind(*native); }

 private:
  backend::NativeOffscreen* native;  // owned
};

// Has the OffscreenMaker signature, so CreateOffscreenContext can call it when no maker is given.
// On nullptr the backend's reason is left in `why`.
std::unique_ptr<OffscreenDrawable> MakeBackendDrawable(int width, int height, std::string& why) {
  backend::NativeOffscreen* native = backend::CreateOffscreen(width, height, why);
  if (!native) return nullptr;
  return std::make_unique<BackendDrawable>(native);
}

}  // namespace

OffscreenContext::OffscreenContext(int width, int height,
                                   std::unique_ptr<OffscreenDrawable> drawable)
    : width(width), height(height), drawable(std::move(drawable)) {}

OffscreenContext::~OffscreenContext() = default;

bool OffscreenContext::MakeCurrent() {
  return drawable->MakeCurrent();
}

std::vector<std::uint8_t> OffscreenContext::ReadPixels() {
  std::vector<std::uint8_t> pixels;
  // A context that is not current gives the same empty result as a failed read.
  if (!drawable->IsCurrent()) return pixels;
  // Waits for queued drawing to complete before the colour buffer is read.
  glFinish();
  // Errors left by earlier drawing are not the read's; drop them so a
  // failure below is the read's own.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glReadBuffer(drawable->ReadBuffer());
  // The caller's pack alignment is saved and restored around the read. Setting it to 1 makes the
  // rows tightly packed. For example, with alignment 8 and width 3, each 12-byte row would be
  // padded to 16 bytes and overrun `bottomUp`.
  GLint packAlignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // For example, width 3 and height 2 give 12-byte rows and a 24-byte buffer.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // Restored before the error check, so the caller's state survives a failed read too.
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  if (glGetError() != GL_NO_ERROR) return pixels;
  pixels.resize(bottomUp.size());
  // GL returns the bottom row first, so output row y takes source row height-1-y. With height 2,
  // row 0 comes from row 1 and row 1 from row 0.
  for (int y = 0; y < height; ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y) * row],
                &bottomUp[static_cast<std::size_t>(height - 1 - y) * row], row);
  return pixels;
}

const char* OffscreenContext::Kind() const {
  return drawable->Kind();
}

std::unique_ptr<OffscreenContext> CreateOffscreenContext(int width, int height, std::string* error,
                                                         OffscreenMaker maker) {
  // The error text is written only when the caller passed somewhere to put it.
  const auto fail = [&](const std::string& why) -> std::unique_ptr<OffscreenContext> {
    if (error) *error = why;
    return nullptr;
  };
  // Checked before any maker runs, because makers require positive sizes.
  if (width <= 0 || height <= 0) return fail("the picture size must be positive");
  std::string why;
  std::unique_ptr<OffscreenDrawable> drawable =
      (maker ? maker : MakeBackendDrawable)(width, height, why);
  if (!drawable) return fail(why);
  // Built with new because the constructor is private and only this friend may call it.
  std::unique_ptr<OffscreenContext> context(
      new OffscreenContext(width, height, std::move(drawable)));
  // On failure `context` is destroyed here, which releases the drawable.
  if (!context->MakeCurrent()) return fail("cannot make the offscreen GL context current");
  return context;
}

}  // namespace platform
