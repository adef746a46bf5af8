#include "glwindow/controls/hoverbutton.h"

#include "glwindow/controls/bitmapregion.h"
#include "glwindow/controls/loadbmp.h"

std::string BMPType;

namespace {

constexpr COLORREF kCutAway = MakeColorRef(255, 0, 255);
constexpr BYTE kCutTolerance = 1;
// The mode kept in the HoverMode property; 0 (no property) before creation
// and after destruction.
constexpr std::uintptr_t kNormal = 1, kHover = 2, kPressed = 3;

std::uintptr_t Mode(HWND Wnd) {
  return ValueFromHandle(GetPropA(Wnd, HoverMode));
}
void SetMode(HWND Wnd, std::uintptr_t mode) {
  SetPropA(Wnd, HoverMode, HandleFromValue(mode));
}

std::string FaceFile(char face) {
  return BMPType + face + ".BMP";
}

// A memory device context holding the face, its palette selected and
// realized. Without a bitmap it holds the stock one and paints nothing of
// use, as a face whose file is missing.
HDC FaceContext(HBITMAP bitmap, HPALETTE palette) {
  const HDC dc = CreateCompatibleDC(0);
  if (bitmap) SelectObject(dc, bitmap);
  if (palette) {
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  return dc;
}

HDC LoadFace(char face) {
  HPALETTE palette = 0;
  const HBITMAP bitmap = LoadBMPFromFile(FaceFile(face), palette);
  return FaceContext(bitmap, palette);
}

// Deletes a face's device context and the bitmap and palette in it.
void FreeFace(HDC dc) {
  const HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  const HGDIOBJ palette = GetCurrentObject(dc, OBJ_PAL);
  DeleteDC(dc);
  DeleteObject(bitmap);  // stock objects survive this
  DeleteObject(palette);
}

void Create(HWND Wnd) {
  HPALETTE palette = 0;
  const HBITMAP normal = LoadBMPFromFile(FaceFile('N'), palette);
  if (normal) {
    BITMAP face;
    GetObjectA(normal, sizeof face, &face);
    // Kept where it was created, in the parent's client coordinates. Fixed
    // offsets for the parent's frame and caption from the parent's window
    // rectangle would hold for one window style and one system look only.
    RECT self{};
    GetWindowRect(Wnd, &self);
    POINT origin{};
    if (const HWND p = GetParent(Wnd)) ClientToScreen(p, &origin);
    MoveWindow(Wnd, self.left - origin.x, self.top - origin.y, face.bmWidth, face.bmHeight, FALSE);
  }
  SetPropA(Wnd, NormalBmp, FaceContext(normal, palette));
  SetPropA(Wnd, HoverBmp, LoadFace('H'));
  SetPropA(Wnd, PressBmp, LoadFace('P'));
  SetMode(Wnd, kNormal);

  const HRGN shape = BitmapToRegion(FaceFile('N'), kCutAway, kCutTolerance);
  if (!shape) return;
  SetWindowRgn(Wnd, shape, FALSE);
  // The window owns `shape` now; hit testing gets a copy of its own.
  SetPropA(Wnd, ButtonRgn, BitmapToRegion(FaceFile('N'), kCutAway, kCutTolerance));
}

void Destroy(HWND Wnd) {
  RemovePropA(Wnd, HoverMode);
  if (const HANDLE region = RemovePropA(Wnd, ButtonRgn)) DeleteObject(region);
  for (const char* face : {PressBmp, HoverBmp, NormalBmp})
    if (const HDC dc = static_cast<HDC>(RemovePropA(Wnd, face))) FreeFace(dc);
}

void Redraw(HWND Wnd) {
  InvalidateRect(Wnd, nullptr, FALSE);
}

void MouseMove(HWND Wnd, WPARAM wParam, LPARAM lParam) {
  const HRGN region = static_cast<HRGN>(GetPropA(Wnd, ButtonRgn));
  const std::uintptr_t mode = Mode(Wnd);
  if (mode == 0 || region == 0) return;
  const int x = LOWORD(static_cast<std::uintptr_t>(lParam));
  const int y = HIWORD(static_cast<std::uintptr_t>(lParam));
  if (PtInRegion(region, x, y)) {
    if (mode != kNormal) return;
    // Capture, so that leaving the shape is seen.
    SetMode(Wnd, (wParam & (MK_LBUTTON | MK_RBUTTON)) == 0 ? kHover : kPressed);
    SetCapture(Wnd);
    Redraw(Wnd);
  } else {
    SetMode(Wnd, kNormal);
    ReleaseCapture();
    Redraw(Wnd);
  }
}

void Paint(HWND Wnd) {
  RECT r{};
  GetWindowRect(Wnd, &r);
  const char* face = nullptr;
  switch (Mode(Wnd)) {
    case kNormal:
      face = NormalBmp;
      break;
    case kHover:
      face = HoverBmp;
      break;
    case kPressed:
      face = PressBmp;
      break;
    default:
      break;
  }
  const HDC faceDC = face ? static_cast<HDC>(GetPropA(Wnd, face)) : 0;
  if (!faceDC) {
    // Nothing to paint; validate all the same, or WM_PAINT would come back
    // for ever.
    ValidateRect(Wnd, nullptr);
    return;
  }
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(Wnd, &ps);
  BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, faceDC, 0, 0, SRCCOPY);
  EndPaint(Wnd, &ps);
}

}  // namespace

LRESULT HoverButtonHandler(HWND Wnd, UINT iMsg, WPARAM wParam, LPARAM lParam) {
  switch (iMsg) {
    case WM_CREATE:
      Create(Wnd);
      return 0;
    case WM_DESTROY:
      Destroy(Wnd);
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(Wnd, wParam, lParam);
      return 0;
    case WM_LBUTTONDOWN:
      SetCapture(Wnd);
      SetMode(Wnd, kPressed);
      Redraw(Wnd);
      return 0;
    case WM_LBUTTONUP:
      if (Mode(Wnd) == kPressed)
        PostMessageA(GetParent(Wnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(Wnd)), 0);
      SetMode(Wnd, kNormal);
      ReleaseCapture();
      Redraw(Wnd);
      return 0;
    case WM_PAINT:
      Paint(Wnd);
      return 0;
    default:
      return DefWindowProcA(Wnd, iMsg, wParam, lParam);
  }
}
