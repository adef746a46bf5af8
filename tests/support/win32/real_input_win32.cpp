// Real input on Windows: SendInput puts it into the system's input queue,
// from where the system routes it (window under the pointer, capture,
// keyboard focus) as it would a user's.
#include "tests/support/real_input.h"
#include "tests/support/wait.h"

namespace real_input {
namespace {

void Send(INPUT input) {
  SendInput(1, &input, sizeof input);
}

bool Extended(UINT vk) {
  switch (vk) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
      return true;
    default:
      return false;
  }
}

void Key(UINT vk, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = static_cast<WORD>(vk);
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (Extended(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
  Send(input);
}

void Mouse(DWORD flags, LONG dx = 0, LONG dy = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = dx;
  input.mi.dy = dy;
  input.mi.dwFlags = flags;
  Send(input);
}

// Absolute positions are given in 0..65535 across the primary screen. The
// smallest value that lands on the pixel is exact under both roundings in
// use (truncation by 65536ths, rounding by 65535ths).
LONG Normalized(int pixel, int size) {
  return static_cast<LONG>((static_cast<long long>(pixel) * 65536 + size - 1) / size);
}

bool InFront(HWND window) {
  return GetForegroundWindow() == window && GetFocus() == window;
}

}  // namespace

bool Available() {
  // Held until the process ends; an abandoned mutex passes to the next.
  static const bool locked = [] {
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, "Local\\cristallo-real-input");
    if (!mutex) return false;
    const DWORD wait = WaitForSingleObject(mutex, INFINITE);
    return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  }();
  return locked;
}

void KeyDown(UINT vk) {
  Key(vk, true);
}
void KeyUp(UINT vk) {
  Key(vk, false);
}

void MoveTo(int x, int y) {
  Mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, Normalized(x, GetSystemMetrics(SM_CXSCREEN)),
        Normalized(y, GetSystemMetrics(SM_CYSCREEN)));
}

void ButtonDown(Button button) {
  Mouse(button == Button::Left     ? MOUSEEVENTF_LEFTDOWN
        : button == Button::Middle ? MOUSEEVENTF_MIDDLEDOWN
                                   : MOUSEEVENTF_RIGHTDOWN);
}
void ButtonUp(Button button) {
  Mouse(button == Button::Left     ? MOUSEEVENTF_LEFTUP
        : button == Button::Middle ? MOUSEEVENTF_MIDDLEUP
                                   : MOUSEEVENTF_RIGHTUP);
}

bool BringToFront(HWND window, const std::function<void()>& pump, int timeoutMs) {
  // Asked again while waiting: the answer may come back through the window
  // system (an X server under Wine) after other focus changes.
  return WaitUntil([&] { return InFront(window); }, timeoutMs, [&] {
    if (!InFront(window)) {
      SetForegroundWindow(window);
      SetFocus(window);
    }
    if (pump) pump();
  });
}

}  // namespace real_input
