// Window classes: registration and look-up by name or atom.
#include <list>
#include <string_view>

#include "platform/commctrl.h"
#include "platform/internal/classes.h"

namespace platform::internal {
namespace {

// Registrations take atoms from here upward, one each; atoms of unregistered classes are not
// handed out again.
constexpr ATOM kFirstAtom = 0xC000;

// Allocated once and never deleted. It is a std::list so the WindowClass pointers held by windows
// and returned by FindClass stay valid as other classes are added or removed.
std::list<WindowClass>& Classes() {
  static auto* classes = new std::list<WindowClass>;
  return *classes;
}

ATOM& NextAtom() {
  static ATOM next = kFirstAtom;
  return next;
}

// Case-insensitive only for ASCII letters, which are folded to upper case, so "Button" equals
// "BUTTON"; bytes outside 'a'..'z' must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// An IS_INTRESOURCE value is an atom and is matched by number; anything else is a string matched
// by name. Both are linear searches.
WindowClass* Lookup(LPCSTR nameOrAtom) {
  if (!nameOrAtom) return nullptr;
  if (IS_INTRESOURCE(nameOrAtom)) {
    const auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(nameOrAtom));
    for (WindowClass& c : Classes())
      if (c.atom == atom) return &c;
    return nullptr;
  }
  for (WindowClass& c : Classes())
    if (SameName(c.name, nameOrAtom)) return &c;
  return nullptr;
}

// Names are compared case-insensitively, so duplicates differing only in case are refused. Since
// 0xFFFF is never issued, at most 16383 registrations (0xC000..0xFFFE) succeed in a process.
ATOM Register(WindowClass c) {
  if (!c.proc || c.name.empty() || c.classExtra < 0 || c.windowExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (Lookup(c.name.c_str())) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  if (NextAtom() == 0xFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  c.atom = NextAtom()++;
  Classes().push_back(std::move(c));
  return Classes().back().atom;
}

// Runs once, from the first lookup or registration, so the status-bar class holds its name before
// any user class could claim it.
void RegisterBuiltinClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WindowClass status;
  status.name = STATUSCLASSNAMEA;
  status.style = CS_HREDRAW | CS_VREDRAW;
  status.proc = StatusWindowProc;
  status.cursor = LoadCursorA(0, IDC_ARROW);
  status.background = GetSysColorBrush(COLOR_BTNFACE);
  Register(std::move(status));
}

}  // namespace

const WindowClass* FindClass(LPCSTR nameOrAtom) {
  RegisterBuiltinClasses();
  return Lookup(nameOrAtom);
}

}  // namespace platform::internal

using namespace platform::internal;

HINSTANCE GetModuleHandleA(LPCSTR) {
  // One module per process; any nonzero value that is no table handle will do.
  return 0x00400000;
}

// Class names given as atoms are refused. A menu name is kept only when it is a string, and there
// is no small icon.
ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  RegisterBuiltinClasses();
  WindowClass c;
  c.name = wc->lpszClassName;
  c.style = wc->style;
  c.proc = wc->lpfnWndProc;
  c.classExtra = wc->cbClsExtra;
  c.windowExtra = wc->cbWndExtra;
  c.instance = wc->hInstance;
  c.icon = wc->hIcon;
  c.cursor = wc->hCursor;
  c.background = wc->hbrBackground;
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c.menuName = wc->lpszMenuName;
  return Register(std::move(c));
}

// cbSize must equal sizeof(WNDCLASSEXA).
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpszClassName ||
      IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  RegisterBuiltinClasses();
  WindowClass c;
  c.name = wc->lpszClassName;
  c.style = wc->style;
  c.proc = wc->lpfnWndProc;
  c.classExtra = wc->cbClsExtra;
  c.windowExtra = wc->cbWndExtra;
  c.instance = wc->hInstance;
  c.icon = wc->hIcon;
  c.iconSmall = wc->hIconSm;
  c.cursor = wc->hCursor;
  c.background = wc->hbrBackground;
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c.menuName = wc->lpszMenuName;
  return Register(std::move(c));
}

// The returned name strings point into the stored class and stay valid until it is unregistered.
// The result is the class atom, which is always nonzero. cbSize is left untouched.
BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, WNDCLASSEXA* wc) {
  const WindowClass* c = FindClass(className);
  if (!c || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->classExtra;
  wc->cbWndExtra = c->windowExtra;
  wc->hInstance = c->instance;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
  wc->lpszClassName = c->name.c_str();
  wc->hIconSm = c->iconSmall;
  return c->atom;
}

// Refused with ERROR_INVALID_PARAMETER while any window still uses the class; built-in classes can
// be removed too.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  WindowClass* c = Lookup(className);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  bool inUse = false;
  Windows().ForEach([&](HWND, const Window& w) { inUse = inUse || w.windowClass == c; });
  if (inUse) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Classes().remove_if([&](const WindowClass& x) { return &x == c; });
  return TRUE;
}
