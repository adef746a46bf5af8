// Drawing on windows for the built-in controls: rectangles, lines, text.
#include <string>

#include "platform/codepage.h"
#include "platform/x11/internal.h"

namespace platform::backend {
namespace {

unsigned long Component(unsigned long mask, unsigned value) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long max = mask >> shift;
  return ((value * max + 127) / 255) << shift;
}

GC ContextFor(x11::State& s, NativeWindow& n, COLORREF color) {
  if (!n.gc) n.gc = XCreateGC(s.display, n.window, 0, nullptr);
  const unsigned long pixel = Component(n.visual->red_mask, color & 0xFF) |
                              Component(n.visual->green_mask, (color >> 8) & 0xFF) |
                              Component(n.visual->blue_mask, (color >> 16) & 0xFF);
  XSetForeground(s.display, n.gc, pixel);
  return n.gc;
}

XFontStruct* Font(x11::State& s) {
  if (!s.font) s.font = XLoadQueryFont(s.display, "fixed");
  return s.font;
}

}  // namespace

void FillRectangle(internal::Window& w, const RECT& r, COLORREF color) {
  x11::State& s = x11::Get();
  if (!w.native || !s.display || r.right <= r.left || r.bottom <= r.top) return;
  XFillRectangle(s.display, w.native->window, ContextFor(s, *w.native, color), r.left, r.top,
                 static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top));
}

void DrawLine(internal::Window& w, int x0, int y0, int x1, int y1, COLORREF color) {
  x11::State& s = x11::Get();
  if (!w.native || !s.display) return;
  XDrawLine(s.display, w.native->window, ContextFor(s, *w.native, color), x0, y0, x1, y1);
}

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

int TextHeight() {
  x11::State* s = x11::Open();
  XFontStruct* font = s ? Font(*s) : nullptr;
  return font ? font->ascent + font->descent : 13;
}

int TextWidth(std::string_view text) {
  x11::State* s = x11::Open();
  XFontStruct* font = s ? Font(*s) : nullptr;
  if (!font) return static_cast<int>(text.size()) * 6;
  const std::string latin1 = Windows1252ToLatin1(text);
  return XTextWidth(font, latin1.data(), static_cast<int>(latin1.size()));
}

}  // namespace platform::backend
