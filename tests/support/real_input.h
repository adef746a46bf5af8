// Real keyboard and mouse input for tests that are written once and run on
// both builds: on Linux it goes through the XTest extension to the test's X
// server and reaches our platform layer as any user's input would; on
// Windows (Wine in CI) it goes through SendInput into the system's input
// queue. Either way the window under test receives what the system makes of
// the input, not messages a test posted itself.
//
// Input is asynchronous on both: a test waits, pumping its messages, until
// the state it expects arrives (WaitUntil, tests/support/wait.h).
#pragma once

#include <functional>

#include "platform/win32.h"

namespace real_input {

// True when real input can be sent. The first call also waits for a lock
// held until the process ends, so that tests that show windows or send input
// run one at a time even under ctest -j: the pointer, the keyboard focus and
// the foreground window are the whole display's. On Linux that is the test
// harness's display lock (tests/support/x11/x11harness.h), on Windows a
// named mutex.
bool Available();

// A key by virtual-key code: letters 'A'..'Z', digits '0'..'9', VK_ESCAPE,
// VK_RETURN, VK_SPACE, VK_TAB, the arrows, VK_SHIFT, VK_CONTROL, VK_F1..VK_F12.
void KeyDown(UINT vk);
void KeyUp(UINT vk);
void KeyTap(UINT vk);

// Pointer motion to a point in screen coordinates.
void MoveTo(int x, int y);
enum class Button { Left, Middle, Right };
void ButtonDown(Button button);
void ButtonUp(Button button);

// Makes `window` the foreground window with the keyboard focus, so that key
// input reaches it, calling `pump` (which dispatches the test's messages)
// while it waits; false if it did not happen within `timeoutMs`.
bool BringToFront(HWND window, const std::function<void()>& pump, int timeoutMs = 5000);

}  // namespace real_input
