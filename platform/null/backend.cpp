// The null backend: native windows are records in memory, the screen is a
// size, and events come from platform/null/synthetic.h. Nothing is drawn.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/null/synthetic.h"

namespace platform::backend {

// The record keeps what the platform asked for, so the platform::null accessors can read it back.
struct NativeWindow {
  bool mapped = false;
  std::string title;
  std::vector<RECT> shape;
  internal::Cursor* cursor = nullptr;
  internal::Cursor* icon = nullptr;
};
struct NativeCursor {};
struct NativeContext {
  int format = 0;
};
struct NativeOffscreen {};

namespace {

// All null-backend state lives in one object shared by all threads. Only the event queue is
// locked; the other fields are read and written without a lock.
struct State {
  SIZE screen{1920, 1080};
  POINT pointer{0, 0};
  HWND focus = 0;
  HWND grab = 0;
  internal::Window* currentWindow = nullptr;
  NativeContext* currentContext = nullptr;
  // -1 is the answer every message box gets until SetMessageBoxAnswer sets another.
  int messageBoxAnswer = -1;
  std::vector<MessageBoxRequest> boxes;

  std::mutex eventMutex;
  std::condition_variable eventArrived;
  std::deque<std::function<void()>> events;
};

State& TheState() {
  static auto* state = new State;
  return *state;
}

// Events are only stored here. They run later, on whichever thread calls PollEvents or WaitEvents.
void Queue(std::function<void()> event) {
  State& s = TheState();
  {
    std::lock_guard lock(s.eventMutex);
    s.events.push_back(std::move(event));
  }
  s.eventArrived.notify_all();
}

bool TopLevel(const internal::Window& w) {
  return (w.style & WS_CHILD) == 0;
}

}  // namespace

bool DisplayAvailable() {
  return true;
}

SIZE ScreenSize() {
  return TheState().screen;
}

bool CreateNativeWindow(internal::Window& window) {
  window.native = new NativeWindow;
  return true;
}

void DestroyNativeWindow(internal::Window& window) {
  State& s = TheState();
  // Focus, grab and current-context references to the window are cleared before the record is
  // deleted.
  if (s.focus == window.handle) s.focus = 0;
  if (s.grab == window.handle) s.grab = 0;
  if (s.currentWindow == &window) {
    s.currentWindow = nullptr;
    s.currentContext = nullptr;
  }
  delete window.native;
  window.native = nullptr;
}

void ShowNativeWindow(internal::Window& window, bool show, bool activate) {
  State& s = TheState();
  if (!window.native) return;
  window.native->mapped = show;
  if (!show && s.focus == window.handle) s.focus = 0;
  // Only a top-level window that is both shown and activated takes focus; child windows never do.
  if (show && activate && TopLevel(window)) s.focus = window.handle;
}

// No window manager: minimising hides the window and is reported at once.
void MinimizeNativeWindow(internal::Window& window) {
  State& s = TheState();
  if (!window.native || !TopLevel(window)) return;
  window.native->mapped = false;
  if (s.focus == window.handle) s.focus = 0;
  // The change is reported at once, as no window manager would send it.
  internal::InputMinimizedChanged(window.handle, true);
}

void RestoreNativeWindow(internal::Window& window) {
  if (!window.native || !TopLevel(window)) return;
  window.native->mapped = true;
  internal::InputMinimizedChanged(window.handle, false);
}

void SetNativeTitle(internal::Window& window) {
  if (window.native) window.native->title = window.text;
}

void ApplyNativeShape(internal::Window& window) {
  if (!window.native) return;
  window.native->shape = window.shape ? *window.shape : std::vector<RECT>{};
}

void ConfigureNativeWindow(internal::Window&) {}

void SetNativeCursor(internal::Window& window, internal::Cursor* cursor) {
  if (window.native) window.native->cursor = cursor;
}

void SetNativeIcon(internal::Window& window, internal::Cursor* icon) {
  if (window.native) window.native->icon = icon;
}

void DestroyNativeCursor(internal::Cursor& cursor) {
  delete cursor.native;
  cursor.native = nullptr;
}

// Offsets are added up to the first top-level window. For example, a child at (10, 20) in a
// top-level window at (100, 50) turns client (1, 1) into (111, 71).
bool ClientToScreen(const internal::Window& window, POINT& point) {
  // Top-level positions are screen positions; a child's is its parent's
  // client position.
  for (const internal::Window* w = &window; w; w = internal::FindWindow(w->parent)) {
    point.x += w->x;
    point.y += w->y;
    if (TopLevel(*w)) break;
  }
  return true;
}

void PollEvents() {
  State& s = TheState();
  for (;;) {
    std::function<void()> event;
    {
      std::lock_guard lock(s.eventMutex);
      // The lock is released before each event runs, so an event may queue another one, which this
      // same loop then runs.
      if (s.events.empty()) return;
      event = std::move(s.events.front());
      s.events.pop_front();
    }
    event();
  }
}

void WaitEvents(int timeoutMs) {
  State& s = TheState();
  {
    std::unique_lock lock(s.eventMutex);
    // The predicate also catches events queued before the wait began. After the timeout or the
    // first event, everything pending is run.
    s.eventArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return !s.events.empty(); });
  }
  PollEvents();
}

bool GrabPointer(internal::Window& window) {
  TheState().grab = window.handle;
  return true;
}

void UngrabPointer() {
  TheState().grab = 0;
}

bool QueryPointer(POINT& screen) {
  screen = TheState().pointer;
  return true;
}

bool WarpPointer(int x, int y) {
  TheState().pointer = POINT{x, y};
  return true;
}

HWND FocusWindow() {
  return TheState().focus;
}

void FillRectangle(internal::Window&, const RECT&, COLORREF) {}
void DrawLine(internal::Window&, int, int, int, int, COLORREF) {}
void DrawText(internal::Window&, int, int, std::string_view, COLORREF) {}
void PutPixels(internal::Window&, int, int, int, int, const std::uint32_t*) {}

// The metrics of X's built-in "fixed" font, so that layouts match.
int TextHeight() {
  // 13 pixels high and 6 pixels per character, so "hello" measures 30 by 13.
  return 13;
}
int TextWidth(std::string_view text) {
  return static_cast<int>(text.size()) * 6;
}

const std::vector<PixelFormatInfo>& PixelFormats() {
  // There is one format, 32-bit RGBA double-buffered with 24-bit depth and 8-bit stencil. Format
  // numbers start at 1, so the only valid number is 1.
  static const std::vector<PixelFormatInfo> formats = [] {
    PixelFormatInfo f;
    PIXELFORMATDESCRIPTOR& p = f.pfd;
    p.nSize = sizeof p;
    p.nVersion = 1;
    p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    p.iPixelType = PFD_TYPE_RGBA;
    p.cColorBits = 32;
    p.cRedBits = p.cGreenBits = p.cBlueBits = p.cAlphaBits = 8;
    p.cRedShift = 16;
    p.cGreenShift = 8;
    p.cAlphaShift = 24;
    p.cDepthBits = 24;
    p.cStencilBits = 8;
    p.iLayerType = PFD_MAIN_PLANE;
    return std::vector<PixelFormatInfo>{f};
  }();
  return formats;
}

bool ApplyPixelFormat(internal::Window& window, int format) {
  // A window with a native record accepts any format number from 1 to the table size.
  return window.native && format >= 1 && format <= static_cast<int>(PixelFormats().size());
}

NativeContext* CreateContext(int format) {
  if (format < 1 || format > static_cast<int>(PixelFormats().size())) return nullptr;
  return new NativeContext{format};
}

void DeleteContext(NativeContext* context) {
  State& s = TheState();
  if (s.currentContext == context) {
    s.currentContext = nullptr;
    s.currentWindow = nullptr;
  }
  delete context;
}

bool MakeCurrent(internal::Window* window, NativeContext* context) {
  State& s = TheState();
  // Missing arguments make nothing current and still report success.
  if (!window || !context || !window->native) {
    s.currentWindow = nullptr;
    s.currentContext = nullptr;
    return true;
  }
  s.currentWindow = window;
  s.currentContext = context;
  return true;
}

bool SwapWindowBuffers(internal::Window& window) {
  return window.native != nullptr;
}

bool ShowMessageBox(const MessageBoxRequest& box, int& answer) {
  State& s = TheState();
  // Every request is kept in order for MessageBoxesShown, and the answer comes from
  // SetMessageBoxAnswer.
  s.boxes.push_back(box);
  answer = s.messageBoxAnswer;
  return true;
}

NativeOffscreen* CreateOffscreen(int, int, std::string& why) {
  // This always fails and gives its reason in `why`.
  why = "the null backend draws nothing: offscreen GL needs the X11 backend";
  return nullptr;
}
void DestroyOffscreen(NativeOffscreen* offscreen) {
  delete offscreen;
}
bool MakeOffscreenCurrent(NativeOffscreen&) {
  return false;
}
bool OffscreenIsCurrent(const NativeOffscreen&) {
  return false;
}
unsigned OffscreenReadBuffer(const NativeOffscreen&) {
  return 0;
}
const char* OffscreenKind(const NativeOffscreen&) {
  return "none";
}

}  // namespace platform::backend

namespace platform::null {

using backend::TheState;

namespace {

backend::NativeWindow* NativeOf(HWND hwnd) {
  internal::Window* w = internal::FindWindow(hwnd);
  return w ? w->native : nullptr;
}

POINT ScreenOf(HWND hwnd, POINT client) {
  // An unknown window leaves the point unchanged.
  if (internal::Window* w = internal::FindWindow(hwnd)) backend::ClientToScreen(*w, client);
  return client;
}

}  // namespace

void QueueKey(HWND hwnd, const internal::KeyInput& key) {
  // The pointer position is read when the event runs, not when it is queued.
  backend::Queue([=] { internal::InputKey(hwnd, key, TheState().pointer); });
}

void QueueMouseButton(HWND hwnd, internal::MouseButton button, bool press,
                      const internal::InputModifiers& modifiers, POINT client) {
  backend::Queue([=] {
    // The screen position is also worked out when the event runs, so window moves made between
    // queuing and polling are counted; the pointer then follows the event.
    const POINT screen = ScreenOf(hwnd, client);
    TheState().pointer = screen;
    internal::InputMouseButton(hwnd, button, press, modifiers, client, screen);
  });
}

void QueueMouseMove(HWND hwnd, const internal::InputModifiers& modifiers, POINT client) {
  backend::Queue([=] {
    const POINT screen = ScreenOf(hwnd, client);
    TheState().pointer = screen;
    internal::InputMouseMove(hwnd, modifiers, client, screen);
  });
}

void QueueMouseWheel(HWND hwnd, bool forward, const internal::InputModifiers& modifiers) {
  backend::Queue(
      [=] { internal::InputMouseWheel(hwnd, forward, modifiers, TheState().pointer); });
}

void QueueCloseRequest(HWND hwnd) {
  backend::Queue([=] { internal::InputCloseRequest(hwnd); });
}

void QueueFocus(HWND hwnd, bool focused) {
  backend::Queue([=] {
    auto& s = TheState();
    // A lost-focus event clears focus only if it still belongs to that window.
    if (focused)
      s.focus = hwnd;
    else if (s.focus == hwnd)
      s.focus = 0;
    internal::InputFocusChanged(hwnd, focused);
  });
}

void QueueMinimized(HWND hwnd, bool minimized) {
  backend::Queue([=] {
    // A minimised window is also unmapped, and restoring maps it again.
    if (backend::NativeWindow* n = NativeOf(hwnd)) n->mapped = !minimized;
    internal::InputMinimizedChanged(hwnd, minimized);
  });
}

void QueueExpose(HWND hwnd, const RECT& rect) {
  backend::Queue([=] { internal::InvalidateFromDisplay(hwnd, rect); });
}

void QueueResize(HWND hwnd, int width, int height) {
  // The size is applied only when the event is polled, and NativeGeometryChanged then posts
  // WM_SIZE if the size changed.
  backend::Queue([=] { internal::NativeGeometryChanged(hwnd, width, height); });
}

void SetScreenSize(SIZE size) {
  TheState().screen = size;
}

void SetMessageBoxAnswer(int answer) {
  TheState().messageBoxAnswer = answer;
}

const std::vector<backend::MessageBoxRequest>& MessageBoxesShown() {
  return TheState().boxes;
}

bool HasNativeWindow(HWND hwnd) {
  return NativeOf(hwnd) != nullptr;
}

bool IsMapped(HWND hwnd) {
  const backend::NativeWindow* n = NativeOf(hwnd);
  return n && n->mapped;
}

std::string NativeTitle(HWND hwnd) {
  const backend::NativeWindow* n = NativeOf(hwnd);
  return n ? n->title : std::string();
}

std::vector<RECT> NativeShape(HWND hwnd) {
  const backend::NativeWindow* n = NativeOf(hwnd);
  return n ? n->shape : std::vector<RECT>{};
}

HWND PointerGrabWindow() {
  return TheState().grab;
}

}  // namespace platform::null
