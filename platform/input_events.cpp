// The Win32 encoding of input that backends report through
// platform/internal/events.h.
#include <array>
#include <mutex>

#include "platform/backend.h"
#include "platform/internal/events.h"
#include "platform/internal/queue.h"

namespace platform::internal {
namespace {

// Which physical keys are down, by scan code, for the repeat flag (bit 30).
// One display feeds one process-wide table, as the keyboard is one.
struct KeyTable {
  std::mutex mutex;
  std::array<bool, 256> down{};
};
KeyTable& Keys() {
  static auto* keys = new KeyTable;
  return *keys;
}

WPARAM MouseKeyFlags(const InputModifiers& m) {
  WPARAM flags = 0;
  if (m.leftButton) flags |= MK_LBUTTON;
  if (m.middleButton) flags |= MK_MBUTTON;
  if (m.rightButton) flags |= MK_RBUTTON;
  if (m.shift) flags |= MK_SHIFT;
  if (m.control) flags |= MK_CONTROL;
  return flags;
}

LPARAM PackPoint(POINT p) {
  // Two's-complement words, so that GET_X_LPARAM gives negative positions
  // back for a capturing window.
  return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT screen) {
  PostInputMessage(hwnd, message, wParam, lParam, GetTickCount(), screen);
}

}  // namespace

void InputKey(HWND hwnd, const KeyInput& key, POINT screen) {
  if (!hwnd || key.vk == 0) return;
  bool wasDown;
  {
    KeyTable& keys = Keys();
    std::lock_guard lock(keys.mutex);
    wasDown = keys.down[key.scanCode];
    keys.down[key.scanCode] = key.press;
  }
  const UINT vk = key.vk;
  // The Alt key's own press already counts as held, as on Win32.
  const bool alt = key.modifiers.alt || (key.press && vk == VK_MENU);
  const bool system = vk == VK_F10 || ((alt || vk == VK_MENU) && !key.modifiers.control);

  DWORD lParam = 1u | (static_cast<DWORD>(key.scanCode) << 16);
  if (key.extended) lParam |= 1u << 24;
  if (alt) lParam |= 1u << 29;
  if (key.press) {
    if (wasDown) lParam |= 1u << 30;
    RememberKeyCharacter(key.scanCode, key.character);
    Post(hwnd, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, static_cast<LPARAM>(lParam), screen);
  } else {
    lParam |= (1u << 30) | (1u << 31);
    Post(hwnd, system ? WM_SYSKEYUP : WM_KEYUP, vk, static_cast<LPARAM>(lParam), screen);
  }
}

void InputMouseButton(HWND hwnd, MouseButton button, bool press, const InputModifiers& modifiers,
                      POINT client, POINT screen) {
  if (!hwnd) return;
  UINT message = 0;
  WPARAM own = 0;
  switch (button) {
    case MouseButton::Left:
      message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      own = MK_LBUTTON;
      break;
    case MouseButton::Middle:
      message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      own = MK_MBUTTON;
      break;
    case MouseButton::Right:
      message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      own = MK_RBUTTON;
      break;
  }
  // The backend reports the state before the event; Win32 the state after it.
  WPARAM flags = MouseKeyFlags(modifiers);
  flags = press ? (flags | own) : (flags & ~own);
  Post(hwnd, message, flags, PackPoint(client), screen);
}

void InputMouseMove(HWND hwnd, const InputModifiers& modifiers, POINT client, POINT screen) {
  if (hwnd) Post(hwnd, WM_MOUSEMOVE, MouseKeyFlags(modifiers), PackPoint(client), screen);
}

void InputMouseWheel(HWND hwnd, bool forward, const InputModifiers& modifiers, POINT screen) {
  if (!hwnd) return;
  const int delta = forward ? WHEEL_DELTA : -WHEEL_DELTA;
  // WM_MOUSEWHEEL carries the screen position, not the client one.
  Post(hwnd, WM_MOUSEWHEEL,
       MAKEWPARAM(static_cast<WORD>(MouseKeyFlags(modifiers)), static_cast<WORD>(delta)),
       PackPoint(screen), screen);
}

void InputCloseRequest(HWND hwnd) {
  if (hwnd) Post(hwnd, WM_CLOSE, 0, 0, POINT{0, 0});
}

}  // namespace platform::internal
