// Real input on Linux: XTest through the test harness's own connection to
// the X server, which our platform layer then reads like any user's input.
#include <string>

#include "tests/support/real_input.h"
#include "tests/support/wait.h"
#include "tests/support/x11/x11harness.h"

namespace real_input {
namespace {

// The keysym of the key that gives `vk` (the unshifted key for letters).
std::string Keysym(UINT vk) {
  if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk - 'A' + 'a'));
  if (vk >= '0' && vk <= '9') return std::string(1, static_cast<char>(vk));
  if (vk >= VK_F1 && vk < VK_F1 + 12) return "F" + std::to_string(vk - VK_F1 + 1);
  switch (vk) {
    case VK_ESCAPE:
      return "Escape";
    case VK_RETURN:
      return "Return";
    case VK_SPACE:
      return "space";
    case VK_TAB:
      return "Tab";
    case VK_LEFT:
      return "Left";
    case VK_UP:
      return "Up";
    case VK_RIGHT:
      return "Right";
    case VK_DOWN:
      return "Down";
    case VK_SHIFT:
      return "Shift_L";
    case VK_CONTROL:
      return "Control_L";
    default:
      return "VoidSymbol";  // no key: the test asked for one this list lacks
  }
}

int XButton(Button button) {
  switch (button) {
    case Button::Left:
      return 1;
    case Button::Middle:
      return 2;
    case Button::Right:
      return 3;
  }
  return 1;
}

bool InFront(HWND window) {
  return GetForegroundWindow() == window && GetFocus() == window;
}

}  // namespace

bool Available() {
  return x11harness::Available();
}

void KeyDown(UINT vk) {
  x11harness::KeyDown(Keysym(vk));
}
void KeyUp(UINT vk) {
  x11harness::KeyUp(Keysym(vk));
}

void MoveTo(int x, int y) {
  x11harness::MoveTo(x, y);
}
void ButtonDown(Button button) {
  x11harness::ButtonDown(XButton(button));
}
void ButtonUp(Button button) {
  x11harness::ButtonUp(XButton(button));
}

bool BringToFront(HWND window, const std::function<void()>& pump, int timeoutMs) {
  // A shown window has the focus already unless something took it; then
  // give it back as a window manager would on a click.
  if (WaitUntil([&] { return InFront(window); }, timeoutMs / 4, pump)) return true;
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  if (const x11harness::WindowId id = x11harness::FindWindowByTitle(title, timeoutMs / 4))
    x11harness::Focus(id);
  return WaitUntil([&] { return InFront(window); }, timeoutMs / 2, pump);
}

}  // namespace real_input
