// Windows, window classes, the message queue, input, cursors and icons, and
// message boxes: the user-interface part of the Win32-shaped layer.
//
// Threading: every window belongs to the thread that created it and each
// thread has its own message queue; window procedures run on that thread,
// inside DispatchMessageA, SendMessageA and the calls that send messages
// (CreateWindowExA, DestroyWindow, ShowWindow, UpdateWindow, SetCapture, ...).
#pragma once

#include "platform/types.h"

// ---- Messages ----------------------------------------------------------
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_USER = 0x0400;

// WM_SYSCOMMAND codes.
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_SCREENSAVE = 0xF140;
inline constexpr WPARAM SC_MONITORPOWER = 0xF170;

// WM_ACTIVATE states.
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;

// Mouse-message key flags (wParam).
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
inline constexpr int WHEEL_DELTA = 120;

// Virtual-key codes.
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_PAUSE = 0x13;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_SNAPSHOT = 0x2C;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
// '0'..'9' and 'A'..'Z' are their own ASCII codes.
inline constexpr UINT VK_LWIN = 0x5B;
inline constexpr UINT VK_RWIN = 0x5C;
inline constexpr UINT VK_APPS = 0x5D;
inline constexpr UINT VK_NUMPAD0 = 0x60;
inline constexpr UINT VK_MULTIPLY = 0x6A;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SEPARATOR = 0x6C;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_DECIMAL = 0x6E;
inline constexpr UINT VK_DIVIDE = 0x6F;
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_F4 = 0x73;
inline constexpr UINT VK_F10 = 0x79;
inline constexpr UINT VK_F24 = 0x87;
inline constexpr UINT VK_NUMLOCK = 0x90;
inline constexpr UINT VK_SCROLL = 0x91;
inline constexpr UINT VK_OEM_1 = 0xBA;
inline constexpr UINT VK_OEM_PLUS = 0xBB;
inline constexpr UINT VK_OEM_COMMA = 0xBC;
inline constexpr UINT VK_OEM_MINUS = 0xBD;
inline constexpr UINT VK_OEM_PERIOD = 0xBE;
inline constexpr UINT VK_OEM_2 = 0xBF;
inline constexpr UINT VK_OEM_3 = 0xC0;
inline constexpr UINT VK_OEM_4 = 0xDB;
inline constexpr UINT VK_OEM_5 = 0xDC;
inline constexpr UINT VK_OEM_6 = 0xDD;
inline constexpr UINT VK_OEM_7 = 0xDE;
inline constexpr UINT VK_OEM_102 = 0xE2;

// ---- Window classes ------------------------------------------------------
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;

struct WNDCLASSA {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = 0;
  HICON hIcon = 0;
  HCURSOR hCursor = 0;
  HBRUSH hbrBackground = 0;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
};

// cbSize must be sizeof(WNDCLASSEXA), as Win32 requires of its own size.
struct WNDCLASSEXA {
  UINT cbSize = 0;
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = 0;
  HICON hIcon = 0;
  HCURSOR hCursor = 0;
  HBRUSH hbrBackground = 0;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
  HICON hIconSm = 0;
};

// Class names are case-insensitive (ASCII). A registered class stays for the
// life of the process. Returns the class atom, 0 when the name is taken, the
// procedure is missing or the name is empty.
ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
// Fills *wc (cbSize left as given) and returns the class atom, or 0 when no
// class of that name (or atom, via MAKEINTATOM) exists.
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

// The process's module instance; the same nonzero value for any name.
HINSTANCE GetModuleHandleA(LPCSTR moduleName);

// ---- Windows -------------------------------------------------------------
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Passed as lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTA {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = 0;
  HMENU hMenu = 0;
  HWND hwndParent = 0;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  LONG style = 0;
  LPCSTR lpszName = nullptr;
  LPCSTR lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

// Creates a window of a registered class. The size is the client size (the
// window manager draws any frame outside it). A top-level window at
// CW_USEDEFAULT is placed by the window manager, a WS_POPUP one at (0, 0);
// a popup without caption that covers the whole screen is shown full screen
// (no decorations, display mode unchanged). For WS_CHILD windows `menu` is
// the control identifier. WM_NCCREATE and WM_CREATE are sent before this
// returns; WM_CREATE returning -1 destroys the window and gives 0. With
// WS_VISIBLE the window is shown as by ShowWindow(SW_SHOW).
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
// Sends WM_DESTROY to the window and then to its descendants, WM_NCDESTROY
// children first, releases capture held by any of them and frees the handles.
// FALSE for an invalid handle (for instance an already destroyed window).
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;
// The show command the process was started with (always SW_SHOWDEFAULT here).
int GetStartupShowCommand();
// Returns whether the window was visible before. A top-level window that is
// shown is mapped and, for the activating commands, given the input focus by
// the time this returns (bounded wait for the server) and sent WM_ACTIVATE
// and WM_SETFOCUS. SW_RESTORE and SW_SHOWNORMAL restore a minimised window.
BOOL ShowWindow(HWND hwnd, int cmdShow);
// True while the window is minimised; minimising and restoring send WM_SIZE
// with SIZE_MINIMIZED and SIZE_RESTORED.
BOOL IsIconic(HWND hwnd);
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
// Sends WM_PAINT at once when the window has an invalid area. FALSE for an
// invalid handle (including 0).
BOOL UpdateWindow(HWND hwnd);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
HWND GetParent(HWND hwnd);
int GetDlgCtrlID(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
// Window data: GWLP_WNDPROC (replacing it subclasses the window), GWLP_ID,
// GWL_STYLE (read only here). Set returns the previous value; both give 0 for
// an invalid handle or index.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount);

// The window's rectangle in screen coordinates. Our windows have no frame of
// their own (a window manager draws any frame outside the client area), so
// this is the client area placed on the screen.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// The window rectangle a window of `style` needs for the client rectangle
// `rect`. Our windows' frames are outside their rectangle, so the rectangle
// stays as it is; TRUE unless `rect` is null.
inline BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  (void)style;
  (void)menu;
  (void)exStyle;
  return rect ? TRUE : FALSE;
}
// Moves and sizes the window: x and y are relative to the parent's client
// area for a child window, screen coordinates for a top-level one. With
// `repaint` the window is invalidated (and erased).
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
inline BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

// Window regions: the window shows, and takes mouse input, only inside its
// region (client coordinates); clicks on the parts cut away reach whatever
// lies below. SetWindowRgn takes the region over: the handle is no longer
// valid for the caller afterwards (as on Win32, where it must not be used).
// A region of 0 makes the window rectangular again. With `redraw` the window
// is invalidated. Returns nonzero on success, 0 for an invalid window or
// region.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// Copies the window's region into `region`; returns its type, ERROR when the
// window has none.
int GetWindowRgn(HWND hwnd, HRGN region);

// Window properties: values attached to a window under a name (ASCII
// case-insensitive, or an atom through MAKEINTATOM). They go with the
// window; whatever they refer to stays the owner's to free.
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data);
// The value, 0 when absent.
HANDLE GetPropA(HWND hwnd, LPCSTR name);
// Removes the property and returns its value, 0 when absent.
HANDLE RemovePropA(HWND hwnd, LPCSTR name);

// ---- Messages and the queue ------------------------------------------------
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// Retrieval order: posted and input messages in arrival order, then WM_QUIT
// once PostQuitMessage was called, then WM_PAINT for a window with an invalid
// area (left in place until the area is validated). PeekMessageA never blocks;
// GetMessageA waits for a message and returns 0 for WM_QUIT, -1 for an invalid
// window filter. A filter window `hwnd` also matches its children.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Posts WM_CHAR / WM_SYSCHAR for a key-down message that produces a character.
BOOL TranslateMessage(const MSG* msg);
// Calls the target window's procedure; 0 for messages without a window.
LRESULT DispatchMessageA(const MSG* msg);
// Calls the window procedure at once and returns its result; 0 when the
// handle is invalid.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues a message (hwnd 0: a thread message). FALSE for an invalid handle.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Default processing, as Win32 for the messages the framework relies on:
// WM_CLOSE destroys the window; WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE;
// Alt+F4 (WM_SYSKEYDOWN) sends SC_CLOSE; WM_RBUTTONUP sends WM_CONTEXTMENU
// (screen position in lParam); a child passes WM_CONTEXTMENU and
// WM_MOUSEWHEEL to its parent; WM_PAINT validates; WM_ERASEBKGND fills with
// the class brush; WM_NCCREATE/WM_SETTEXT/WM_GETTEXT keep the window text.
// SC_SCREENSAVE and SC_MONITORPOWER are not blocked.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Input -------------------------------------------------------------------
// Capture routes all mouse input to one window (a pointer grab). SetCapture
// returns the previous capture window; the window losing capture gets
// WM_CAPTURECHANGED.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
// The top-level window of this process that has the input focus, else 0.
HWND GetForegroundWindow();
HWND GetFocus();
// Screen coordinates of the pointer; SetCursorPos warps it.
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y);

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);

// ---- Cursors and icons -------------------------------------------------------
// System cursor identifiers (use with LoadCursorA(0, id)).
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCEA(32512);
inline const LPCSTR IDC_IBEAM = MAKEINTRESOURCEA(32513);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCEA(32514);
inline const LPCSTR IDC_CROSS = MAKEINTRESOURCEA(32515);
inline const LPCSTR IDC_UPARROW = MAKEINTRESOURCEA(32516);
inline const LPCSTR IDC_SIZE = MAKEINTRESOURCEA(32640);
inline const LPCSTR IDC_ICON = MAKEINTRESOURCEA(32641);
inline const LPCSTR IDC_SIZENWSE = MAKEINTRESOURCEA(32642);
inline const LPCSTR IDC_SIZENESW = MAKEINTRESOURCEA(32643);
inline const LPCSTR IDC_SIZEWE = MAKEINTRESOURCEA(32644);
inline const LPCSTR IDC_SIZENS = MAKEINTRESOURCEA(32645);
inline const LPCSTR IDC_SIZEALL = MAKEINTRESOURCEA(32646);
inline const LPCSTR IDC_NO = MAKEINTRESOURCEA(32648);
inline const LPCSTR IDC_HAND = MAKEINTRESOURCEA(32649);
inline const LPCSTR IDC_APPSTARTING = MAKEINTRESOURCEA(32650);
inline const LPCSTR IDC_HELP = MAKEINTRESOURCEA(32651);
// System icon identifiers (use with LoadIconA(0, id)).
inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCEA(32512);
inline const LPCSTR IDI_HAND = MAKEINTRESOURCEA(32513);
inline const LPCSTR IDI_QUESTION = MAKEINTRESOURCEA(32514);
inline const LPCSTR IDI_EXCLAMATION = MAKEINTRESOURCEA(32515);
inline const LPCSTR IDI_ASTERISK = MAKEINTRESOURCEA(32516);

// System cursors and icons are shared: every load of one identifier gives the
// same handle. Only instance 0 (system resources) is supported; an unknown
// identifier or a named resource gives 0.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
// Loads a Windows cursor (.cur) or icon (.ico) file; the best image (the
// largest up to 64 pixels, then the deepest) is used, the hot spot of a .ico
// is its centre. 0 for a missing, unreadable or malformed file.
HCURSOR LoadCursorFromFileA(LPCSTR fileName);
BOOL DestroyCursor(HCURSOR cursor);
BOOL DestroyIcon(HICON icon);

// ---- Images ---------------------------------------------------------------------
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_LOADFROMFILE = 0x0010;
inline constexpr UINT LR_CREATEDIBSECTION = 0x2000;

// Loads a Windows bitmap file (IMAGE_BITMAP with LR_LOADFROMFILE; size 0 x 0,
// no stretching): 1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed, RLE8,
// RLE4 or bit fields, rows bottom-up or top-down, with a core, info, V4 or
// V5 header. With LR_CREATEDIBSECTION the result is a DIB section in the
// file's bit depth, with the file's colour table (bitmaps of 8 bits or fewer)
// and rows stored bottom-up; without it a 32-bit bitmap of the screen's
// format. The name is a byte string used as the path. 0 for a missing,
// unreadable or malformed file, a picture larger than 2^26 pixels or 32767
// on a side, an RLE picture larger than 2^20 pixels with less than a byte of
// data per 256 pixels, other image types, named resources or a nonzero size.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT load);

// ---- Message boxes -------------------------------------------------------------
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows a modal dialog with the Windows-1252 text and caption (caption null:
// "Error"). MB_OK, MB_OKCANCEL and MB_YESNO are supported; Return picks the
// first button (OK or Yes), Escape or closing the dialog picks Cancel / No,
// or OK when it is the only button. Returns IDOK, IDCANCEL, IDYES or IDNO;
// 0 when no dialog could be shown (no display).
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- Kernel services -------------------------------------------------------------
// Milliseconds since the system started, wrapping at 2^32.
DWORD GetTickCount();
DWORD GetLastError();
void SetLastError(DWORD error);
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_NOT_LOCKED = 158;

// Global memory blocks. Every block is movable: its handle is not its address
// (as it is for a GMEM_FIXED block on Win32) and its bytes are reached through
// GlobalLock, whose pointer holds until the matching GlobalUnlock.
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
// Blocks hold up to 2^31 - 1 bytes, as in a 32-bit Win32 process.
inline constexpr SIZE_T kMaxGlobalBlock = 0x7FFFFFFF;
// 0 when the memory cannot be had (ERROR_NOT_ENOUGH_MEMORY).
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Resizes the block, keeping its bytes (new ones zero with GMEM_ZEROINIT). A
// locked block moves only when `flags` has GMEM_MOVEABLE, else the call
// fails. Returns the block's handle, 0 on failure (the block is unchanged).
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
// Increments the lock count and returns the block's bytes; null for an
// invalid handle or a block of size 0.
void* GlobalLock(HGLOBAL block);
// Decrements the lock count: TRUE while the block stays locked; FALSE when it
// is unlocked now (last error ERROR_SUCCESS) or was not locked
// (ERROR_NOT_LOCKED) or the handle is invalid.
BOOL GlobalUnlock(HGLOBAL block);
// 0 on success, the handle itself for an invalid handle.
HGLOBAL GlobalFree(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
