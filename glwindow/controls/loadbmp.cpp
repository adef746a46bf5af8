/*
 * Loads a bitmap file as a DIB section and makes a palette for it: a halftone palette when pixels
 * take more than 8 bits, otherwise a 256-entry logical palette built from the file's colour table,
 * which is read through a memory device context made and deleted within the call.
 */
#include "glwindow/controls/loadbmp.h"

#include <cstddef>
#include <new>
#include <vector>

HBITMAP LoadBMPFromFile(const std::string& FileName, HPALETTE& Pal) {
  const auto bitmap =
      static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), FileName.c_str(), IMAGE_BITMAP, 0,
                                      0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!bitmap) return 0;
  BITMAP info;
  GetObjectA(bitmap, sizeof info, &info);
  // A 24-bit file gives 1 x 24 = 24 and takes the halftone branch; files of 8, 4 or 1 bits read
  // their colour table instead.
  const int bits = info.bmPlanes * info.bmBitsPixel;
  if (bits > 8) {
    const HDC screen = GetDC(0);
    Pal = CreateHalftonePalette(screen);
    ReleaseDC(0, screen);
    return bitmap;
  }

  const HDC memory = CreateCompatibleDC(0);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  RGBQUAD table[256];
  const UINT count = GetDIBColorTable(memory, 0, 256, table);
  // A LOGPALETTE with its 256 entries in place after the header; entries
  // past a short colour table stay black.
  std::vector<std::byte> record(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* palette = new (record.data()) LOGPALETTE;
  palette->palVersion = 0x300;
  palette->palNumEntries = 256;
  PALETTEENTRY* entries = palette->palPalEntry;
  for (UINT i = 0; i < 256; ++i) {
    PALETTEENTRY entry;
    if (i < count) {
      entry.peRed = table[i].rgbRed;
      entry.peGreen = table[i].rgbGreen;
      entry.peBlue = table[i].rgbBlue;
    }
    entries[i] = entry;
  }
  Pal = CreatePalette(palette);
  // The bitmap is deselected before the context is deleted, so the caller receives it still
  // usable.
  SelectObject(memory, previous);
  DeleteDC(memory);
  return bitmap;
}
