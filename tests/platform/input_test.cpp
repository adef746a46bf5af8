// The Win32 encoding of input, made in shared code from what a backend
// reports: key messages and their lParam bits, mouse messages and their
// flags and packed positions, close and focus requests, minimising and
// restoring, and message boxes.
// Events come from the null backend, as a display would deliver them.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/null/synthetic.h"
#include "platform/win32.h"

namespace {

using platform::internal::InputModifiers;
using platform::internal::KeyInput;
using platform::internal::MouseButton;

std::vector<MSG> seen;

LRESULT Record(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  seen.push_back(m);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc;
    wc.lpfnWndProc = Record;
    wc.lpszClassName = "InputRecorder";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "InputRecorder", "input", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100,
                             50, 300, 200, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0u);
    Pump();
    seen.clear();
  }
  void TearDown() override { DestroyWindow(window); }

  // Every message the queue holds, translated and dispatched.
  static void Pump() {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  static std::vector<MSG> Only(std::initializer_list<UINT> messages) {
    std::vector<MSG> out;
    for (const MSG& m : seen)
      if (std::find(messages.begin(), messages.end(), m.message) != messages.end())
        out.push_back(m);
    return out;
  }
  static std::vector<UINT> Messages() {
    std::vector<UINT> out;
    for (const MSG& m : seen) out.push_back(m.message);
    return out;
  }

  HWND window = 0;
};

KeyInput Key(UINT vk, BYTE scan, bool press, InputModifiers mods = {}, char ch = '\0',
             bool extended = false) {
  KeyInput k;
  k.vk = vk;
  k.scanCode = scan;
  k.press = press;
  k.modifiers = mods;
  k.character = ch;
  k.extended = extended;
  return k;
}

InputModifiers Alt() {
  InputModifiers m;
  m.alt = true;
  return m;
}

constexpr std::initializer_list<UINT> kKeys = {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP};

TEST_F(Input, KeysBecomeKeyMessagesWithTheirLParamBits) {
  InputModifiers altControl = Alt();
  altControl.control = true;
  struct Case {
    const char* what;
    KeyInput key;
    UINT message;
    DWORD lParam;
  };
  const Case cases[] = {
      {"press", Key('A', 30, true, {}, 'a'), WM_KEYDOWN, 0x001E0001},
      {"held: repeat bit", Key('A', 30, true, {}, 'a'), WM_KEYDOWN, 0x401E0001},
      {"release: previous state and transition", Key('A', 30, false), WM_KEYUP, 0xC01E0001},
      {"extended key", Key(VK_LEFT, 105, true, {}, '\0', true), WM_KEYDOWN, 0x01690001},
      {"extended release", Key(VK_LEFT, 105, false, {}, '\0', true), WM_KEYUP, 0xC1690001},
      {"Alt itself is a system key", Key(VK_MENU, 56, true), WM_SYSKEYDOWN, 0x20380001},
      {"a key with Alt held", Key('X', 45, true, Alt()), WM_SYSKEYDOWN, 0x202D0001},
      {"its release", Key('X', 45, false, Alt()), WM_SYSKEYUP, 0xE02D0001},
      {"Alt released", Key(VK_MENU, 56, false, Alt()), WM_SYSKEYUP, 0xE0380001},
      {"Alt with Control is not", Key('X', 45, true, altControl), WM_KEYDOWN, 0x202D0001},
      {"F10 is", Key(VK_F10, 68, true), WM_SYSKEYDOWN, 0x00440001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen.clear();
    platform::null::QueueKey(window, c.key);
    Pump();
    const std::vector<MSG> keys = Only(kKeys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].message, c.message);
    EXPECT_EQ(keys[0].wParam, c.key.vk);
    EXPECT_EQ(static_cast<DWORD>(keys[0].lParam), c.lParam);
  }
  // A key without a virtual-key code is dropped.
  seen.clear();
  platform::null::QueueKey(window, Key(0, 99, true));
  Pump();
  EXPECT_TRUE(Only(kKeys).empty());
}

TEST_F(Input, APressTypesItsCharacterRightAfterIt) {
  platform::null::QueueKey(window, Key('B', 48, true, {}, 'b'));
  platform::null::QueueKey(window, Key('B', 48, false));
  Pump();
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  const std::vector<MSG> chars = Only({WM_CHAR});
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('b'));
}

TEST_F(Input, TheCharacterComesBeforeMessagesAlreadyQueued) {
  // As on Win32, the next retrieval after TranslateMessage returns the
  // character, ahead of the release and of a message posted before it.
  platform::null::QueueKey(window, Key('B', 48, true, {}, 'b'));
  platform::null::QueueKey(window, Key('B', 48, false));
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE));  // both keys now in the queue
  PostMessageA(window, WM_USER, 0, 0);
  ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
  ASSERT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_TRUE(TranslateMessage(&m));
  std::vector<UINT> order;
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) order.push_back(m.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_CHAR, WM_KEYUP, WM_USER}));
}

TEST_F(Input, MouseMessagesCarryStateAfterTheEventAndPackedPositions) {
  InputModifiers leftHeld;
  leftHeld.leftButton = true;
  InputModifiers shift;
  shift.shift = true;
  platform::null::QueueMouseButton(window, MouseButton::Left, true, shift, POINT{10, 20});
  platform::null::QueueMouseMove(window, leftHeld, POINT{-5, -7});  // outside, as under capture
  platform::null::QueueMouseButton(window, MouseButton::Left, false, leftHeld, POINT{-5, -7});
  platform::null::QueueMouseButton(window, MouseButton::Middle, true, {}, POINT{1, 2});
  platform::null::QueueMouseWheel(window, false, shift);
  Pump();
  const std::vector<MSG> mouse =
      Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MBUTTONDOWN, WM_MOUSEMOVE, WM_MOUSEWHEEL});
  ASSERT_EQ(mouse.size(), 5u);
  EXPECT_EQ(mouse[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(mouse[0].wParam, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(GET_X_LPARAM(mouse[0].lParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(mouse[0].lParam), 20);
  EXPECT_EQ(mouse[1].message, WM_MOUSEMOVE);
  EXPECT_EQ(mouse[1].wParam, MK_LBUTTON);
  EXPECT_EQ(GET_X_LPARAM(mouse[1].lParam), -5);
  EXPECT_EQ(GET_Y_LPARAM(mouse[1].lParam), -7);
  EXPECT_EQ(mouse[2].message, WM_LBUTTONUP);
  EXPECT_EQ(mouse[2].wParam, 0u);
  EXPECT_EQ(mouse[3].message, WM_MBUTTONDOWN);
  EXPECT_EQ(mouse[3].wParam, MK_MBUTTON);
  // The wheel carries the screen position of the pointer, which the middle
  // press left at client (1, 2) of a window whose client area is at (100, 50).
  EXPECT_EQ(mouse[4].message, WM_MOUSEWHEEL);
  EXPECT_EQ(static_cast<short>(mouse[4].wParam >> 16), -WHEEL_DELTA);
  EXPECT_EQ(mouse[4].wParam & 0xFFFF, MK_SHIFT);
  EXPECT_EQ(GET_X_LPARAM(mouse[4].lParam), 101);
  EXPECT_EQ(GET_Y_LPARAM(mouse[4].lParam), 52);
}

TEST_F(Input, TheCloseBoxDestroysTheWindowAndFocusActivatesOnlyOnChange) {
  // Shown visible, the window was activated then; the display's own focus
  // events, however many, say nothing new.
  platform::null::QueueFocus(window, true);
  platform::null::QueueFocus(window, true);
  Pump();
  EXPECT_EQ(GetFocus(), window);
  EXPECT_EQ(Messages(), std::vector<UINT>{});
  platform::null::QueueFocus(window, false);
  platform::null::QueueFocus(window, true);
  platform::null::QueueFocus(window, true);
  Pump();
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATE, WM_KILLFOCUS, WM_ACTIVATE, WM_SETFOCUS}));
  const auto activations = Only({WM_ACTIVATE});
  EXPECT_EQ(activations[0].wParam, WA_INACTIVE);
  EXPECT_EQ(activations[1].wParam, WA_ACTIVE);

  platform::null::QueueCloseRequest(window);
  Pump();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(Only({WM_DESTROY}).empty());
}

TEST_F(Input, MinimisingAndRestoringSendTheirSizesAndIsIconicFollows) {
  // Through ShowWindow, and by the window manager (the user).
  ShowWindow(window, SW_MINIMIZE);
  Pump();
  EXPECT_TRUE(IsIconic(window));
  EXPECT_FALSE(platform::null::IsMapped(window));
  ShowWindow(window, SW_RESTORE);
  Pump();
  EXPECT_FALSE(IsIconic(window));
  platform::null::QueueMinimized(window, true);
  platform::null::QueueMinimized(window, true);
  Pump();
  EXPECT_TRUE(IsIconic(window));
  platform::null::QueueMinimized(window, false);
  Pump();
  EXPECT_FALSE(IsIconic(window));

  RECT client{};
  GetClientRect(window, &client);
  const auto sizes = Only({WM_SIZE});
  ASSERT_EQ(sizes.size(), 4u) << "one for each change";
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(i);
    const bool minimized = i % 2 == 0;
    EXPECT_EQ(sizes[i].wParam, minimized ? SIZE_MINIMIZED : SIZE_RESTORED);
    // A minimised window has no client area; a restored one its own again.
    EXPECT_EQ(LOWORD(sizes[i].lParam), minimized ? 0 : client.right);
    EXPECT_EQ(HIWORD(sizes[i].lParam), minimized ? 0 : client.bottom);
  }
}

TEST_F(Input, MessageBoxTypesChooseButtonsAndTheAnswerWithoutOne) {
  struct Case {
    UINT type;
    int answer;  // what the user picked; -1 closes the box
    int result;
    std::vector<int> buttons;
  };
  const Case cases[] = {
      {MB_OK, -1, IDOK, {IDOK}},
      {MB_YESNO | MB_ICONQUESTION, IDYES, IDYES, {IDYES, IDNO}},
      {MB_YESNO, -1, IDNO, {IDYES, IDNO}},
      {MB_OKCANCEL | MB_ICONHAND, -1, IDCANCEL, {IDOK, IDCANCEL}},
  };
  for (const Case& c : cases) {
    platform::null::SetMessageBoxAnswer(c.answer);
    EXPECT_EQ(MessageBoxA(window, "Video \xE8", nullptr, c.type), c.result);
    const auto& box = platform::null::MessageBoxesShown().back();
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.message, "Video \xC3\xA8");  // UTF-8 at the platform's edge
    std::vector<int> buttons;
    for (const auto& b : box.buttons) buttons.push_back(b.answer);
    EXPECT_EQ(buttons, c.buttons);
    // Return picks the first button; Escape the last.
    EXPECT_TRUE(box.buttons.front().returnKey);
    EXPECT_TRUE(box.buttons.back().escapeKey);
  }
}

}  // namespace
