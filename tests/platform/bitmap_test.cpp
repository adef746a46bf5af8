// Bitmaps in memory: DIB sections, memory device contexts and what may be
// selected where, block transfers between formats, palettes, and movable
// memory blocks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/win32.h"
#include "tests/support/bmp_writer.h"

namespace {

// A BITMAPINFO with room for a full colour table or the three masks.
struct Info {
  BITMAPINFOHEADER header;
  // For BI_BITFIELDS the three DWORD masks are copied into the first three slots, which sit
  // straight after the header, where a BITMAPINFO keeps them.
  RGBQUAD colors[256];
};

// Sets only the size, dimensions, one plane, depth and compression; a negative height asks for
// top-down rows.
Info Header(int width, int height, int bpp, DWORD compression = BI_RGB) {
  Info info;
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bpp);
  info.header.biCompression = compression;
  return info;
}

RGBQUAD Quad(BYTE r, BYTE g, BYTE b) {
  RGBQUAD q;
  q.rgbRed = r;
  q.rgbGreen = g;
  q.rgbBlue = b;
  return q;
}

// CreateDIBSection writes the pixel pointer through its fourth argument, so a local takes it when
// the caller passes none; no DC, no section handle and offset 0.
HBITMAP Dib(const Info& info, void** bits = nullptr) {
  void* ignored = nullptr;
  return CreateDIBSection(0, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                          bits ? bits : &ignored, 0, 0);
}

TEST(DibSections, ShapesAndRefusals) {
  struct Case {
    const char* name;
    Info info;
    LONG widthBytes;
  };
  Info masks = Header(3, 2, 16, BI_BITFIELDS);
  const DWORD m565[3] = {0xF800, 0x07E0, 0x001F};
  std::memcpy(masks.colors, m565, sizeof m565);
  // Widths in bytes are the row rounded up to a multiple of four: 33 pixels at 1 bpp is 5 bytes
  // and becomes 8, 5 at 24 bpp is 15 and becomes 16, 5 at 32 bpp is exactly 20.
  const Case good[] = {
      {"1 bpp", Header(33, 2, 1), 8},
      {"4 bpp", Header(9, 2, 4), 8},
      {"8 bpp top-down", Header(5, -3, 8), 8},
      {"16 bpp", Header(3, 2, 16), 8},
      {"16 bpp 5-6-5", masks, 8},
      {"24 bpp", Header(5, 2, 24), 16},
      {"32 bpp", Header(5, 2, 32), 20},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(c.name);
    void* bits = nullptr;
    const HBITMAP bitmap = Dib(c.info, &bits);
    ASSERT_NE(bitmap, 0u);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(GetObjectType(bitmap), OBJ_BITMAP);
    BITMAP bm;
    ASSERT_EQ(GetObjectA(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, c.info.header.biWidth);
    // A top-down header has a negative height, but BITMAP always reports its size.
    EXPECT_EQ(bm.bmHeight, std::abs(c.info.header.biHeight));
    EXPECT_EQ(bm.bmWidthBytes, c.widthBytes);
    EXPECT_EQ(bm.bmBitsPixel, c.info.header.biBitCount);
    // A DIB section's BITMAP points at the same pixel memory the create call handed back.
    EXPECT_EQ(bm.bmBits, bits);
    DIBSECTION ds;
    ASSERT_EQ(GetObjectA(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBmih.biHeight, c.info.header.biHeight);  // the row order is kept
    // Only the red and green masks are checked here.
    if (c.info.header.biCompression == BI_BITFIELDS) {
      EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
      EXPECT_EQ(ds.dsBitfields[1], 0x07E0u);
    }
    EXPECT_TRUE(DeleteObject(bitmap));
  }

  Info overlapping = masks;
  // The second mask slot is overwritten with the first, so green claims the same bits as red.
  overlapping.colors[1] = overlapping.colors[0];
  Info notOne = Header(2, 2, 8);
  notOne.header.biPlanes = 2;
  Info shortHeader = Header(2, 2, 8);
  shortHeader.header.biSize = 12;
  // 8193 x 8192 is one column more than 8192 x 8192, which is 2^26 pixels.
  const Case bad[] = {
      {"zero width", Header(0, 2, 8), 0},
      {"zero height", Header(2, 0, 8), 0},
      {"2 bpp", Header(2, 2, 2), 0},
      {"RLE8", Header(2, 2, 8, BI_RLE8), 0},
      {"bit fields on 24 bpp", Header(2, 2, 24, BI_BITFIELDS), 0},
      {"overlapping masks", overlapping, 0},
      {"two planes", notOne, 0},
      {"core header", shortHeader, 0},
      {"32768 wide", Header(32768, 1, 1), 0},
      {"2^26 + 1 pixels", Header(8193, 8192, 1), 0},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    // A non-null start value proves that a refused call writes nullptr back rather than leaving
    // the pointer alone.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(Dib(c.info, &bits), 0u);
    EXPECT_EQ(bits, nullptr);
  }
  const Info fine = Header(2, 2, 8);
  void* bits = nullptr;
  // The same valid header is refused with palette-index colours and with a non-zero section
  // handle.
  EXPECT_EQ(
      CreateDIBSection(0, reinterpret_cast<const BITMAPINFO*>(&fine), DIB_PAL_COLORS, &bits, 0, 0),
      0u);
  EXPECT_EQ(
      CreateDIBSection(0, reinterpret_cast<const BITMAPINFO*>(&fine), DIB_RGB_COLORS, &bits, 1, 0),
      0u);
}

TEST(MemoryDCs, ABitmapLivesInOneDCAtATimeAndIsDeletedOnlyWhenFree) {
  const HBITMAP bitmap = Dib(Header(4, 4, 24));
  const HDC dc = CreateCompatibleDC(0);
  const HDC other = CreateCompatibleDC(dc);
  ASSERT_NE(dc, 0u);
  ASSERT_NE(other, 0u);
  EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
  // A new memory DC holds a stock 1 x 1 monochrome bitmap, which SelectObject hands back when the
  // first bitmap goes in.
  const HGDIOBJ stock = GetCurrentObject(dc, OBJ_BITMAP);
  BITMAP bm;
  ASSERT_TRUE(GetObjectA(stock, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));

  EXPECT_EQ(SelectObject(dc, bitmap), stock);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
  EXPECT_EQ(SelectObject(other, bitmap), 0u);  // already in dc
  EXPECT_FALSE(DeleteObject(bitmap));          // still selected
  EXPECT_EQ(GetObjectType(bitmap), OBJ_BITMAP);
  EXPECT_EQ(SelectObject(dc, stock), bitmap);
  EXPECT_EQ(SelectObject(other, bitmap), stock);  // free again
  // Deleting the DC deselects its bitmap, which is why the DeleteObject after it succeeds.
  EXPECT_TRUE(DeleteDC(other));                   // which frees it too
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(GetObjectType(bitmap), 0u);
  EXPECT_EQ(SelectObject(dc, bitmap), 0u);  // stale
  // Selecting a region into a memory DC also yields 0 here.
  EXPECT_EQ(SelectObject(dc, CreateRectRgn(0, 0, 1, 1)), 0u);

  // Window device contexts take no bitmap, and DeleteDC does not end them.
  const HDC screen = GetDC(0);
  EXPECT_EQ(GetObjectType(screen), OBJ_DC);
  const HBITMAP second = Dib(Header(4, 4, 24));
  EXPECT_EQ(SelectObject(screen, second), 0u);
  EXPECT_FALSE(DeleteDC(screen));
  EXPECT_EQ(ReleaseDC(0, screen), 1);
  // One past a live handle names no DC; the second DeleteDC of dc fails because the handle is
  // stale.
  EXPECT_FALSE(DeleteDC(dc + 1));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  // second was never selected anywhere, so it can be deleted directly.
  DeleteObject(second);
}

// A bitmap selected into a fresh memory DC, with its pixels set.
struct Canvas {
  HBITMAP bitmap = 0;
  HDC dc = 0;
  void* bits = nullptr;
  // Nothing is checked; a failed create leaves a zero handle that the tests' ASSERTs then trip
  // over.
  explicit Canvas(const Info& info) {
    bitmap = Dib(info, &bits);
    dc = CreateCompatibleDC(0);
    SelectObject(dc, bitmap);
  }
  // The DC goes first: DeleteObject refuses a bitmap still selected into a DC.
  ~Canvas() {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

TEST(MemoryDCs, BitBltConvertsBetweenFormatsAndClips) {
  // Source: 4 x 2 at 8 bpp with a four-colour table, bottom-up.
  Info source = Header(4, 2, 8);
  source.header.biClrUsed = 4;
  source.colors[0] = Quad(0, 0, 0);
  source.colors[1] = Quad(255, 0, 255);
  source.colors[2] = Quad(10, 200, 30);
  source.colors[3] = Quad(255, 255, 255);
  Canvas from(source);
  auto* rows = static_cast<std::uint8_t*>(from.bits);
  const std::uint8_t bottom[4] = {0, 1, 2, 3}, top[4] = {3, 2, 1, 0};
  std::memcpy(rows, bottom, 4);  // stored first: the bottom row
  std::memcpy(rows + 4, top, 4);
  // Row y = 0 is the top, stored second: top[0] is 3, white; (1, 1) is bottom[1], index 1,
  // magenta; x = 4 is past the width.
  EXPECT_EQ(GetPixel(from.dc, 0, 0), MakeColorRef(255, 255, 255));
  EXPECT_EQ(GetPixel(from.dc, 1, 1), MakeColorRef(255, 0, 255));
  EXPECT_EQ(GetPixel(from.dc, 4, 0), CLR_INVALID);
  RGBQUAD table[8];
  // Starting at entry 1 of a four-entry table only three remain, so table[0] is entry 1 (magenta)
  // and table[1] is entry 2 (green); starting at 4 there are none.
  EXPECT_EQ(GetDIBColorTable(from.dc, 1, 8, table), 3u);
  EXPECT_EQ(table[0].rgbRed, 255);
  EXPECT_EQ(table[1].rgbGreen, 200);
  EXPECT_EQ(GetDIBColorTable(from.dc, 4, 1, table), 0u);

  struct Case {
    const char* name;
    Info to;
  };
  Info m565 = Header(6, 3, 16, BI_BITFIELDS);
  const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
  std::memcpy(m565.colors, masks, sizeof masks);
  Info grey = Header(6, 3, 4);
  grey.header.biClrUsed = 2;
  grey.colors[0] = Quad(0, 0, 0);
  grey.colors[1] = Quad(250, 250, 250);
  const Case cases[] = {{"32 bpp", Header(6, 3, 32)},
                        {"24 bpp top-down", Header(6, -3, 24)},
                        {"16 bpp 5-6-5", m565},
                        {"8 bpp, same table", source}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every destination is 6 x 3, keeping the sign, and therefore the row order, of the case's
    // height.
    Info to = c.to;
    to.header.biWidth = 6;
    to.header.biHeight = to.header.biHeight < 0 ? -3 : 3;
    Canvas dest(to);
    // Two pixels hang off the source's left edge: only columns 0..1 land,
    // at x = 3..4.
    ASSERT_TRUE(BitBlt(dest.dc, 1, 1, 4, 2, from.dc, -2, 0, SRCCOPY));
    // Destination (3, 1) gets source (0, 0), white; (4, 1) gets source (1, 0), top[1] = 2, green;
    // (4, 2) gets source (1, 1), bottom[1] = 1, magenta.
    EXPECT_EQ(GetPixel(dest.dc, 3, 1), MakeColorRef(255, 255, 255));
    // 5-6-5 keeps the top bits of each channel and widens them back.
    const COLORREF green =
        c.to.header.biBitCount == 16 ? MakeColorRef(8, 203, 24) : MakeColorRef(10, 200, 30);
    EXPECT_EQ(GetPixel(dest.dc, 4, 1), green);
    EXPECT_EQ(GetPixel(dest.dc, 4, 2), MakeColorRef(255, 0, 255));
    // Column 2 would take source column -1, and column 5 lies outside the 4-wide block, so both
    // keep the zeroed background.
    EXPECT_EQ(GetPixel(dest.dc, 2, 1), MakeColorRef(0, 0, 0));  // untouched
    EXPECT_EQ(GetPixel(dest.dc, 5, 2), MakeColorRef(0, 0, 0));
  }
  // Into few colours: the nearest entry.
  Canvas dest(grey);
  ASSERT_TRUE(BitBlt(dest.dc, 0, 0, 4, 2, from.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(dest.dc, 0, 0), MakeColorRef(250, 250, 250));       // white
  // Source (1, 0) is (10, 200, 30): its squared distance to black is 41000 and to (250, 250, 250)
  // 108500, so black wins.
  EXPECT_EQ(GetPixel(dest.dc, 1, 0), MakeColorRef(0, 0, 0));             // dark green
  // Only SRCCOPY is accepted, and a window DC cannot be a source.
  EXPECT_FALSE(BitBlt(dest.dc, 0, 0, 4, 2, from.dc, 0, 0, 0x00EE0086));  // SRCPAINT
  const HDC screen = GetDC(0);
  EXPECT_FALSE(BitBlt(dest.dc, 0, 0, 4, 2, screen, 0, 0, SRCCOPY));
  ReleaseDC(0, screen);
}

TEST(MemoryDCs, BitBltWithinOneBitmapCopiesOverlappingBlocksWhole) {
  Canvas c(Header(1, 4, 32));
  auto* px = static_cast<std::uint32_t*>(c.bits);
  // 0x010101 times n is the grey (n, n, n); stored row 0 is the bottom, so the rows from the top
  // are 13, 12, 11, 10.
  for (int stored = 0; stored < 4; ++stored)
    px[stored] = 0x010101u * static_cast<unsigned>(10 + stored);
  // Rows from the top: 13, 12, 11, 10; move the top three down by one.
  ASSERT_TRUE(BitBlt(c.dc, 0, 1, 1, 3, c.dc, 0, 0, SRCCOPY));
  // Copying row by row from the top in place would smear 13 down every row; the expected 13, 12,
  // 11 shows the block is read whole before it is written.
  EXPECT_EQ(GetPixel(c.dc, 0, 1), MakeColorRef(13, 13, 13));
  EXPECT_EQ(GetPixel(c.dc, 0, 2), MakeColorRef(12, 12, 12));
  EXPECT_EQ(GetPixel(c.dc, 0, 3), MakeColorRef(11, 11, 11));
}

TEST(Palettes, EntriesSelectionAndRealizing) {
  // LOGPALETTE holds one entry inline, so two more make room for three; the placement new builds
  // it in the byte buffer.
  std::vector<std::uint8_t> record(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
  auto* logical = new (record.data()) LOGPALETTE;
  logical->palVersion = 0x300;
  logical->palNumEntries = 3;
  PALETTEENTRY* e = logical->palPalEntry;
  for (int i = 0; i < 3; ++i) {
    e[i] = PALETTEENTRY{};
    e[i].peRed = static_cast<BYTE>(i * 100);
    e[i].peFlags = 0;
  }
  const HPALETTE palette = CreatePalette(logical);
  ASSERT_NE(palette, 0u);
  EXPECT_EQ(GetObjectType(palette), OBJ_PAL);
  WORD count = 0;
  // For a palette GetObjectA writes only the entry count, a two-byte WORD.
  EXPECT_EQ(GetObjectA(palette, sizeof count, &count), 2);
  EXPECT_EQ(count, 3);
  PALETTEENTRY back[4];
  // From entry 1 only two of the three remain, and back[1] is entry 2, red 200.
  EXPECT_EQ(GetPaletteEntries(palette, 1, 4, back), 2u);
  EXPECT_EQ(back[1].peRed, 200);
  // Any version other than 0x300 is refused.
  logical->palVersion = 0x200;
  EXPECT_EQ(CreatePalette(logical), 0u);

  const HPALETTE halftone = CreateHalftonePalette(0);
  // A null buffer with count 0 returns the number of entries, used here to size the vector.
  std::vector<PALETTEENTRY> tone(GetPaletteEntries(halftone, 0, 0, nullptr));
  ASSERT_EQ(tone.size(), 256u);
  GetPaletteEntries(halftone, 0, 256, tone.data());
  auto has = [&](BYTE r, BYTE g, BYTE b) {
    return std::any_of(tone.begin(), tone.end(), [&](const PALETTEENTRY& p) {
      return p.peRed == r && p.peGreen == g && p.peBlue == b;
    });
  };
  EXPECT_TRUE(has(0, 0, 0));
  EXPECT_TRUE(has(255, 255, 255));
  EXPECT_TRUE(has(255, 0, 255));
  // The halftone cube steps each channel by 51.
  EXPECT_TRUE(has(51, 153, 204));  // a step of the colour cube

  const HDC dc = CreateCompatibleDC(0);
  const HPALETTE standard = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(GetPaletteEntries(standard, 0, 0, nullptr), 20u);
  EXPECT_EQ(SelectPalette(dc, palette, TRUE), standard);
  EXPECT_EQ(RealizePalette(dc), 0u);  // true colour: nothing to map
  EXPECT_EQ(RealizePalette(0), GDI_ERROR);
  EXPECT_FALSE(DeleteObject(palette));  // selected
  EXPECT_EQ(SelectPalette(dc, standard, FALSE), palette);
  EXPECT_TRUE(DeleteObject(palette));
  EXPECT_EQ(SelectPalette(dc, palette, FALSE), 0u);
  // DeleteObject reports success for a stock palette yet leaves it usable with its 20 entries.
  EXPECT_TRUE(DeleteObject(standard));  // stock: stays
  EXPECT_EQ(GetPaletteEntries(standard, 0, 0, nullptr), 20u);
  DeleteDC(dc);
  DeleteObject(halftone);
}

TEST(GlobalMemory, LockCountsGrowthAndRelease) {
  // GHND is a moveable, zero-filled block.
  const HGLOBAL block = GlobalAlloc(GHND, 8);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(GlobalSize(block), 8u);
  auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[7], 0);  // zero-initialised
  bytes[0] = 42;
  EXPECT_EQ(GlobalLock(block), bytes);  // a second lock
  // GlobalUnlock returns non-zero while locks remain; the block was locked twice.
  EXPECT_TRUE(GlobalUnlock(block));     // still locked once
  // A locked block does not move unless the caller allows it.
  EXPECT_EQ(GlobalReAlloc(block, 4096, 0), 0u);
  EXPECT_EQ(GlobalSize(block), 8u);
  // Releasing the last lock returns FALSE with ERROR_SUCCESS, set apart from unlocking an unlocked
  // block, which sets ERROR_NOT_LOCKED.
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);

  // With GMEM_MOVEABLE the handle stays the same; old bytes are kept and the new tail is zeroed.
  EXPECT_EQ(GlobalReAlloc(block, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), block);
  bytes = static_cast<std::uint8_t*>(GlobalLock(block));
  EXPECT_EQ(bytes[0], 42);  // kept
  EXPECT_EQ(bytes[4095], 0);
  GlobalUnlock(block);
  // GlobalFree returns 0 on success and the handle itself when it fails.
  EXPECT_EQ(GlobalFree(block), 0u);
  EXPECT_EQ(GlobalFree(block), block);  // stale
  EXPECT_EQ(GlobalLock(block), nullptr);
  // Half the address space cannot be granted, and the failure is reported through GetLastError.
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, ~SIZE_T{0} / 2), 0u);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

TEST(LoadImage, ADeviceBitmapUnlessADibSectionIsAskedFor) {
  char name[] = "/tmp/loadimage-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  bmpwriter::Format format;
  format.bitsPerPixel = 4;
  // Each pixel is colour index x + y in a four-entry table: (0, 0) is black, (2, 0) index 2 green,
  // (2, 1) index 3 blue.
  const bmpwriter::Picture picture =
      bmpwriter::Make(3, 2, [](int x, int y) { return static_cast<std::uint32_t>(x + y); },
                      {0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
  ASSERT_TRUE(bmpwriter::WriteFile(name, bmpwriter::Encode(picture, format)));
  for (UINT load : {LR_LOADFROMFILE, LR_LOADFROMFILE | LR_CREATEDIBSECTION}) {
    const auto bitmap = static_cast<HBITMAP>(LoadImageA(0, name, IMAGE_BITMAP, 0, 0, load));
    ASSERT_NE(bitmap, 0u);
    BITMAP bm;
    ASSERT_EQ(GetObjectA(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    const bool dib = (load & LR_CREATEDIBSECTION) != 0;
    // Without LR_CREATEDIBSECTION the result is a 32-bit device bitmap with no pixel pointer; with
    // it the file's 4-bit layout is kept.
    EXPECT_EQ(bm.bmBitsPixel, dib ? 4 : 32);
    EXPECT_EQ(bm.bmBits != nullptr, dib);
    const HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 0, 0), MakeColorRef(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 0), MakeColorRef(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 2, 1), MakeColorRef(0, 0, 255));
    RGBQUAD table[16];
    // Only the DIB section has a colour table, reported with 16 slots.
    EXPECT_EQ(GetDIBColorTable(dc, 0, 16, table), dib ? 16u : 0u);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  unlink(name);
}

TEST(LoadImage, OnlyBitmapFilesAtTheirOwnSize) {
  // Refused: a missing file, a resource ordinal without LR_LOADFROMFILE, an empty file, any type
  // but IMAGE_BITMAP and any requested size other than 0 x 0.
  EXPECT_EQ(LoadImageA(0, "/nonexistent.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), 0u);
  EXPECT_EQ(LoadImageA(0, MAKEINTRESOURCEA(1), IMAGE_BITMAP, 0, 0, 0), 0u);
  EXPECT_EQ(LoadImageA(0, "/dev/null", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), 0u);
  EXPECT_EQ(LoadImageA(0, "x.bmp", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), 0u);
  EXPECT_EQ(LoadImageA(0, "x.bmp", IMAGE_BITMAP, 16, 16, LR_LOADFROMFILE), 0u);
}

}  // namespace
