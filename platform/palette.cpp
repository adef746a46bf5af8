// Logical palettes. The display is true colour, so a palette changes no
// colour on screen; its entries are kept exactly for those who read them.
#include <algorithm>

#include "platform/internal/objects.h"

namespace platform::internal {
namespace {

// The 20 static colours every Win32 system palette starts and ends with.
constexpr BYTE kStatic[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

// Builds an entry from three colour components.
PALETTEENTRY Entry(BYTE r, BYTE g, BYTE b) {
  PALETTEENTRY e;
  e.peRed = r;
  e.peGreen = g;
  e.peBlue = b;
  return e;
}

// Registers the palette in the GDI object table under the palette kind. `stock` marks a palette
// that SelectPalette does not count selections of.
HPALETTE AddPalette(std::vector<PALETTEENTRY> entries, bool stock = false) {
  auto palette = std::make_unique<Palette>();
  palette->entries = std::move(entries);
  palette->stock = stock;
  return GdiObjects().Add(std::move(palette), GdiKind(OBJ_PAL));
}

}  // namespace

// The function-local static is built on the first call only, so every call returns the same
// handle, holding the 20 static colours in order.
HPALETTE StockPalette() {
  static const HPALETTE stock = [] {
    std::vector<PALETTEENTRY> entries;
    for (const auto& c : kStatic) entries.push_back(Entry(c[0], c[1], c[2]));
    return AddPalette(std::move(entries), true);
  }();
  return stock;
}

}  // namespace platform::internal

using namespace platform;
using namespace platform::internal;

// A null header, a version other than 0x300 or zero entries fails with ERROR_INVALID_PARAMETER.
// The entries are copied, so the caller's memory is not kept.
HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The entries follow the header in the caller's memory.
  const PALETTEENTRY* in = palette->palPalEntry;
  return AddPalette(std::vector<PALETTEENTRY>(in, in + palette->palNumEntries));
}

// `hdc` may be 0; a nonzero handle must name a known device context and is otherwise unused.
HPALETTE CreateHalftonePalette(HDC hdc) {
  if (hdc != 0 && !FindDC(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::vector<PALETTEENTRY> entries;
  entries.reserve(256);
  for (int i = 0; i < 10; ++i)
    entries.push_back(Entry(kStatic[i][0], kStatic[i][1], kStatic[i][2]));
  // A 6x6x6 cube of 216 colours, each channel stepping by 51 from 0 to 255.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        entries.push_back(
            Entry(static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51)));
  // Greys between the cube's steps fill the middle.
  for (int i = 1; i <= 20; ++i) {
    // Rounds i*255/21 to the nearest integer: i=1 gives 265/21 = 12, and i=20 gives 5110/21 = 243.
    // With these 20 greys the palette totals 10+216+20+10 = 256 entries, as reserved.
    const auto v = static_cast<BYTE>((i * 255 + 10) / 21);
    entries.push_back(Entry(v, v, v));
  }
  for (int i = 10; i < 20; ++i)
    entries.push_back(Entry(kStatic[i][0], kStatic[i][1], kStatic[i][2]));
  return AddPalette(std::move(entries));
}

// The third argument is ignored. A DC with palette 0 holds the stock palette, so that handle is
// returned as the previous one.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
  DeviceContext* dc = FindDC(hdc);
  Palette* p = FindPalette(palette);
  if (!dc || !p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const HPALETTE previous = dc->palette ? dc->palette : StockPalette();
  // Reselecting the current palette changes no selection counts.
  if (previous == palette) return previous;
  if (Palette* old = FindPalette(dc->palette)) --old->selections;
  if (p->stock) {
    dc->palette = 0;
  } else {
    dc->palette = palette;
    ++p->selections;
  }
  return previous;
}

// A known DC reports 0 entries mapped; an unknown one gives GDI_ERROR.
UINT RealizePalette(HDC hdc) {
  return FindDC(hdc) ? 0 : GDI_ERROR;
}

// With null `entries` returns the palette's size. Otherwise copies at most `count` entries from
// `start`: with 20 entries, start 15 and count 10, five are copied.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  Palette* p = FindPalette(palette);
  if (!p) return 0;
  const auto size = static_cast<UINT>(p->entries.size());
  if (!entries) return size;
  if (start >= size) return 0;
  const UINT n = std::min(count, size - start);
  for (UINT i = 0; i < n; ++i) entries[i] = p->entries[start + i];
  return n;
}
