// Native windows: creation, window-manager hints, mapping, geometry, icons
// and cursors.
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <unistd.h>

#include <errno.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/x11/internal.h"
#include "platform/x11/monitors.h"
#include "platform/x11/wm_check.h"

namespace platform::backend {
namespace x11 {
namespace {

// _MOTIF_WM_HINTS, as window managers read it.
constexpr unsigned long kMwmHintsFunctions = 1, kMwmHintsDecorations = 2;
// Bit values for the functions and decorations words of the hints property. They are ORed together
// below.
constexpr unsigned long kMwmFuncResize = 2, kMwmFuncMove = 4, kMwmFuncMinimize = 8,
                        kMwmFuncMaximize = 16, kMwmFuncClose = 32;
constexpr unsigned long kMwmDecorBorder = 2, kMwmDecorResizeH = 4, kMwmDecorTitle = 8,
                        kMwmDecorMenu = 16, kMwmDecorMinimize = 32, kMwmDecorMaximize = 64;

// Any window without WS_CHILD counts as top-level: it gets window-manager hints, keyboard and
// focus events, and waits for mapping.
bool TopLevel(const internal::Window& w) {
  return (w.style & WS_CHILD) == 0;
}

long EventMask(const internal::Window& w) {
  // OwnerGrabButton: while a button is held without capture, input still
  // goes to the window under the pointer, as on Win32 (X would otherwise
  // send all of it to the window the button went down on).
  long mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask |
              StructureNotifyMask | OwnerGrabButtonMask;
  // Only top-level windows take keyboard, focus and property events. Child windows get pointer,
  // exposure and structure events only.
  if (TopLevel(w)) mask |= KeyPressMask | KeyReleaseMask | FocusChangeMask | PropertyChangeMask;
  return mask;
}

// Sets every hint a window manager reads on a freshly created top-level window. Recreate calls it
// again for each replacement window, because properties do not carry over.
void SetWindowManagerHints(State& s, internal::Window& w, ::Window xw) {
  Display* d = s.display;
  Atom protocols[] = {s.atoms.wmDeleteWindow, s.atoms.netWmPing};
  // The count 2 must match the length of protocols.
  XSetWMProtocols(d, xw, protocols, 2);

  // Format-32 properties are passed as longs, so the pid and the atom are widened first.
  const long pid = static_cast<long>(getpid());
  XChangeProperty(d, xw, s.atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  const long type = static_cast<long>(s.atoms.netWmWindowTypeNormal);
  XChangeProperty(d, xw, s.atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);

  XClassHint* classHint = XAllocClassHint();
  // res_name is the program name. res_class is the window class name, or the program name when
  // there is none. Both strings must stay alive until XSetClassHint returns.
  std::string resName = program_invocation_short_name;
  std::string resClass = w.windowClass ? w.windowClass->name : resName;
  classHint->res_name = resName.data();
  classHint->res_class = resClass.data();
  XSetClassHint(d, xw, classHint);
  XFree(classHint);

  XWMHints* wmHints = XAllocWMHints();
  wmHints->flags = InputHint | StateHint;
  wmHints->input = True;
  wmHints->initial_state = NormalState;
  XSetWMHints(d, xw, wmHints);
  XFree(wmHints);

  // Win32 sizes without WS_THICKFRAME cannot be changed by the user.
  XSizeHints* size = XAllocSizeHints();
  // NorthWest gravity makes the x and y hints name the window's own corner, not the frame's.
  size->flags = PWinGravity;
  size->win_gravity = NorthWestGravity;
  if (!(w.style & WS_THICKFRAME)) {
    size->flags |= PMinSize | PMaxSize;
    // Equal minimum and maximum hints fix the size. X rejects zero sizes, so a 0×0 window is
    // hinted as 1×1.
    size->min_width = size->max_width = std::max(w.width, 1);
    size->min_height = size->max_height = std::max(w.height, 1);
  }
  // Without this, the window manager may place and size the window itself.
  if (!w.placeByWindowManager) {
    size->flags |= USPosition | USSize;
    size->x = w.x;
    size->y = w.y;
    size->width = std::max(w.width, 1);
    size->height = std::max(w.height, 1);
  }
  XSetWMNormalHints(d, xw, size);
  XFree(size);

  unsigned long functions = 0, decorations = 0;
  // The test needs every bit of WS_CAPTION. For a style with caption, sysmenu and thickframe,
  // functions = move|close|resize = 4|32|2 = 38 and decorations = border|title|menu|resizeh =
  // 2|8|16|4 = 30.
  if ((w.style & WS_CAPTION) == WS_CAPTION) {
    decorations = kMwmDecorBorder | kMwmDecorTitle;
    functions = kMwmFuncMove;
  } else if ((w.style & WS_BORDER) && !w.fullScreen) {
    decorations = kMwmDecorBorder;
  }
  if (w.style & WS_SYSMENU) {
    functions |= kMwmFuncClose;
    if (decorations & kMwmDecorTitle) decorations |= kMwmDecorMenu;
  }
  if (w.style & WS_MINIMIZEBOX) {
    functions |= kMwmFuncMinimize;
    if (decorations & kMwmDecorTitle) decorations |= kMwmDecorMinimize;
  }
  if (w.style & WS_MAXIMIZEBOX) {
    functions |= kMwmFuncMaximize;
    if (decorations & kMwmDecorTitle) decorations |= kMwmDecorMaximize;
  }
  if (w.style & WS_THICKFRAME) {
    functions |= kMwmFuncResize;
    // A resize handle is only asked for when some frame is drawn.
    if (decorations) decorations |= kMwmDecorResizeH;
  }
  // The first word marks both the functions and decorations words as valid. The last two words are
  // left zero.
  const long motif[5] = {static_cast<long>(kMwmHintsFunctions | kMwmHintsDecorations),
                         static_cast<long>(functions), static_cast<long>(decorations), 0, 0};
  XChangeProperty(d, xw, s.atoms.motifWmHints, s.atoms.motifWmHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);

  if (w.fullScreen) {
    const long state = static_cast<long>(s.atoms.netWmStateFullscreen);
    XChangeProperty(d, xw, s.atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&state), 1);
  } else {
    // Outside full screen, any earlier state list is dropped so that the window manager applies
    // its defaults.
    XDeleteProperty(d, xw, s.atoms.netWmState);
  }
}

// The legacy name properties are STRING and get Latin-1. The EWMH names get UTF-8. Both come from
// the same Windows-1252 text, and each is replaced on every call.
void SetTitleProperties(State& s, const internal::Window& w, ::Window xw) {
  const std::string latin1 = Windows1252ToLatin1(w.text);
  const std::string utf8 = Windows1252ToUtf8(w.text);
  const auto* l = reinterpret_cast<const unsigned char*>(latin1.data());
  const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
  Display* d = s.display;
  XChangeProperty(d, xw, XA_WM_NAME, XA_STRING, 8, PropModeReplace, l,
                  static_cast<int>(latin1.size()));
  XChangeProperty(d, xw, XA_WM_ICON_NAME, XA_STRING, 8, PropModeReplace, l,
                  static_cast<int>(latin1.size()));
  XChangeProperty(d, xw, s.atoms.netWmName, s.atoms.utf8String, 8, PropModeReplace, u,
                  static_cast<int>(utf8.size()));
  XChangeProperty(d, xw, s.atoms.netWmIconName, s.atoms.utf8String, 8, PropModeReplace, u,
                  static_cast<int>(utf8.size()));
}

::Window CreateXWindow(State& s, internal::Window& w, Visual* visual, int depth,
                       Colormap colormap) {
  ::Window parent = s.root;
  // A window whose parent has a native window nests inside it. Otherwise it goes under the root.
  if (internal::Window* p = internal::FindWindow(w.parent); p && p->native)
    parent = p->native->window;
  XSetWindowAttributes attributes{};
  attributes.colormap = colormap;
  attributes.border_pixel = 0;
  attributes.background_pixmap = None;  // we paint every pixel; no flashes
  attributes.event_mask = EventMask(w);
  // On resize, the server keeps the old contents at the top-left instead of discarding them.
  attributes.bit_gravity = NorthWestGravity;
  int x = w.x, y = w.y;
  if (w.fullScreen) {
    // The screen a Win32 caller knows is one monitor, with its origin there.
    const MonitorArea monitor = ChooseMonitor(s.display, s.screen);
    // w.x and w.y are relative to the chosen monitor. With a monitor at {1920,0} and w.x = 0, the
    // window goes to x = 1920.
    x += monitor.x;
    y += monitor.y;
  }
  return XCreateWindow(s.display, parent, x, y, static_cast<unsigned>(std::max(w.width, 1)),
                       static_cast<unsigned>(std::max(w.height, 1)), 0, depth, InputOutput, visual,
                       CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask | CWBitGravity,
                       &attributes);
}

// Waits for the server to report the window mapped (a window manager may
// take a moment to frame it); other events stay queued.
void WaitForMap(State& s, NativeWindow& n) {
  // After two seconds the wait gives up and returns with mapped still false.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  XEvent event;
  while (!n.mapped) {
    // Only this window's MapNotify is taken from the queue; other events keep their order.
    if (XCheckTypedWindowEvent(s.display, n.window, MapNotify, &event)) {
      n.mapped = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fd{ConnectionNumber(s.display), POLLIN, 0};
    // The flush makes sure the map request has reached the server before waiting. Each poll sleeps
    // at most 20 ms before checking the queue again.
    XFlush(s.display);
    poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 20)));
  }
}

bool WindowManagerRunning(State& s) {
  return ::platform::backend::x11::WindowManagerRunning(s.display, s.root);
}

// With a window manager running, focus is requested through a _NET_ACTIVE_WINDOW message sent to
// the root with the substructure masks the manager listens on.
void Activate(State& s, NativeWindow& n) {
  if (WindowManagerRunning(s)) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = n.window;
    event.xclient.message_type = s.atoms.netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // a normal application's request
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(s.display, s.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
  } else {
    // No window manager: focus is ours to set, as Win32 activates a window
    // that is shown.
    XRaiseWindow(s.display, n.window);
    // If this window later goes away, focus reverts to its parent.
    XSetInputFocus(s.display, n.window, RevertToParent, CurrentTime);
  }
  XFlush(s.display);
}

// Declared ahead because Recreate, which is outside this anonymous namespace, uses it before its
// definition.
void ApplyCursor(State& s, NativeWindow& n, internal::Cursor* cursor);

}  // namespace

// Later registrations of the same X window replace the earlier handle.
void RegisterNative(State& s, HWND hwnd, ::Window xw) {
  s.windows[xw] = hwnd;
}

// Replaces the native window by one of another visual, keeping its
// children, properties and mapping (used when a pixel format needs it).
bool Recreate(State& s, internal::Window& w, Visual* visual, int depth) {
  // The NativeWindow struct is reused and only its fields change, so pointers to it stay valid.
  // The new window is created first, so a failure leaves the old one untouched.
  NativeWindow& old = *w.native;
  const Colormap colormap = XCreateColormap(s.display, s.root, visual, AllocNone);
  const ::Window xw = CreateXWindow(s, w, visual, depth, colormap);
  if (!xw) {
    XFreeColormap(s.display, colormap);
    return false;
  }
  if (TopLevel(w)) {
    SetWindowManagerHints(s, w, xw);
    SetTitleProperties(s, w, xw);
    // Copy the icon property as it stands.
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // At most 1 << 20 items of the icon are read.
    if (XGetWindowProperty(s.display, old.window, s.atoms.netWmIcon, 0, 1 << 20, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data && count > 0)
      XChangeProperty(s.display, xw, s.atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace, data,
                      static_cast<int>(count));
    if (data) XFree(data);
  }
  // Children are moved to the new window before the old one is destroyed; destroying a window also
  // destroys its children.
  for (HWND child : w.children)
    if (internal::Window* c = internal::FindWindow(child); c && c->native)
      XReparentWindow(s.display, c->native->window, xw, c->x, c->y);

  // The mapped state and focus are read before the old window is gone.
  const bool wasMapped = old.mapped;
  ::Window focus;
  int revert;
  XGetInputFocus(s.display, &focus, &revert);
  // The old id is removed from the map and the pointer grab is cleared, so no later event or
  // ungrab refers to the dead window.
  s.windows.erase(old.window);
  if (s.grabWindow == old.window) s.grabWindow = 0;
  if (old.gc) XFreeGC(s.display, old.gc);
  XDestroyWindow(s.display, old.window);
  if (old.ownColormap) XFreeColormap(s.display, old.colormap);

  old.window = xw;
  old.visual = visual;
  old.visualId = XVisualIDFromVisual(visual);
  old.depth = depth;
  old.colormap = colormap;
  // The colormap was created above, so destroying this window must free it.
  old.ownColormap = true;
  old.gc = nullptr;
  // mapped stays false until WaitForMap sees the MapNotify of the new window.
  old.mapped = false;
  RegisterNative(s, w.handle, xw);
  ApplyCursor(s, old, old.cursor);
  if (w.shape) ApplyNativeShape(w);
  if (wasMapped) {
    XMapWindow(s.display, xw);
    if (TopLevel(w)) {
      WaitForMap(s, old);
      // Activation happens when focus was on no window, was on the new window, or HandleOf gave 0
      // for the focus window. When HandleOf gives a handle, focus stays where it was.
      if (focus == PointerRoot || focus == None || HandleOf(focus) == 0 || focus == xw)
        Activate(s, old);
    }
  }
  XFlush(s.display);
  return true;
}

namespace {

// Maps a cursor's systemId to a glyph of the X cursor font. Ids not listed get XC_left_ptr.
unsigned int FontCursorShape(int id) {
  switch (id) {
    case 32513:
      return XC_xterm;
    case 32514:
      return XC_watch;
    case 32515:
      return XC_crosshair;
    case 32516:
      return XC_sb_up_arrow;
    case 32640:
    case 32646:
      return XC_fleur;
    case 32641:
      return XC_icon;
    case 32642:
      return XC_bottom_right_corner;
    case 32643:
      return XC_bottom_left_corner;
    case 32644:
      return XC_sb_h_double_arrow;
    case 32645:
      return XC_sb_v_double_arrow;
    case 32648:
      return XC_X_cursor;
    case 32649:
      return XC_hand2;
    case 32650:
      return XC_watch;
    case 32651:
      return XC_question_arrow;
    default:
      return XC_left_ptr;
  }
}

::Cursor NativeCursorOf(State& s, internal::Cursor& cursor) {
  // The X cursor is created once and cached on the cursor, then reused for every window that uses
  // it.
  if (cursor.native) return cursor.native->cursor;
  ::Cursor xc = 0;
  if (cursor.image.argb.empty()) {
    xc = XCreateFontCursor(s.display, FontCursorShape(cursor.systemId));
  } else {
    XcursorImage* image = XcursorImageCreate(cursor.image.width, cursor.image.height);
    // On failure nothing is cached, so the next call tries again.
    if (!image) return 0;
    image->xhot = static_cast<XcursorDim>(cursor.image.hotX);
    image->yhot = static_cast<XcursorDim>(cursor.image.hotY);
    for (std::size_t i = 0; i < cursor.image.argb.size(); ++i) {
      // Xcursor wants premultiplied alpha.
      const std::uint32_t p = cursor.image.argb[i];
      const std::uint32_t a = p >> 24;
      // Each channel is rounded to the nearest value. With a = 128, a channel of 255 becomes
      // (32640 + 127) / 255 = 128 and a channel of 100 becomes 12927 / 255 = 50.
      const auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      image->pixels[i] = (a << 24) | (scale((p >> 16) & 0xFF) << 16) |
                         (scale((p >> 8) & 0xFF) << 8) | scale(p & 0xFF);
    }
    xc = XcursorImageLoadCursor(s.display, image);
    XcursorImageDestroy(image);
  }
  if (!xc) return 0;
  // The cursor owns this allocation until DestroyNativeCursor frees it.
  cursor.native = new NativeCursor{xc};
  return xc;
}

void ApplyCursor(State& s, NativeWindow& n, internal::Cursor* cursor) {
  n.cursor = cursor;
  // With no cursor, or if creation fails, the window's cursor is undefined and it shows its
  // parent's cursor.
  const ::Cursor xc = cursor ? NativeCursorOf(s, *cursor) : 0;
  if (xc)
    XDefineCursor(s.display, n.window, xc);
  else
    XUndefineCursor(s.display, n.window);
}

}  // namespace
}  // namespace x11

using x11::State;

// Creates the window with the screen's default visual and colormap but does not map it;
// ShowNativeWindow maps it. Recreate can later switch the window to another visual.
bool CreateNativeWindow(internal::Window& w) {
  State* s = x11::Open();
  if (!s) return false;
  Visual* visual = DefaultVisual(s->display, s->screen);
  const int depth = DefaultDepth(s->display, s->screen);
  const Colormap colormap = DefaultColormap(s->display, s->screen);
  const ::Window xw = x11::CreateXWindow(*s, w, visual, depth, colormap);
  if (!xw) return false;
  auto* n = new NativeWindow;
  n->window = xw;
  n->visual = visual;
  n->visualId = XVisualIDFromVisual(visual);
  n->depth = depth;
  n->colormap = colormap;
  w.native = n;
  x11::RegisterNative(*s, w.handle, xw);
  if (x11::TopLevel(w)) {
    x11::SetWindowManagerHints(*s, w, xw);
    x11::SetTitleProperties(*s, w, xw);
  }
  return true;
}

void DestroyNativeWindow(internal::Window& w) {
  State& s = x11::Get();
  NativeWindow* n = w.native;
  if (!n || !s.display) return;
  // The context is released before the window is destroyed, and the platform's record of the
  // current context is cleared along with it.
  if (s.currentDrawable == n->window) {
    // GL must not keep drawing into a window the server no longer has.
    glXMakeCurrent(s.display, None, nullptr);
    s.currentDrawable = 0;
    s.currentContext = nullptr;
  }
  // A grab on a window that is about to be destroyed is released explicitly.
  if (s.grabWindow == n->window) {
    XUngrabPointer(s.display, CurrentTime);
    s.grabWindow = 0;
  }
  s.windows.erase(n->window);
  if (n->gc) XFreeGC(s.display, n->gc);
  XDestroyWindow(s.display, n->window);
  // Only colormaps this code created are freed; the screen's default colormap is never freed here.
  if (n->ownColormap) XFreeColormap(s.display, n->colormap);
  XFlush(s.display);
  delete n;
  w.native = nullptr;
}

void ShowNativeWindow(internal::Window& w, bool show, bool activate) {
  State& s = x11::Get();
  NativeWindow* n = w.native;
  if (!n || !s.display) return;
  if (!show) {
    // A top-level window is withdrawn rather than merely unmapped, so the window manager also
    // drops its frame.
    if (x11::TopLevel(w))
      XWithdrawWindow(s.display, n->window, s.screen);
    else
      XUnmapWindow(s.display, n->window);
    n->mapped = false;
    XFlush(s.display);
    return;
  }
  XMapWindow(s.display, n->window);
  if (x11::TopLevel(w)) {
    x11::WaitForMap(s, *n);
    if (activate) x11::Activate(s, *n);
  } else {
    // Child windows involve no window manager, so they count as mapped as soon as the request is
    // sent.
    n->mapped = true;
  }
  XFlush(s.display);
}

void SetNativeTitle(internal::Window& w) {
  State& s = x11::Get();
  if (w.native && s.display && x11::TopLevel(w)) {
    x11::SetTitleProperties(s, w, w.native->window);
    XFlush(s.display);
  }
}

void ApplyNativeShape(internal::Window& w) {
  State& s = x11::Get();
  if (!w.native || !s.display) return;
  // The extension query runs once, against the display open at the first call.
  static const bool available = [&] {
    int event = 0, error = 0;
    return XShapeQueryExtension(s.display, &event, &error) != 0;
  }();
  if (!available) return;
  const ::Window xw = w.native->window;
  if (!w.shape) {
    // A None mask removes the shape, so both the visible area and the clickable area return to the
    // full rectangle.
    XShapeCombineMask(s.display, xw, ShapeBounding, 0, 0, None, ShapeSet);
    XShapeCombineMask(s.display, xw, ShapeInput, 0, 0, None, ShapeSet);
  } else {
    // X rectangles are 16-bit; a window cannot be larger anyway.
    const auto clamp = [](long v, long lo, long hi) { return std::min(std::max(v, lo), hi); };
    std::vector<XRectangle> rects;
    rects.reserve(w.shape->size());
    for (const RECT& r : *w.shape) {
      // Each rectangle is clamped into the 16-bit range. For example, left = -40000 becomes
      // -32768, and right is then held at or below -32768 + 65535 = 32767.
      const long left = clamp(r.left, -32768, 32767), top = clamp(r.top, -32768, 32767);
      const long right = clamp(r.right, left, left + 65535);
      const long bottom = clamp(r.bottom, top, top + 65535);
      // Empty or inverted rectangles are dropped. If none remain, ShapeSet with an empty list
      // leaves the window with an empty shape.
      if (right > left && bottom > top)
        rects.push_back(XRectangle{static_cast<short>(left), static_cast<short>(top),
                                   static_cast<unsigned short>(right - left),
                                   static_cast<unsigned short>(bottom - top)});
    }
    // Bounding shape for what shows, input shape for where clicks land.
    for (int kind : {ShapeBounding, ShapeInput})
      XShapeCombineRectangles(s.display, xw, kind, 0, 0, rects.data(),
                              static_cast<int>(rects.size()), ShapeSet, Unsorted);
  }
  XFlush(s.display);
}

void ConfigureNativeWindow(internal::Window& w) {
  State& s = x11::Get();
  if (!w.native || !s.display) return;
  // X rejects zero sizes, so width and height are raised to at least 1.
  XMoveResizeWindow(s.display, w.native->window, w.x, w.y,
                    static_cast<unsigned>(std::max(w.width, 1)),
                    static_cast<unsigned>(std::max(w.height, 1)));
  XFlush(s.display);
}

void SetNativeCursor(internal::Window& w, internal::Cursor* cursor) {
  State& s = x11::Get();
  if (w.native && s.display) x11::ApplyCursor(s, *w.native, cursor);
}

void SetNativeIcon(internal::Window& w, internal::Cursor* icon) {
  State& s = x11::Get();
  if (!w.native || !s.display) return;
  // A missing icon, or one without an image, removes the property.
  if (!icon || icon->image.argb.empty()) {
    XDeleteProperty(s.display, w.native->window, s.atoms.netWmIcon);
    return;
  }
  // Format-32 properties travel as longs.
  std::vector<long> data;
  data.reserve(icon->image.argb.size() + 2);
  // The _NET_WM_ICON layout is width, height, then one ARGB pixel per item, row by row.
  data.push_back(icon->image.width);
  data.push_back(icon->image.height);
  for (std::uint32_t p : icon->image.argb) data.push_back(static_cast<long>(p));
  XChangeProperty(s.display, w.native->window, s.atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()),
                  static_cast<int>(data.size()));
}

void DestroyNativeCursor(internal::Cursor& cursor) {
  State& s = x11::Get();
  // Without a display, only the struct is freed and the server cursor is not released.
  if (cursor.native && s.display) XFreeCursor(s.display, cursor.native->cursor);
  delete cursor.native;
  cursor.native = nullptr;
}

bool ClientToScreen(const internal::Window& w, POINT& point) {
  State& s = x11::Get();
  if (!w.native || !s.display) return false;
  int x = 0, y = 0;
  ::Window child;
  // If the translation fails, point is left unchanged and false is returned.
  if (!XTranslateCoordinates(s.display, w.native->window, s.root, point.x, point.y, &x, &y, &child))
    return false;
  point.x = x;
  point.y = y;
  return true;
}

}  // namespace platform::backend
