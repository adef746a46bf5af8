// The message queue and dispatch: posting, sending, retrieval, translation
// and the default window procedure.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/backend.h"
#include "platform/internal/events.h"
#include "platform/internal/queue.h"

namespace platform::internal {

MessageQueue& QueueOf(std::thread::id thread) {
  // The mutex and the map are allocated once and never deleted, so queues stay reachable even
  // while statics are destroyed at exit. This mutex guards only the map; each queue has its own.
  static auto* mutex = new std::mutex;
  static auto* queues = new std::unordered_map<std::thread::id, std::unique_ptr<MessageQueue>>;
  std::lock_guard lock(*mutex);
  auto& slot = (*queues)[thread];
  // The queue is held by a unique_ptr, so its address survives rehashing of the map and the
  // returned reference stays valid.
  if (!slot) slot = std::make_unique<MessageQueue>();
  return *slot;
}

MessageQueue& CurrentQueue() {
  // The global map lock is taken only on each thread's first call.
  thread_local MessageQueue* queue = &QueueOf(std::this_thread::get_id());
  return *queue;
}

namespace {

void Enqueue(MessageQueue& queue, const MSG& msg, bool front = false) {
  std::lock_guard lock(queue.mutex);
  if (front)
    queue.messages.push_front(msg);
  else
    queue.messages.push_back(msg);
}

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
  // A range of 0, 0 means no filter.
  if (filterMin == 0 && filterMax == 0) return true;
  return message >= filterMin && message <= filterMax;
}

// hwnd filter: 0 any message of the thread, (HWND)-1 thread messages only,
// otherwise the window and its descendants.
bool MatchesWindow(HWND target, HWND filter) {
  if (filter == 0) return true;
  // Thread messages have hwnd 0, so the -1 filter matches exactly those.
  if (filter == static_cast<HWND>(-1)) return target == 0;
  return target != 0 && IsSelfOrAncestor(filter, target);
}

bool TakeQueued(MessageQueue& queue, MSG* msg, HWND filter, UINT filterMin, UINT filterMax,
                bool remove) {
  std::lock_guard lock(queue.mutex);
  // The oldest matching message wins. Without remove it stays queued, which gives PM_NOREMOVE its
  // behaviour.
  for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it) {
    if (!MatchesWindow(it->hwnd, filter) || !InRange(it->message, filterMin, filterMax)) continue;
    *msg = *it;
    if (remove) queue.messages.erase(it);
    return true;
  }
  return false;
}

bool TakeQuit(MessageQueue& queue, MSG* msg, HWND filter, UINT filterMin, UINT filterMax,
              bool remove) {
  std::lock_guard lock(queue.mutex);
  // The quit flag is reported only when the hwnd filter is 0 or -1 and the range includes WM_QUIT.
  // Because it is a flag and not a queued message, a second PostQuitMessage only replaces the
  // code.
  if (!queue.quit || (filter != 0 && filter != static_cast<HWND>(-1)) ||
      !InRange(WM_QUIT, filterMin, filterMax))
    return false;
  *msg = MSG{};
  msg->message = WM_QUIT;
  msg->wParam = static_cast<WPARAM>(queue.quitCode);
  msg->time = GetTickCount();
  msg->pt = queue.lastPointer;
  // Peeking without removal leaves the flag set, so a later GetMessage still returns 0.
  if (remove) queue.quit = false;
  return true;
}

// WM_PAINT is never queued; it is made up when asked for. The first visible window of the calling
// thread that has hasUpdate and matches the filter is chosen. hasUpdate is not cleared here, so
// the same window keeps being returned until something else clears it.
bool TakePaint(MSG* msg, HWND filter, UINT filterMin, UINT filterMax) {
  if (!InRange(WM_PAINT, filterMin, filterMax) || filter == static_cast<HWND>(-1)) return false;
  const auto self = std::this_thread::get_id();
  HWND found = 0;
  Windows().ForEach([&](HWND h, const Window& w) {
    if (found || !w.hasUpdate || w.thread != self || !MatchesWindow(h, filter)) return;
    if (IsWindowVisible(h)) found = h;
  });
  if (!found) return false;
  *msg = MSG{};
  msg->hwnd = found;
  msg->message = WM_PAINT;
  msg->time = GetTickCount();
  msg->pt = CurrentQueue().lastPointer;
  return true;
}

bool Peek(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
  MessageQueue& queue = CurrentQueue();
  // The order sets the priority: posted and input messages first, then quit, then paint.
  if (TakeQueued(queue, msg, filter, filterMin, filterMax, remove)) return true;
  if (TakeQuit(queue, msg, filter, filterMin, filterMax, remove)) return true;
  return TakePaint(msg, filter, filterMin, filterMax);
}

bool ValidFilter(HWND filter) {
  return filter == 0 || filter == static_cast<HWND>(-1) || FindWindow(filter) != nullptr;
}

}  // namespace

void PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, POINT pt) {
  Window* w = FindWindow(hwnd);
  if (!w) return;
  // Input is routed to the queue of the window's own thread, not the caller's. Events for unknown
  // windows are dropped.
  MessageQueue& queue = QueueOf(w->thread);
  MSG msg{hwnd, message, wParam, lParam, time, pt};
  {
    std::lock_guard lock(queue.mutex);
    queue.lastPointer = pt;
  }
  Enqueue(queue, msg);
}

void InvalidateFromDisplay(HWND hwnd, const RECT& rect) {
  if (Window* w = FindWindow(hwnd)) Invalidate(*w, &rect, true);
}

void RememberKeyCharacter(BYTE scanCode, char character) {
  MessageQueue& queue = CurrentQueue();
  std::lock_guard lock(queue.mutex);
  // The table has 256 entries, one for every possible scan code byte, so the index cannot go out
  // of range.
  queue.keyChars[scanCode] = character;
}

void NativeGeometryChanged(HWND hwnd, int width, int height) {
  Window* w = FindWindow(hwnd);
  // WM_SIZE is posted only for a real change. The size is stored first, so a handler sees the new
  // values; MAKELPARAM keeps the low 16 bits of each.
  if (!w || (w->width == width && w->height == height)) return;
  w->width = width;
  w->height = height;
  PostMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
}

}  // namespace platform::internal

using namespace platform;
using namespace platform::internal;

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (!msg || !ValidFilter(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Backend events are turned into queued messages before the queue is looked at.
  backend::PollEvents();
  return Peek(msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg || !ValidFilter(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    // An invalid argument gives -1; WM_QUIT gives 0.
    return -1;
  }
  for (;;) {
    backend::PollEvents();
    if (Peek(msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? 0 : 1;
    // If the filter window is destroyed while waiting, -1 is returned instead of waiting forever.
    if (hwnd != 0 && hwnd != static_cast<HWND>(-1) && !FindWindow(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return -1;
    }
    // Bounded waits so that messages posted from other threads are seen too.
    backend::WaitEvents(50);
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  MessageQueue& queue = CurrentQueue();
  char ch;
  {
    std::lock_guard lock(queue.mutex);
    // The scan code is in bits 16–23 of lParam. For example, lParam 0x001E0001 reads entry 0x1E.
    ch = queue.keyChars[(static_cast<DWORD>(msg->lParam) >> 16) & 0xFF];
  }
  // Keys that have no remembered character produce no character message.
  if (ch == 0) return FALSE;
  MSG charMsg = *msg;
  charMsg.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // The character goes through unsigned char, so bytes above 127 do not sign-extend into wParam.
  charMsg.wParam = static_cast<unsigned char>(ch);
  // The character comes before any later input, as it would on Win32.
  Enqueue(queue, charMsg, true);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  // Thread messages (hwnd 0) have no procedure and give 0.
  if (!msg || !msg->hwnd) return 0;
  Window* w = FindWindow(msg->hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindow(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The procedure is called at once on the calling thread, even when the window belongs to another
  // thread.
  return w->proc(hwnd, msg, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::thread::id thread = std::this_thread::get_id();
  // With hwnd 0 the message goes to the caller's own queue as a thread message.
  if (hwnd != 0) {
    Window* w = FindWindow(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    thread = w->thread;
  }
  MessageQueue& queue = QueueOf(thread);
  MSG m{hwnd, msg, wParam, lParam, GetTickCount(), {}};
  {
    std::lock_guard lock(queue.mutex);
    // A posted message carries the last input position, not a fresh pointer query.
    m.pt = queue.lastPointer;
  }
  Enqueue(queue, m);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  MessageQueue& queue = CurrentQueue();
  std::lock_guard lock(queue.mutex);
  // Only a flag is set; Peek reports it after every queued message the filter accepts.
  queue.quit = true;
  queue.quitCode = exitCode;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindow(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (cs && cs->lpszName) {
        w->text = cs->lpszName;
        backend::SetNativeTitle(*w);
      }
      return TRUE;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      // A GL window owns its pixels; filling them would only flicker.
      COLORREF color;
      if (w->pixelFormat != 0 || !w->windowClass || !BrushColor(w->windowClass->background, &color))
        return 0;
      RECT all{0, 0, w->width, w->height};
      backend::FillRectangle(*w, all, color);
      return 1;
    }
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      backend::SetNativeTitle(*w);
      return TRUE;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || wParam == 0) return 0;
      // One byte is kept for the terminator. For example, with text "Window" and wParam = 5,
      // "Wind" is copied and 4 is returned.
      const std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_RBUTTONUP: {
      // WM_CONTEXTMENU carries screen coordinates and the clicked window in wParam, so the client
      // position is converted first.
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &pt);
      SendMessageA(hwnd, WM_CONTEXTMENU, hwnd,
                   MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      // A child passes the message to its parent, so it bubbles up until it reaches a window that
      // is not a child.
      if ((w->style & WS_CHILD) && w->parent) return SendMessageA(w->parent, msg, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 of lParam is set when Alt is held, so Alt+F4 closes the top-level window through
      // SC_CLOSE.
      if (wParam == VK_F4 && (lParam & (LPARAM{1} << 29)))
        SendMessageA(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command value are masked off before matching.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessageA(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          break;
        default:
          break;
      }
      return 0;
    default:
      return 0;
  }
}
