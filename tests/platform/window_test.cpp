// Window classes, windows, the message queue, properties and capture
// bookkeeping: the shared logic, on the null backend (no display needed).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/message_log.h"

namespace {

// The value the window procedure returns for WM_CREATE. SetUp resets it to 0, and a test that sets
// it to -1 makes creation fail.
LRESULT createResult = 0;

// Logs every message it receives before answering, so tests can check the order of sent and
// dispatched messages. WM_USER returns twice wParam, which shows that a message's result travels
// back through the call.
LRESULT CALLBACK_Record(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  logged.push_back({hwnd, msg, wParam, lParam});
  if (msg == WM_CREATE) return createResult;
  if (msg == WM_USER) return static_cast<LRESULT>(wParam) * 2;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class PlatformWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing the log and the create result before each test keeps one test's messages and
    // settings out of the next.
    logged.clear();
    createResult = 0;
    WNDCLASSA wc;
    wc.lpfnWndProc = CALLBACK_Record;
    wc.hCursor = LoadCursorA(0, IDC_CROSS);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "Recorder";
    atom_ = RegisterClassA(&wc);
    ASSERT_NE(atom_, 0);
  }
  // Creates a window at (100,100) without WS_VISIBLE unless the style asks for it; the capture
  // test shows its windows explicitly.
  HWND TopLevel(const char* title, DWORD style = WS_CAPTION | WS_SYSMENU, int w = 300,
                int h = 200) {
    return CreateWindowExA(0, "Recorder", title, style, 100, 100, w, h, 0, 0, 0, nullptr);
  }
  // What a display would have delivered by now, dispatched.
  static void Drain() {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  ATOM atom_ = 0;
};

TEST_F(PlatformWindow, ClassesRegisterOnceAndAreFoundByNameOrAtom) {
  // Registered class atoms are expected to start at 0xC000, the range Win32 uses for string atoms.
  EXPECT_GE(atom_, 0xC000);
  WNDCLASSA again;
  again.lpfnWndProc = DefWindowProcA;
  again.lpszClassName = "RECORDER";  // names ignore case
  // Clearing the last error first ensures the code checked next comes from this registration.
  SetLastError(0);
  EXPECT_EQ(RegisterClassA(&again), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

  WNDCLASSEXA info;
  EXPECT_EQ(GetClassInfoExA(0, "recorder", &info), atom_);
  EXPECT_EQ(info.lpfnWndProc, CALLBACK_Record);
  EXPECT_EQ(info.hCursor, LoadCursorA(0, IDC_CROSS));
  // Looking up the class by its atom through MAKEINTATOM must find the same class as looking it up
  // by name.
  EXPECT_EQ(GetClassInfoExA(0, MAKEINTATOM(atom_), &info), atom_);
  EXPECT_EQ(GetClassInfoExA(0, "IMAGEBUTTON", &info), 0);

  WNDCLASSEXA ex;
  ex.cbSize = 48;  // not this platform's record size
  ex.lpfnWndProc = DefWindowProcA;
  ex.lpszClassName = "Sized";
  // Registration with the wrong cbSize is refused, and the same record with the correct size then
  // succeeds.
  EXPECT_EQ(RegisterClassExA(&ex), 0);
  ex.cbSize = sizeof ex;
  EXPECT_NE(RegisterClassExA(&ex), 0);

  WNDCLASSA noProc;
  noProc.lpszClassName = "NoProc";
  EXPECT_EQ(RegisterClassA(&noProc), 0);
  EXPECT_EQ(CreateWindowExA(0, "Unknown", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr), 0u);
}

TEST_F(PlatformWindow, CreationAndDestructionSendTheirMessagesInOrder) {
  const HWND parent = TopLevel("parent");
  ASSERT_NE(parent, 0u);
  EXPECT_EQ(Messages(parent)[0], WM_NCCREATE);
  EXPECT_EQ(Messages(parent)[1], WM_CREATE);
  // For a child window the HMENU argument carries the control ID, read back as 7 by GetDlgCtrlID.
  const HWND child = CreateWindowExA(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, parent,
                                     static_cast<HMENU>(7), 0, nullptr);
  ASSERT_NE(child, 0u);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetDlgCtrlID(child), 7);
  // A WS_CHILD window with no parent is refused.
  EXPECT_EQ(CreateWindowExA(0, "Recorder", "", WS_CHILD, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);

  logged.clear();
  EXPECT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> order;
  for (const Logged& l : logged)
    if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) order.emplace_back(l.hwnd, l.msg);
  // WM_DESTROY goes down from the parent to the child, and WM_NCDESTROY comes back up, so the
  // parent is the last to be torn down.
  const std::vector<std::pair<HWND, UINT>> expected = {
      {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));

  // Stale handles are refused, never used.
  logged.clear();
  EXPECT_FALSE(DestroyWindow(parent));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // Sending to a destroyed window returns 0 without calling the procedure, and the empty log
  // confirms it.
  EXPECT_EQ(SendMessageA(child, WM_USER, 1, 0), 0);
  EXPECT_FALSE(PostMessageA(parent, WM_USER, 1, 0));
  EXPECT_TRUE(logged.empty());
  // The new window's handle must differ from both destroyed ones, so a stale handle cannot reach a
  // new window.
  const HWND next = TopLevel("next");
  EXPECT_NE(next, parent);
  EXPECT_NE(next, child);
  DestroyWindow(next);
}

TEST_F(PlatformWindow, ACreateHandlerCanRefuseTheWindow) {
  createResult = -1;
  EXPECT_EQ(TopLevel("refused"), 0u);
  // A refused window is still sent WM_DESTROY.
  EXPECT_TRUE(Contains(Messages(), WM_DESTROY));
}

TEST_F(PlatformWindow, TheQueueKeepsOrderFiltersAndEndsWithQuit) {
  const HWND a = TopLevel("a");
  const HWND b = TopLevel("b");
  Drain();
  MSG msg;
  // Timing the call shows that an empty queue is answered at once, with no wait.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE));  // empty: answers at once
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

  PostMessageA(a, WM_USER, 1, 0);
  PostMessageA(b, WM_USER + 1, 2, 0);
  // A null window makes this a thread message. PostQuitMessage then queues WM_QUIT behind all
  // three messages.
  PostMessageA(0, WM_USER + 2, 3, 0);
  PostQuitMessage(5);
  ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_NOREMOVE));  // by window
  EXPECT_EQ(msg.wParam, 2u);
  ASSERT_TRUE(PeekMessageA(&msg, 0, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));  // by range
  EXPECT_EQ(msg.wParam, 3u);
  // The only message for a is WM_USER, which lies below this range, so nothing matches.
  EXPECT_FALSE(PeekMessageA(&msg, a, WM_USER + 1, WM_USER + 2, PM_NOREMOVE));
  // Window -1: thread messages only, past the window messages ahead of them.
  const HWND threadOnly = static_cast<HWND>(-1);
  ASSERT_TRUE(PeekMessageA(&msg, threadOnly, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.hwnd, 0u);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessageA(&msg, threadOnly, WM_USER, WM_USER + 1, PM_NOREMOVE));

  std::vector<WPARAM> got;
  std::vector<LRESULT> results;
  // GetMessageA returns 0 on WM_QUIT, which ends the loop with msg holding the quit message and
  // its exit code 5.
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    got.push_back(msg.wParam);
    results.push_back(DispatchMessageA(&msg));
  }
  EXPECT_EQ(got, (std::vector<WPARAM>{1, 2, 3}));
  // a's WM_USER doubles; b's message is not WM_USER; a thread message has no
  // window to go to.
  EXPECT_EQ(results, (std::vector<LRESULT>{2, 0, 0}));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_FALSE(PeekMessageA(&msg, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));  // quit taken once
  // SendMessageA calls the procedure directly and returns its result, 21 * 2.
  EXPECT_EQ(SendMessageA(a, WM_USER, 21, 0), 42);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(PlatformWindow, CaptureMovesBetweenWindowsWithNotice) {
  const HWND a = TopLevel("capture a");
  const HWND b = TopLevel("capture b");
  ShowWindow(a, SW_SHOW);
  ShowWindow(b, SW_SHOW);
  // The first capture returns 0, since no window held it. Each later SetCapture returns the
  // previous holder, and that window is sent WM_CAPTURECHANGED.
  EXPECT_EQ(SetCapture(a), 0u);
  EXPECT_EQ(GetCapture(), a);
  logged.clear();
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_EQ(Messages(a), std::vector<UINT>{WM_CAPTURECHANGED});
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(Messages(b), std::vector<UINT>{WM_CAPTURECHANGED});
  EXPECT_EQ(GetCapture(), 0u);
  SetCapture(a);
  DestroyWindow(a);  // destroying the capture window releases it
  EXPECT_EQ(GetCapture(), 0u);
  DestroyWindow(b);
}

TEST_F(PlatformWindow, PropertiesAreNamedValuesOfOneWindow) {
  const HWND parent = TopLevel("properties");
  const HWND child =
      CreateWindowExA(0, "Recorder", "", WS_CHILD, 0, 0, 10, 10, parent, 0, 0, nullptr);
  // Property values are stored as handles, so 1, 3 and 7 read back unchanged.
  EXPECT_TRUE(SetPropA(parent, "HoverModeByte", 1));
  EXPECT_EQ(GetPropA(parent, "HOVERMODEBYTE"), 1u);  // names ignore case
  EXPECT_EQ(GetPropA(child, "HOVERMODEBYTE"), 0u);   // and belong to one window
  EXPECT_TRUE(SetPropA(parent, "hovermodebyte", 3));
  EXPECT_EQ(GetPropA(parent, "HoverModeByte"), 3u);
  // An atom works as a property key just as a name does.
  EXPECT_TRUE(SetPropA(parent, MAKEINTATOM(0xC123), 7));
  EXPECT_EQ(GetPropA(parent, MAKEINTATOM(0xC123)), 7u);
  EXPECT_EQ(RemovePropA(parent, "HOVERMODEBYTE"), 3u);
  EXPECT_EQ(GetPropA(parent, "HOVERMODEBYTE"), 0u);
  // Removing a property returns its value, 3, and a second removal returns 0 because the property
  // is gone.
  EXPECT_EQ(RemovePropA(parent, "HOVERMODEBYTE"), 0u);
  EXPECT_FALSE(SetPropA(0, "X", 1));
  DestroyWindow(child);
  // A destroyed window's handle stores nothing and reads back 0.
  EXPECT_FALSE(SetPropA(child, "X", 1));
  EXPECT_EQ(GetPropA(child, "X"), 0u);
  DestroyWindow(parent);
}

}  // namespace
