// The status window: text in parts along the bottom of its parent.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/commctrl.h"
#include "platform/internal/classes.h"

namespace platform::internal {
namespace {

// The upper limit SB_SETPARTS accepts.
constexpr int kMaxParts = 256;
constexpr int kTextIndent = 4;

// `edges` and `texts` are kept the same length; SB_SETPARTS resizes `texts` to match. The bar
// starts as one empty part that reaches the right end.
struct StatusState : ControlState {
  std::vector<int> edges{-1};  // right edges; -1 reaches the right end
  std::vector<std::string> texts{std::string()};
};

// Null when the window is unknown or its control state is not a status bar's.
StatusState* StateOf(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  return w ? dynamic_cast<StatusState*>(w->control.get()) : nullptr;
}

// Spans the parent's full width at its bottom. A window with no known parent is left where it is.
void KeepAtBottom(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  Window* parent = w ? FindWindow(w->parent) : nullptr;
  if (!parent) return;
  const int height = StatusWindowHeight();
  PlaceWindow(hwnd, 0, parent->height - height, parent->width, height);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  Window* w = FindWindow(hwnd);
  StatusState* state = StateOf(hwnd);
  if (w && state) {
    const COLORREF face = SystemColor(COLOR_BTNFACE);
    const COLORREF shadow = SystemColor(COLOR_BTNSHADOW);
    const COLORREF text = SystemColor(COLOR_BTNTEXT);
    backend::FillRectangle(*w, RECT{0, 0, w->width, w->height}, face);
    backend::DrawLine(*w, 0, 0, w->width, 0, shadow);
    // The text is centred vertically, but never starts above the top.
    const int textTop = std::max(0, (w->height - backend::TextHeight()) / 2);
    int left = 0;
    for (std::size_t i = 0; i < state->edges.size(); ++i) {
      // For example, width 300 with edges {100, -1} draws part 0 over 0 to 100 and part 1 over 100
      // to 300. An edge past the width is clamped.
      const int right = state->edges[i] < 0 ? w->width : std::min(state->edges[i], w->width);
      // A part whose edge does not lie beyond the previous one gets no text or edge line.
      if (right > left) {
        backend::DrawText(*w, left + kTextIndent, textTop, state->texts[i], text);
        // Part edge: a sunken line at the part's right end.
        if (right < w->width) backend::DrawLine(*w, right - 1, 2, right - 1, w->height - 2, shadow);
      }
      // `left` never moves back, so an out-of-order edge cannot make later parts overlap.
      left = std::max(left, right);
    }
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT StatusWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindow(hwnd);
  if (!w) return 0;
  switch (msg) {
    // The state is created before DefWindowProcA runs, so the creation name becomes part 0's text.
    case WM_NCCREATE:
      w->control = std::make_unique<StatusState>();
      if (const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam); cs && cs->lpszName)
        StateOf(hwnd)->texts[0] = cs->lpszName;
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Placed both at creation and on every WM_SIZE. CreateStatusWindowA creates the bar with zero
    // size.
    case WM_CREATE:
      KeepAtBottom(hwnd);
      return 0;
    case WM_SIZE:
      KeepAtBottom(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_SETTEXT:
      if (StatusState* s = StateOf(hwnd))
        s->texts[0] = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      InvalidateRect(hwnd, nullptr, TRUE);
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case SB_SETPARTS: {
      StatusState* s = StateOf(hwnd);
      const auto* edges = reinterpret_cast<const int*>(lParam);
      // Zero parts, more than kMaxParts or a null array fails with FALSE and leaves the parts
      // unchanged.
      if (!s || wParam == 0 || wParam > kMaxParts || !edges) return FALSE;
      s->edges.assign(edges, edges + wParam);
      // Texts of parts that remain are kept; new parts start empty.
      s->texts.resize(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      StatusState* s = StateOf(hwnd);
      if (!s) return 0;
      // Copies at most `wParam` edges but always returns the full part count. A null array asks
      // for the count only.
      if (auto* out = reinterpret_cast<int*>(lParam))
        for (std::size_t i = 0; i < std::min<std::size_t>(wParam, s->edges.size()); ++i)
          out[i] = s->edges[i];
      return static_cast<LRESULT>(s->edges.size());
    }
    case SB_SETTEXTA: {
      StatusState* s = StateOf(hwnd);
      // Only the low byte of wParam selects the part.
      const std::size_t part = wParam & 0xFF;
      if (!s || part >= s->texts.size()) return FALSE;
      s->texts[part] = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      // Part 0 is mirrored into the window text, so the window's title matches what SB_SETTEXTA
      // set.
      if (part == 0) w->text = s->texts[0];
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETTEXTA: {
      StatusState* s = StateOf(hwnd);
      const std::size_t part = wParam & 0xFF;
      if (!s || part >= s->texts.size()) return 0;
      if (auto* out = reinterpret_cast<char*>(lParam))
        std::memcpy(out, s->texts[part].c_str(), s->texts[part].size() + 1);
      // The returned length does not count the terminating zero.
      return static_cast<LRESULT>(s->texts[part].size());
    }
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::internal

int StatusWindowHeight() {
  // Text height plus 10 pixels, which Paint centres the text within.
  return platform::backend::TextHeight() + 10;
}

HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id) {
  // WS_CHILD is always added.
  return CreateWindowExA(0, STATUSCLASSNAMEA, text, static_cast<DWORD>(style) | WS_CHILD, 0, 0, 0,
                         0, parent, static_cast<HMENU>(id), GetModuleHandleA(nullptr), nullptr);
}
