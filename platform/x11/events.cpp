// X events into window messages, and the pointer and focus queries.
#include <X11/XKBlib.h>
#include <poll.h>
#include <unistd.h>

#include "platform/internal/events.h"
#include "platform/x11/internal.h"
#include "platform/x11/keymap.h"
#include "platform/x11/window_state.h"

namespace platform::backend {
namespace x11 {
namespace {

WPARAM MouseKeyFlags(unsigned int state) {
  WPARAM flags = 0;
  if (state & Button1Mask) flags |= MK_LBUTTON;
  if (state & Button2Mask) flags |= MK_MBUTTON;
  if (state & Button3Mask) flags |= MK_RBUTTON;
  if (state & ShiftMask) flags |= MK_SHIFT;
  if (state & ControlMask) flags |= MK_CONTROL;
  return flags;
}

LPARAM PackPoint(int x, int y) {
  // Two's-complement words, so that GET_X_LPARAM gives negative positions
  // back for a capturing window.
  return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int rootX, int rootY) {
  internal::PostInputMessage(hwnd, message, wParam, lParam, GetTickCount(), POINT{rootX, rootY});
}

void TranslateKey(State& s, XKeyEvent& e, bool press) {
  const HWND hwnd = HandleOf(e.window);
  if (!hwnd) return;
  KeySym keysym = XkbKeycodeToKeysym(s.display, static_cast<KeyCode>(e.keycode), 0, 0);
  char text[8] = {};
  KeySym looked = NoSymbol;
  const int length = XLookupString(&e, text, sizeof text, &looked, nullptr);
  // On the keypad NumLock decides between digits and navigation.
  if (keysym >= XK_KP_Space && keysym <= XK_KP_9 && looked != NoSymbol) keysym = looked;
  const UINT vk = platform::x11::VirtualKeyFromKeysym(keysym);
  if (vk == 0) return;

  const unsigned code = e.keycode & 0xFF;
  const BYTE scan = static_cast<BYTE>((e.keycode - 8) & 0xFF);
  const bool wasDown = s.keyDown[code];
  s.keyDown[code] = press;
  const bool alt = (e.state & Mod1Mask) != 0 || (press && vk == VK_MENU);
  const bool system = vk == VK_F10 || ((alt || vk == VK_MENU) && !(e.state & ControlMask));

  DWORD lParam = 1u | (static_cast<DWORD>(scan) << 16);
  if (platform::x11::IsExtendedKey(vk, keysym)) lParam |= 1u << 24;
  if (alt) lParam |= 1u << 29;
  if (press) {
    if (wasDown) lParam |= 1u << 30;
    internal::RememberKeyCharacter(scan, length == 1 ? text[0] : '\0');
    Post(hwnd, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, static_cast<LPARAM>(lParam), e.x_root,
         e.y_root);
  } else {
    lParam |= (1u << 30) | (1u << 31);
    Post(hwnd, system ? WM_SYSKEYUP : WM_KEYUP, vk, static_cast<LPARAM>(lParam), e.x_root,
         e.y_root);
  }
}

void TranslateButton(XButtonEvent& e, bool press) {
  const HWND hwnd = HandleOf(e.window);
  if (!hwnd) return;
  WPARAM flags = MouseKeyFlags(e.state);
  UINT message = 0;
  WPARAM own = 0;
  switch (e.button) {
    case Button1:
      message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      own = MK_LBUTTON;
      break;
    case Button2:
      message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      own = MK_MBUTTON;
      break;
    case Button3:
      message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      own = MK_RBUTTON;
      break;
    case Button4:
    case Button5:
      if (press) {
        const int delta = e.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
        Post(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(flags), static_cast<WORD>(delta)),
             PackPoint(e.x_root, e.y_root), e.x_root, e.y_root);
      }
      return;
    default:
      return;
  }
  // X reports the state before the event; Win32 the state after it.
  flags = press ? (flags | own) : (flags & ~own);
  Post(hwnd, message, flags, PackPoint(e.x, e.y), e.x_root, e.y_root);
}

void Answer(State& s, XClientMessageEvent& e) {
  if (e.message_type != s.atoms.wmProtocols) return;
  const Atom protocol = static_cast<Atom>(e.data.l[0]);
  if (protocol == s.atoms.wmDeleteWindow) {
    if (const HWND hwnd = HandleOf(e.window)) Post(hwnd, WM_CLOSE, 0, 0, 0, 0);
  } else if (protocol == s.atoms.netWmPing) {
    XEvent reply{};
    reply.xclient = e;
    reply.xclient.window = s.root;
    XSendEvent(s.display, s.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
  }
}

}  // namespace

void Translate(XEvent& event) {
  State& s = Get();
  switch (event.type) {
    case KeyPress:
    case KeyRelease:
      TranslateKey(s, event.xkey, event.type == KeyPress);
      break;
    case ButtonPress:
    case ButtonRelease:
      TranslateButton(event.xbutton, event.type == ButtonPress);
      break;
    case MotionNotify: {
      XMotionEvent& e = event.xmotion;
      if (const HWND hwnd = HandleOf(e.window))
        Post(hwnd, WM_MOUSEMOVE, MouseKeyFlags(e.state), PackPoint(e.x, e.y), e.x_root, e.y_root);
      break;
    }
    case Expose: {
      XExposeEvent& e = event.xexpose;
      if (const HWND hwnd = HandleOf(e.window))
        internal::InvalidateFromDisplay(hwnd, RECT{e.x, e.y, e.x + e.width, e.y + e.height});
      break;
    }
    case ConfigureNotify: {
      XConfigureEvent& e = event.xconfigure;
      if (e.window != e.event) break;
      if (const HWND hwnd = HandleOf(e.window)) {
        internal::Window* w = internal::FindWindow(hwnd);
        if (w && !(w->style & WS_CHILD)) internal::NativeGeometryChanged(hwnd, e.width, e.height);
      }
      break;
    }
    case MapNotify:
    case UnmapNotify: {
      const ::Window xw = event.type == MapNotify ? event.xmap.window : event.xunmap.window;
      if (internal::Window* w = internal::FindWindow(HandleOf(xw)); w && w->native)
        w->native->mapped = event.type == MapNotify;
      break;
    }
    case FocusIn:
    case FocusOut: {
      XFocusChangeEvent& e = event.xfocus;
      // Grabs (our capture among them) move focus only for their duration.
      if (e.mode == NotifyGrab || e.mode == NotifyUngrab || e.detail == NotifyPointer ||
          e.detail == NotifyInferior)
        break;
      if (const HWND hwnd = HandleOf(e.window)) {
        internal::NativeFocusChanged(hwnd, event.type == FocusIn);
      }
      break;
    }
    case PropertyNotify:
      WindowStateChanged(event.xproperty);
      break;
    case ClientMessage:
      Answer(s, event.xclient);
      break;
    case MappingNotify:
      XRefreshKeyboardMapping(&event.xmapping);
      break;
    default:
      break;
  }
}

}  // namespace x11

using x11::State;

void WaitEvents(int timeoutMs) {
  State* s = x11::Open();
  if (!s) {
    usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    return;
  }
  if (XPending(s->display) == 0) {
    pollfd fd{ConnectionNumber(s->display), POLLIN, 0};
    poll(&fd, 1, timeoutMs);
  }
  PollEvents();
}

bool GrabPointer(internal::Window& w) {
  State& s = x11::Get();
  if (!w.native || !s.display) return false;
  const int result = XGrabPointer(s.display, w.native->window, False,
                                  ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                  GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  XFlush(s.display);
  if (result != GrabSuccess) return false;
  s.grabWindow = w.native->window;
  return true;
}

void UngrabPointer() {
  State& s = x11::Get();
  if (!s.display) return;
  XUngrabPointer(s.display, CurrentTime);
  XFlush(s.display);
  s.grabWindow = 0;
}

bool QueryPointer(POINT& screen) {
  State* s = x11::Open();
  if (!s) return false;
  ::Window root, child;
  int rootX, rootY, x, y;
  unsigned int mask;
  if (!XQueryPointer(s->display, s->root, &root, &child, &rootX, &rootY, &x, &y, &mask))
    return false;
  screen.x = rootX;
  screen.y = rootY;
  return true;
}

bool WarpPointer(int x, int y) {
  State* s = x11::Open();
  if (!s) return false;
  XWarpPointer(s->display, None, s->root, 0, 0, 0, 0, x, y);
  XFlush(s->display);
  return true;
}

HWND FocusWindow() {
  State* s = x11::Open();
  if (!s) return 0;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(s->display, &focus, &revert);
  if (HWND hwnd = x11::HandleOf(focus)) return hwnd;
  // Some window managers keep the focus on their frame; their record of the
  // active window names ours.
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  HWND hwnd = 0;
  if (XGetWindowProperty(s->display, s->root, s->atoms.netActiveWindow, 0, 1, False, XA_WINDOW,
                         &type, &format, &count, &after, &data) == Success &&
      data && count == 1)
    hwnd = x11::HandleOf(static_cast<::Window>(*reinterpret_cast<unsigned long*>(data)));
  if (data) XFree(data);
  return hwnd;
}

}  // namespace platform::backend
