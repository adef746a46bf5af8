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

// Each flag comes from its own bit of the X state mask, with Mod1 taken as Alt. X reports the
// state as it was just before the event, so a key or button event does not include its own change.
internal::InputModifiers Modifiers(unsigned int state) {
  internal::InputModifiers m;
  m.leftButton = (state & Button1Mask) != 0;
  m.middleButton = (state & Button2Mask) != 0;
  m.rightButton = (state & Button3Mask) != 0;
  m.shift = (state & ShiftMask) != 0;
  m.control = (state & ControlMask) != 0;
  m.alt = (state & Mod1Mask) != 0;
  return m;
}

// Events for windows that have no handle are dropped. Two lookups are made: the unshifted symbol
// picks the virtual key, and XLookupString gives the typed text.
void TranslateKey(State& s, XKeyEvent& e, bool press) {
  const HWND hwnd = HandleOf(e.window);
  if (!hwnd) return;
  // Group 0, level 0 is the unshifted symbol, so 'a' and 'A' give the same virtual key.
  KeySym keysym = XkbKeycodeToKeysym(s.display, static_cast<KeyCode>(e.keycode), 0, 0);
  char text[8] = {};
  KeySym looked = NoSymbol;
  // XLookupString applies Shift, NumLock and the like, filling up to 8 bytes of text and the
  // keysym those modifiers select.
  const int length = XLookupString(&e, text, sizeof text, &looked, nullptr);
  // On the keypad NumLock decides between digits and navigation.
  if (keysym >= XK_KP_Space && keysym <= XK_KP_9 && looked != NoSymbol) keysym = looked;
  internal::KeyInput key;
  key.vk = platform::x11::VirtualKeyFromKeysym(keysym);
  // X key codes start at 8; Win32 scan codes name the same keys from 0.
  key.scanCode = static_cast<BYTE>((e.keycode - 8) & 0xFF);
  key.extended = platform::x11::IsExtendedKey(key.vk, keysym);
  key.press = press;
  // Only a single-byte result becomes the character; no text or longer text gives '\0'.
  key.character = length == 1 ? text[0] : '\0';
  key.modifiers = Modifiers(e.state);
  internal::InputKey(hwnd, key, POINT{e.x_root, e.y_root});
}

// Buttons 1 to 3 become button messages carrying both the window-relative and the screen position.
// Buttons 4 and 5 become wheel messages, and any other button is ignored.
void TranslateButton(XButtonEvent& e, bool press) {
  const HWND hwnd = HandleOf(e.window);
  if (!hwnd) return;
  const POINT screen{e.x_root, e.y_root};
  switch (e.button) {
    case Button1:
    case Button2:
    case Button3: {
      const auto button = e.button == Button1   ? internal::MouseButton::Left
                          : e.button == Button2 ? internal::MouseButton::Middle
                                                : internal::MouseButton::Right;
      internal::InputMouseButton(hwnd, button, press, Modifiers(e.state), POINT{e.x, e.y}, screen);
      break;
    }
    case Button4:
    case Button5:
      // X reports a wheel notch as a press and a release of a button.
      if (press) internal::InputMouseWheel(hwnd, e.button == Button4, Modifiers(e.state), screen);
      break;
    default:
      break;
  }
}

// Only WM_PROTOCOLS messages are handled. WM_DELETE_WINDOW becomes a close request. A _NET_WM_PING
// is sent back to the root window unchanged except for its window field, which tells the window
// manager the client still answers.
void Answer(State& s, XClientMessageEvent& e) {
  if (e.message_type != s.atoms.wmProtocols) return;
  const Atom protocol = static_cast<Atom>(e.data.l[0]);
  if (protocol == s.atoms.wmDeleteWindow) {
    internal::InputCloseRequest(HandleOf(e.window));
  } else if (protocol == s.atoms.netWmPing) {
    XEvent reply{};
    reply.xclient = e;
    reply.xclient.window = s.root;
    XSendEvent(s.display, s.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
  }
}

}  // namespace

// Events for windows without a handle reach the internal calls with a null handle or are skipped,
// case by case as below.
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
      internal::InputMouseMove(HandleOf(e.window), Modifiers(e.state), POINT{e.x, e.y},
                               POINT{e.x_root, e.y_root});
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
      // With substructure events selected, the parent also receives a copy of a child's
      // ConfigureNotify. Only the copy delivered to the window itself passes here.
      if (e.window != e.event) break;
      if (const HWND hwnd = HandleOf(e.window)) {
        internal::Window* w = internal::FindWindow(hwnd);
        // Child windows are skipped; only top-level windows pass their new size on.
        if (w && !(w->style & WS_CHILD)) internal::NativeGeometryChanged(hwnd, e.width, e.height);
      }
      break;
    }
    case MapNotify:
    case UnmapNotify: {
      const ::Window xw = event.type == MapNotify ? event.xmap.window : event.xunmap.window;
      // The map state is kept on the native record; a window without one is ignored.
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
      internal::InputFocusChanged(HandleOf(e.window), event.type == FocusIn);
      break;
    }
    case PropertyNotify:
      WindowStateChanged(event.xproperty);
      break;
    case ClientMessage:
      Answer(s, event.xclient);
      break;
    case MappingNotify:
      // The keyboard map changed; refreshing it makes later XLookupString calls use the new map.
      XRefreshKeyboardMapping(&event.xmapping);
      break;
    default:
      break;
  }
}

}  // namespace x11

using x11::State;

// Without a display, this sleeps for the whole timeout. Otherwise XPending is checked first:
// events already read into Xlib's queue no longer show on the socket, so polling then would wait
// needlessly. PollEvents drains whatever arrived.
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

// The grab reports button and motion events to the window. grabWindow is recorded only when the
// server grants the grab.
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

// The position is queried against the root window, so it is in screen coordinates. XQueryPointer
// returns False when the pointer is on another screen, and then nothing is written.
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

// With a source window of None the move is unconditional, and the target is given in root
// coordinates. The flush sends it at once.
bool WarpPointer(int x, int y) {
  State* s = x11::Open();
  if (!s) return false;
  XWarpPointer(s->display, None, s->root, 0, 0, 0, 0, x, y);
  XFlush(s->display);
  return true;
}

// The window holding the X input focus is tried first, then _NET_ACTIVE_WINDOW on the root window.
// The result is 0 when neither names a window of ours.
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
  // Xlib returns format-32 property data as an array of long, hence the read as unsigned long; a
  // single item is asked for.
  if (XGetWindowProperty(s->display, s->root, s->atoms.netActiveWindow, 0, 1, False, XA_WINDOW,
                         &type, &format, &count, &after, &data) == Success &&
      data && count == 1)
    hwnd = x11::HandleOf(static_cast<::Window>(*reinterpret_cast<unsigned long*>(data)));
  if (data) XFree(data);
  return hwnd;
}

}  // namespace platform::backend
