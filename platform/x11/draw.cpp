// Drawing on windows for the built-in controls: rectangles, lines, text.
#include <cstdlib>
#include <string>

#include "platform/codepage.h"
#include "platform/x11/internal.h"

namespace platform::backend {
namespace {

// Scales an 8-bit value to the width of a channel mask, with rounding, and shifts it to the mask's
// lowest set bit. For mask 0xF800 (31 at shift 11), 255 gives (7905+127)/255 = 31, so 0xF800; 128
// gives 16.
unsigned long Component(unsigned long mask, unsigned value) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long max = mask >> shift;
  return ((value * max + 127) / 255) << shift;
}

// The GC is created lazily per native window and shared by all drawing calls, so the foreground
// set by ContextFor lasts until the next call changes it.
GC WindowContext(x11::State& s, NativeWindow& n) {
  if (!n.gc) n.gc = XCreateGC(s.display, n.window, 0, nullptr);
  return n.gc;
}

// COLORREF keeps red in the low byte, then green, then blue.
GC ContextFor(x11::State& s, NativeWindow& n, COLORREF color) {
  WindowContext(s, n);
  const unsigned long pixel = Component(n.visual->red_mask, color & 0xFF) |
                              Component(n.visual->green_mask, (color >> 8) & 0xFF) |
                              Component(n.visual->blue_mask, (color >> 16) & 0xFF);
  XSetForeground(s.display, n.gc, pixel);
  return n.gc;
}

// Loaded once per state; if loading fails, null is returned and the load is tried again on the
// next call.
XFontStruct* Font(x11::State& s) {
  if (!s.font) s.font = XLoadQueryFont(s.display, "fixed");
  return s.font;
}

}  // namespace

// Empty or inverted rectangles draw nothing.
void FillRectangle(internal::Window& w, const RECT& r, COLORREF color) {
  x11::State& s = x11::Get();
  if (!w.native || !s.display || r.right <= r.left || r.bottom <= r.top) return;
  XFillRectangle(s.display, w.native->window, ContextFor(s, *w.native, color), r.left, r.top,
                 static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top));
}

// rgb holds width×height pixels, row by row, as 0xRRGGBB. The image is created without data and
// then given a malloc'd buffer of bytes_per_line×height bytes.
void PutPixels(internal::Window& w, int x, int y, int width, int height, const std::uint32_t* rgb) {
  x11::State& s = x11::Get();
  if (!w.native || !s.display || width <= 0 || height <= 0) return;
  NativeWindow& n = *w.native;
  XImage* image =
      XCreateImage(s.display, n.visual, static_cast<unsigned>(n.depth), ZPixmap, 0, nullptr,
                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (!image) return;
  // XDestroyImage frees the data with free().
  image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) *
                                               static_cast<std::size_t>(height)));
  if (!image->data) {
    XDestroyImage(image);
    return;
  }
  // In a 32-bit visual the bits beyond the colour channels are alpha: opaque.
  const unsigned long opaque =
      n.depth == 32 ? 0xFFFFFFFFul & ~(image->red_mask | image->green_mask | image->blue_mask) : 0;
  // When the image's layout matches 32-bit little-endian 0xRRGGBB, bytes are written directly as
  // blue, green, red, alpha; otherwise each pixel is converted with Component and XPutPixel.
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                      image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                      image->blue_mask == 0xFF;
  for (int yy = 0; yy < height; ++yy) {
    const std::uint32_t* in = rgb + static_cast<std::size_t>(yy) * static_cast<std::size_t>(width);
    char* out = image->data +
                static_cast<std::size_t>(yy) * static_cast<std::size_t>(image->bytes_per_line);
    if (direct) {
      for (int xx = 0; xx < width; ++xx) {
        const std::uint32_t p = in[xx];
        out[4 * xx] = static_cast<char>(p & 0xFF);
        out[4 * xx + 1] = static_cast<char>((p >> 8) & 0xFF);
        out[4 * xx + 2] = static_cast<char>((p >> 16) & 0xFF);
        out[4 * xx + 3] = static_cast<char>(opaque >> 24);
      }
    } else {
      for (int xx = 0; xx < width; ++xx) {
        const std::uint32_t p = in[xx];
        XPutPixel(image, xx, yy,
                  opaque | Component(image->red_mask, (p >> 16) & 0xFF) |
                      Component(image->green_mask, (p >> 8) & 0xFF) |
                      Component(image->blue_mask, p & 0xFF));
      }
    }
  }
  // The flush sends the image at once instead of waiting for the next request that flushes the
  // buffer.
  XPutImage(s.display, n.window, WindowContext(s, n), image, 0, 0, x, y,
            static_cast<unsigned>(width), static_cast<unsigned>(height));
  XDestroyImage(image);
  XFlush(s.display);
}

void DrawLine(internal::Window& w, int x0, int y0, int x1, int y1, COLORREF color) {
  x11::State& s = x11::Get();
  if (!w.native || !s.display) return;
  XDrawLine(s.display, w.native->window, ContextFor(s, *w.native, color), x0, y0, x1, y1);
}

// y is the top of the text; the baseline drawn is y plus the font's ascent. The text goes through
// Windows1252ToLatin1 before XDrawString.
void DrawText(internal::Window& w, int x, int y, std::string_view text, COLORREF color) {
  x11::State& s = x11::Get();
  XFontStruct* font = s.display ? Font(s) : nullptr;
  if (!w.native || !font || text.empty()) return;
  const std::string latin1 = Windows1252ToLatin1(text);
  GC gc = ContextFor(s, *w.native, color);
  XSetFont(s.display, gc, font->fid);
  XDrawString(s.display, w.native->window, gc, x, y + font->ascent, latin1.data(),
              static_cast<int>(latin1.size()));
  XFlush(s.display);
}

// Unlike the drawing calls, this opens the display if needed; without a font it falls back to 13.
int TextHeight() {
  x11::State* s = x11::Open();
  XFontStruct* font = s ? Font(*s) : nullptr;
  return font ? font->ascent + font->descent : 13;
}

// Without a font each byte counts 6, so "abc" measures 18.
int TextWidth(std::string_view text) {
  x11::State* s = x11::Open();
  XFontStruct* font = s ? Font(*s) : nullptr;
  if (!font) return static_cast<int>(text.size()) * 6;
  const std::string latin1 = Windows1252ToLatin1(text);
  return XTextWidth(font, latin1.data(), static_cast<int>(latin1.size()));
}

}  // namespace platform::backend
