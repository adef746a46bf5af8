// Device contexts, GDI objects, pixel formats and buffer swapping: the
// graphics part of the Win32-shaped layer.
//
// A window device context (GetDC, BeginPaint) draws on the window's client
// area; a memory device context (CreateCompatibleDC) draws on the bitmap
// selected into it. GDI objects (brushes, bitmaps, palettes and regions)
// share one handle table tagged by object type, so DeleteObject and
// GetObjectType work on any of them and a handle of the wrong type is refused.
//
// The display is taken to be true colour: palettes are kept and read back
// exactly, but selecting or realizing one changes no colour on screen.
#pragma once

#include "platform/types.h"

// ---- Device contexts -------------------------------------------------------
// GetDC(0) is the screen. Every GetDC needs its ReleaseDC.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
HWND WindowFromDC(HDC hdc);

struct PAINTSTRUCT {
  HDC hdc = 0;
  BOOL fErase = FALSE;
  RECT rcPaint;
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[32] = {};
};
// Validates the window's invalid area and returns a device context for it;
// sends WM_ERASEBKGND first when the area was invalidated with erasing.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// ---- GDI objects -----------------------------------------------------------
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_PAL = 5;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_REGION = 8;
inline constexpr DWORD OBJ_MEMDC = 10;

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int DEFAULT_PALETTE = 15;

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;

// Stock objects and system-colour brushes are never deleted; DeleteObject on
// them succeeds and does nothing, as in Win32. The stock objects are the six
// brushes and DEFAULT_PALETTE (the 20 static system colours).
HGDIOBJ GetStockObject(int index);
HBRUSH GetSysColorBrush(int index);
DWORD GetSysColor(int index);
HBRUSH CreateSolidBrush(COLORREF color);
// FALSE for an invalid handle and, as in Win32, for a bitmap or palette that
// is still selected into a device context (select it out or delete the
// device context first).
BOOL DeleteObject(HGDIOBJ object);
// OBJ_* type of a GDI object or device context, 0 for an invalid handle.
DWORD GetObjectType(HGDIOBJ object);
// Fills the rectangle (right and bottom excluded) with the brush's colour,
// on a window or on the bitmap of a memory device context; a null brush
// draws nothing.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);

// ---- Bitmaps ------------------------------------------------------------------
inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr UINT DIB_PAL_COLORS = 1;

// What GetObjectA gives for a bitmap. bmBits is the pixel memory of a DIB
// section, null for other bitmaps.
struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;  // bytes per row: a multiple of 4 for DIB sections
  WORD bmPlanes = 0;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;
};

struct BITMAPINFOHEADER {
  DWORD biSize = 0;
  LONG biWidth = 0;
  LONG biHeight = 0;  // positive: rows stored bottom-up; negative: top-down
  WORD biPlanes = 0;
  WORD biBitCount = 0;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};

// The header followed by the colour table (or, for BI_BITFIELDS, the three
// colour masks); callers allocate room for as many entries as they pass.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// GetObjectA of a DIB section with room for this record fills all of it.
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3] = {0, 0, 0};
  HANDLE dshSection = 0;
  DWORD dsOffset = 0;
};

// Creates a bitmap whose pixels the caller reaches through *bits (which
// stays valid until the bitmap is deleted; its bytes start as zero). The
// header must be a BITMAPINFOHEADER (biSize >= 40) with one plane, 1, 4, 8,
// 16, 24 or 32 bits per pixel, BI_RGB, or BI_BITFIELDS at 16 or 32 bits with
// the three masks after the header; the colour table has biClrUsed entries
// (2^bpp when 0, at most 2^bpp). Only DIB_RGB_COLORS and no file mapping
// (section 0) are supported; `hdc` is not needed for them and may be 0.
// Returns 0 (and *bits null) for anything else, or when the picture is
// larger than 2^26 pixels or 32767 pixels on a side.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

// Fills `buffer` with a BITMAP (bitmaps; a DIBSECTION when the bitmap is a
// DIB section and `size` has room for one) or the entry count as a WORD
// (palettes). Returns the bytes written; with a null buffer the bytes
// needed; 0 for an invalid handle, another object type, or too small a
// buffer.
int GetObjectA(HGDIOBJ object, int size, void* buffer);

// ---- Memory device contexts ------------------------------------------------------
// A memory device context starts with a stock 1 x 1 monochrome bitmap and
// the default palette selected. `hdc` names a device the new one is to be
// compatible with: 0 (the screen) or any valid device context.
HDC CreateCompatibleDC(HDC hdc);
// Deletes a memory device context; the objects selected into it become free
// to delete. FALSE for other device contexts and invalid handles.
BOOL DeleteDC(HDC hdc);
// Selects a bitmap (memory device contexts only, and into one at a time) or
// a brush; returns the object it replaces, 0 on failure. Palettes go through
// SelectPalette.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// The object of type OBJ_BITMAP, OBJ_PAL or OBJ_BRUSH selected into the
// device context, 0 if none or for an invalid handle.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// Up to `count` colour-table entries from `start` of the DIB section selected
// into a memory device context; returns how many were copied (0 when the
// bitmap has no colour table).
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors);

inline constexpr DWORD SRCCOPY = 0x00CC0020;
// Copies a cx x cy block from (x1, y1) of the source to (x, y) of the
// destination with SRCCOPY, the only raster operation supported. The source
// is a memory device context; the destination a memory device context or a
// window's (GetDC, BeginPaint), where the pixels go on screen, clipped to the
// window and its region. Colours convert between bitmap formats (to the
// nearest colour-table entry for bitmaps of 8 bits or fewer); the block is
// clipped to both bitmaps. FALSE for invalid device contexts, another
// raster operation, or a window source.
BOOL BitBlt(HDC hdcDest, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// The colour of a pixel of a memory device context's bitmap; CLR_INVALID
// outside it or for other device contexts.
COLORREF GetPixel(HDC hdc, int x, int y);

// ---- Palettes --------------------------------------------------------------------
struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};
// palNumEntries entries follow in place; callers allocate room for them.
struct LOGPALETTE {
  WORD palVersion = 0;
  WORD palNumEntries = 0;
  PALETTEENTRY palPalEntry[1];
};
inline constexpr UINT GDI_ERROR = 0xFFFFFFFF;

// A logical palette of version 0x300 with 1 to 65535 entries; 0 otherwise.
HPALETTE CreatePalette(const LOGPALETTE* palette);
// A 256-entry palette spread over the colour space: the 20 static colours,
// a 6 x 6 x 6 colour cube and greys. `hdc` 0 means the screen.
HPALETTE CreateHalftonePalette(HDC hdc);
// Returns the previously selected palette, 0 on failure.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
// On a true-colour display nothing needs mapping: 0 entries for a valid
// device context, GDI_ERROR otherwise.
UINT RealizePalette(HDC hdc);
// Copies entries [start, start + count) that exist; with a null `entries`
// returns the palette's entry count.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);

// ---- Regions ----------------------------------------------------------------------
// A region is a union of rectangles, kept as Win32 and X keep it: bands of
// equal top and bottom from the top down, rectangles left to right within a
// band, touching bands with equal rectangles merged. Right and bottom edges
// are outside the region.
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
// Region types returned by the region operations.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr DWORD RDH_RECTANGLES = 1;

struct RGNDATAHEADER {
  DWORD dwSize = 0;  // sizeof(RGNDATAHEADER)
  DWORD iType = 0;   // RDH_RECTANGLES
  DWORD nCount = 0;  // rectangles that follow
  DWORD nRgnSize = 0;
  RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);
// The header followed by nCount RECTs.
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};

struct XFORM {
  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};

// A rectangular region (corners in either order).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// The union of the data's rectangles (empty ones add nothing; no
// rectangles gives an empty region). `count` is the size of the data in
// bytes and must cover the header (dwSize 32, RDH_RECTANGLES) and nCount
// rectangles. Only an identity transform (or none) is supported. 0 on
// failure.
HRGN ExtCreateRegion(const XFORM* transform, DWORD count, const RGNDATA* data);
// dest := src1 op src2 (RGN_COPY: src1); dest may be one of the sources.
// Returns the type of the new region, ERROR on failure.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL EqualRgn(HRGN a, HRGN b);
// The bounding box (all zero when empty); returns the region's type.
int GetRgnBox(HRGN region, RECT* box);
// Fills the header and the rectangles in band order. Returns the bytes
// needed when `data` is null, `count` on success, 0 when `count` is too
// small or the handle is invalid.
DWORD GetRegionData(HRGN region, DWORD count, RGNDATA* data);

// ---- Pixel formats ----------------------------------------------------------
inline constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
inline constexpr DWORD PFD_STEREO = 0x00000002;
inline constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
inline constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
inline constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
inline constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
inline constexpr DWORD PFD_GENERIC_FORMAT = 0x00000040;
inline constexpr DWORD PFD_NEED_PALETTE = 0x00000080;
inline constexpr DWORD PFD_SWAP_EXCHANGE = 0x00000200;
inline constexpr DWORD PFD_GENERIC_ACCELERATED = 0x00001000;
inline constexpr DWORD PFD_DEPTH_DONTCARE = 0x20000000;
inline constexpr DWORD PFD_DOUBLEBUFFER_DONTCARE = 0x40000000;
inline constexpr DWORD PFD_STEREO_DONTCARE = 0x80000000;
inline constexpr BYTE PFD_TYPE_RGBA = 0;
inline constexpr BYTE PFD_TYPE_COLORINDEX = 1;
inline constexpr BYTE PFD_MAIN_PLANE = 0;

struct PIXELFORMATDESCRIPTOR {
  WORD nSize = 0;
  WORD nVersion = 0;
  DWORD dwFlags = 0;
  BYTE iPixelType = 0;
  BYTE cColorBits = 0;
  BYTE cRedBits = 0;
  BYTE cRedShift = 0;
  BYTE cGreenBits = 0;
  BYTE cGreenShift = 0;
  BYTE cBlueBits = 0;
  BYTE cBlueShift = 0;
  BYTE cAlphaBits = 0;
  BYTE cAlphaShift = 0;
  BYTE cAccumBits = 0;
  BYTE cAccumRedBits = 0;
  BYTE cAccumGreenBits = 0;
  BYTE cAccumBlueBits = 0;
  BYTE cAccumAlphaBits = 0;
  BYTE cDepthBits = 0;
  BYTE cStencilBits = 0;
  BYTE cAuxBuffers = 0;
  BYTE iLayerType = 0;
  BYTE bReserved = 0;
  DWORD dwLayerMask = 0;
  DWORD dwVisibleMask = 0;
  DWORD dwDamageMask = 0;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

// Pixel formats are the display's GL framebuffer configurations that can draw
// to a window in RGBA, numbered from 1. ChoosePixelFormat scores every one
// against the descriptor (see platform/pixelformat.h) and returns the closest,
// so a request no format meets in full (32-bit depth, aux buffers, stereo)
// still gets one; 0 only when there is no format at all or the device
// context is invalid.
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd);
// Returns the number of formats; fills *pfd for format `index` when pfd is
// given and index is valid (0 and nothing filled otherwise).
int DescribePixelFormat(HDC hdc, int index, UINT bytes, PIXELFORMATDESCRIPTOR* pfd);
// Sets the pixel format of the device context's window, once per window
// (setting the same format again succeeds, another one fails).
BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd);
int GetPixelFormat(HDC hdc);
// Shows the back buffer of a double-buffered window.
BOOL SwapBuffers(HDC hdc);
