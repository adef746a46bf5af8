// Window objects: creation, destruction, showing, painting state, geometry
// and text.
#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/internal/classes.h"
#include "platform/internal/events.h"

namespace platform::internal {

// Clips the given rectangle, or the whole client area when it is null, to 0..width and 0..height.
// It then grows the window's single update rectangle to the bounding box of the old and new areas.
// For example, a pending {0,0,10,10} plus {20,20,30,30} becomes {0,0,30,30}. The erase request
// stays set until ValidateRect clears it.
void Invalidate(Window& window, const RECT* rect, bool erase) {
  RECT r = rect ? *rect : RECT{0, 0, window.width, window.height};
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, window.width);
  r.bottom = std::min<LONG>(r.bottom, window.height);
  // An area left empty by clipping adds nothing: a rectangle wholly outside the window, or any
  // rectangle on a 0×0 window, leaves hasUpdate as it was.
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (!window.hasUpdate) {
    window.update = r;
  } else {
    window.update.left = std::min(window.update.left, r.left);
    window.update.top = std::min(window.update.top, r.top);
    window.update.right = std::max(window.update.right, r.right);
    window.update.bottom = std::max(window.update.bottom, r.bottom);
  }
  window.hasUpdate = true;
  window.eraseUpdate = window.eraseUpdate || erase;
}

// Negative sizes clamp to 0, and a call that changes nothing sends no messages. The Window fields
// and the native window are updated before any message is sent, so handlers read the new geometry.
// A resize invalidates everything and sends WM_SIZE before WM_MOVE. Values are packed as 16-bit
// words, so an x of -5 travels as 0xFFFB.
void PlaceWindow(HWND hwnd, int x, int y, int width, int height) {
  Window* w = FindWindow(hwnd);
  if (!w) return;
  width = std::max(width, 0);
  height = std::max(height, 0);
  const bool moved = w->x != x || w->y != y;
  const bool sized = w->width != width || w->height != height;
  if (!moved && !sized) return;
  w->x = x;
  w->y = y;
  w->width = width;
  w->height = height;
  backend::ConfigureNativeWindow(*w);
  if (sized) {
    Invalidate(*w, nullptr, true);
    SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
  }
  // The WM_SIZE handler may have destroyed the window, so it is looked up again by handle instead
  // of trusting w.
  if (moved && FindWindow(hwnd))
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

namespace {

// WM_DESTROY goes to the window first, then to its descendants.
void SendDestroy(HWND hwnd) {
  // Each child is marked destroying before its own WM_DESTROY, so a DestroyWindow call on it from
  // a handler returns TRUE at once. The child list is copied because handlers may destroy windows
  // and erase them from it during the loop.
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  Window* w = FindWindow(hwnd);
  if (!w) return;
  const std::vector<HWND> children = w->children;
  for (HWND child : children)
    if (Window* c = FindWindow(child)) {
      c->destroying = true;
      SendDestroy(child);
    }
}

// WM_NCDESTROY and freeing go children first.
void FreeTree(HWND hwnd) {
  // Works bottom-up. Children are freed first, then this window gets WM_NCDESTROY, then its native
  // window, parent link, device contexts and table entry go. It is looked up again after the
  // message because the handler may already have freed it.
  Window* w = FindWindow(hwnd);
  if (!w) return;
  const std::vector<HWND> children = w->children;
  for (HWND child : children) FreeTree(child);
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  w = FindWindow(hwnd);
  if (!w) return;
  backend::DestroyNativeWindow(*w);
  if (Window* parent = FindWindow(w->parent)) std::erase(parent->children, hwnd);
  // Device contexts of the window die with it; a later ReleaseDC fails.
  std::vector<HDC> dcs;
  // Handles are collected first and freed afterwards, so the device-context table is not changed
  // while ForEach walks it.
  DeviceContexts().ForEach([&](HDC h, const DeviceContext& dc) {
    if (dc.window == hwnd) dcs.push_back(h);
  });
  for (HDC h : dcs) FreeDC(h);
  Windows().Remove(hwnd);
}

}  // namespace
}  // namespace platform::internal

using namespace platform;
using namespace platform::internal;

// Returns SW_SHOWDEFAULT unconditionally.
int GetStartupShowCommand() {
  return SW_SHOWDEFAULT;
}

// Fails with a set error code for an unknown class, a bad parent handle, a WS_CHILD window without
// a parent, or no display. On success it sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE in that
// order, then shows the window if WS_VISIBLE was asked for. Any handler may destroy the window, so
// the handle is looked up again after each message, and 0 is returned if it is gone.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param) {
  const WindowClass* cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return 0;
  }
  Window* parentWindow = nullptr;
  if (parent != 0) {
    parentWindow = FindWindow(parent);
    if (!parentWindow) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  } else if (style & WS_CHILD) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return 0;
  }
  if (!backend::DisplayAvailable()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }

  auto object = std::make_unique<Window>();
  Window& w = *object;
  w.windowClass = cls;
  w.proc = cls->proc;
  // WS_VISIBLE is held back so the window stays hidden through the creation messages; ShowWindow
  // sets it at the end.
  w.style = style & ~WS_VISIBLE;
  w.exStyle = exStyle;
  w.parent = parent;
  w.menu = menu;
  w.instance = instance;
  w.thread = std::this_thread::get_id();
  const bool child = (style & WS_CHILD) != 0;
  const bool popup = (style & WS_POPUP) != 0;
  // Only x is tested for CW_USEDEFAULT, and the given y is then replaced by 0 as well.
  if (x == CW_USEDEFAULT) {
    // A popup's default position is the screen's corner; an overlapped
    // window is placed by the window manager.
    w.placeByWindowManager = !child && !popup;
    x = 0;
    y = 0;
  }
  // Only width is tested: a default width also replaces the height, giving 640×480 for an
  // overlapped window and 0×0 for a child or popup.
  if (width == CW_USEDEFAULT) {
    width = child || popup ? 0 : 640;
    height = child || popup ? 0 : 480;
  }
  w.x = x;
  w.y = y;
  w.width = std::max(width, 0);
  w.height = std::max(height, 0);
  // WS_CAPTION is two style bits, and only both together count as a caption. A top-level popup
  // without one that covers the screen exactly is marked full-screen. For example, on a 1920×1080
  // screen a popup at 0,0 sized 1920×1080 qualifies.
  if (!child && popup && (style & WS_CAPTION) != WS_CAPTION) {
    const SIZE screen = backend::ScreenSize();
    w.fullScreen = w.x == 0 && w.y == 0 && w.width == screen.cx && w.height == screen.cy;
  }

  // Add takes ownership and object is moved-from, so the Window is reached again through its new
  // handle; a 0 handle means the table refused it.
  const HWND hwnd = Windows().Add(std::move(object), HandleKind::Window);
  if (!hwnd) return 0;
  Window* self = FindWindow(hwnd);
  self->handle = hwnd;
  // When the native window cannot be made, the table entry is dropped before the parent learns of
  // the child, so the parent's list is never touched.
  if (!backend::CreateNativeWindow(*self)) {
    Windows().Remove(hwnd);
    return 0;
  }
  if (parentWindow) parentWindow->children.push_back(hwnd);
  backend::SetNativeCursor(*self, FindCursor(cls->cursor));
  // The small icon is used when the class has no large one.
  if (!child) backend::SetNativeIcon(*self, FindCursor(cls->icon ? cls->icon : cls->iconSmall));

  // cs lives on the stack: lpParam pointers to it are valid only during the two SendMessageA
  // calls. Its position is after default substitution and its size after clamping.
  CREATESTRUCTA cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = self->width;
  cs.cy = self->height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // A WM_NCCREATE handler returning 0 aborts creation and destroys the window.
  if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return 0;
  }
  // A handler may destroy the window yet still return TRUE.
  if (!FindWindow(hwnd)) return 0;
  // Only -1 from WM_CREATE aborts; other values go on.
  if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (!(self = FindWindow(hwnd))) return 0;
  SendMessageA(hwnd, WM_SIZE, 0,
               MAKELPARAM(static_cast<WORD>(self->width), static_cast<WORD>(self->height)));
  if (!(self = FindWindow(hwnd))) return 0;
  SendMessageA(hwnd, WM_MOVE, 0,
               MAKELPARAM(static_cast<WORD>(self->x), static_cast<WORD>(self->y)));
  if ((style & WS_VISIBLE) && FindWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return FindWindow(hwnd) ? hwnd : 0;
}

// The destroying flag makes nested or repeated calls during teardown return TRUE without starting
// again. Capture is released when IsSelfOrAncestor(hwnd, capture) holds. The window is hidden
// natively without WM_SHOWWINDOW, then WM_DESTROY runs top-down and freeing runs bottom-up.
BOOL DestroyWindow(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->destroying) return TRUE;
  w->destroying = true;
  const HWND capture = GetCapture();
  if (capture && IsSelfOrAncestor(hwnd, capture)) ReleaseCapture();
  // The window is looked up again because ReleaseCapture ran in between.
  if ((w = FindWindow(hwnd)) && (w->style & WS_VISIBLE)) {
    w->style &= ~WS_VISIBLE;
    backend::ShowNativeWindow(*w, false, false);
  }
  SendDestroy(hwnd);
  FreeTree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  return FindWindow(hwnd) ? TRUE : FALSE;
}

// Visible only if this window and every ancestor FindWindow resolves carry WS_VISIBLE; the walk
// stops at the first parent handle it does not resolve.
BOOL IsWindowVisible(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  if (!w) return FALSE;
  for (; w; w = FindWindow(w->parent))
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

// Returns the previous visibility. Every command except SW_HIDE shows, and WM_SHOWWINDOW is sent
// only when visibility actually changes. A newly shown window is fully invalidated with erase. It
// is activated only if it is top-level and the command neither minimises nor asks for no
// activation. A window already visible and minimised is restored by SW_RESTORE or SW_SHOWNORMAL.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
  Window* w = FindWindow(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const bool show = cmdShow != SW_HIDE;
  if (show != wasVisible) {
    SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!(w = FindWindow(hwnd))) return wasVisible;
  }
  if (!show) {
    if (wasVisible) {
      w->style &= ~WS_VISIBLE;
      backend::ShowNativeWindow(*w, false, false);
    }
    return wasVisible;
  }
  w->style |= WS_VISIBLE;
  const bool minimize =
      cmdShow == SW_MINIMIZE || cmdShow == SW_SHOWMINIMIZED || cmdShow == SW_SHOWMINNOACTIVE;
  const bool activate = cmdShow != SW_SHOWNOACTIVATE && cmdShow != SW_SHOWNA &&
                        cmdShow != SW_SHOWMINNOACTIVE && cmdShow != SW_MINIMIZE;
  if (!wasVisible) {
    backend::ShowNativeWindow(*w, true, activate && !minimize);
    if ((w = FindWindow(hwnd))) Invalidate(*w, nullptr, true);
    if (w && activate && !minimize && !(w->style & WS_CHILD)) ActivateShownWindow(hwnd);
  } else if (w->minimized && (cmdShow == SW_RESTORE || cmdShow == SW_SHOWNORMAL)) {
    backend::RestoreNativeWindow(*w);
  }
  // Minimising happens after the show, on a fresh lookup, because activation messages may have
  // destroyed the window.
  if (minimize && (w = FindWindow(hwnd))) backend::MinimizeNativeWindow(*w);
  return wasVisible;
}

// Drains pending backend events first, which may change or destroy the window. It then sends
// WM_PAINT synchronously only if an update is pending and the window and its ancestors are
// visible. TRUE is returned even if the window vanished while polling.
BOOL UpdateWindow(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  backend::PollEvents();
  if ((w = FindWindow(hwnd)) && w->hasUpdate && IsWindowVisible(hwnd))
    SendMessageA(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  Window* w = FindWindow(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Invalidate(*w, rect, erase != FALSE);
  return TRUE;
}

// A bad handle returns FALSE without an error code, and a null rect validates everything. For
// example, pending {0,0,30,30} validated with {0,0,10,10} stays pending.
BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = FindWindow(hwnd);
  if (!w) return FALSE;
  // The invalid area is kept as one rectangle: validating a part that covers
  // it clears it, a smaller part leaves it (a repaint too many, never too few).
  if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top &&
                rect->right >= w->update.right && rect->bottom >= w->update.bottom)) {
    w->hasUpdate = false;
    w->eraseUpdate = false;
  }
  return TRUE;
}

// The client area always starts at 0,0; a null rect is reported as an invalid window handle.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = FindWindow(hwnd);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{0, 0, w->width, w->height};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  Window* w = FindWindow(hwnd);
  if (!w || !pt) return FALSE;
  return backend::ClientToScreen(*w, *pt) ? TRUE : FALSE;
}

// Finds the client origin's screen position through the backend and subtracts it: origin (100,50)
// turns screen point (130,70) into (30,20).
BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  Window* w = FindWindow(hwnd);
  if (!w || !pt) return FALSE;
  POINT origin{0, 0};
  if (!backend::ClientToScreen(*w, origin)) return FALSE;
  pt->x -= origin.x;
  pt->y -= origin.y;
  return TRUE;
}

// The rectangle is the client area placed at its screen origin, with the same width and height; no
// frame is added.
BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Window* w = FindWindow(hwnd);
  POINT origin{0, 0};
  if (!w || !rect || !backend::ClientToScreen(*w, origin)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{origin.x, origin.y, origin.x + w->width, origin.y + w->height};
  return TRUE;
}

// PlaceWindow already invalidates on a resize; repaint also invalidates a plain move.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  if (!FindWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  PlaceWindow(hwnd, x, y, width, height);
  if (Window* w = FindWindow(hwnd); w && repaint) Invalidate(*w, nullptr, true);
  return TRUE;
}

HWND GetParent(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  return w ? w->parent : 0;
}

// A child window's menu handle serves as its control ID; other windows report 0.
int GetDlgCtrlID(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  return w && (w->style & WS_CHILD) ? static_cast<int>(w->menu) : 0;
}

// The text goes through WM_SETTEXT, so the window procedure decides where it is kept, and its
// return value is the result.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!FindWindow(hwnd)) return FALSE;
  return static_cast<BOOL>(SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

// maxCount is passed as WM_GETTEXT's wParam, and the handler's return value is the result.
int GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount) {
  if (!FindWindow(hwnd) || !buffer || maxCount <= 0) return 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                       reinterpret_cast<LPARAM>(buffer)));
}

// Only GWLP_WNDPROC, GWLP_ID and GWL_STYLE are read; any other index returns 0 with
// ERROR_INVALID_PARAMETER.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  Window* w = FindWindow(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_ID:
      return static_cast<LONG_PTR>(w->menu);
    case GWL_STYLE:
      return static_cast<LONG_PTR>(w->style);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

// The old value is read first through GetWindowLongPtrA. Only the procedure and the ID can be
// written: GWL_STYLE and other indexes return 0 with ERROR_INVALID_PARAMETER. A null procedure is
// refused with 0 and the old one kept.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = FindWindow(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const LONG_PTR previous = GetWindowLongPtrA(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC:
      if (!value) return 0;
      w->proc = reinterpret_cast<WNDPROC>(value);
      return previous;
    case GWLP_ID:
      w->menu = static_cast<HMENU>(value);
      return previous;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}
