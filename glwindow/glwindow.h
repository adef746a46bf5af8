// The window framework: one OpenGL window per process, its device and
// rendering contexts, the one-message-per-call pump and the input state that
// the window procedure keeps. All state is module-level, one instance per
// process; every call runs on the thread that created the window.
//
// Typical use: OGLWindowSetting, CreateOGLWindow, then per frame SetGLMsg and
// SwapBuffers(DCWindow) while Active, and DeleteOGLWindow at the end.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

struct TGLVertex {
  float X = 0, Y = 0, Z = 0;
};

// A 32-bit boolean whose true value has all bits set.
struct LongBool {
  std::int32_t Value = 0;
  LongBool() = default;
  LongBool(bool b) : Value(b ? -1 : 0) {}  // NOLINT: used like a bool
  operator bool() const { return Value != 0; }
};

// ---- Window, context and pump ----
extern HWND hWindow;        // the main window, set by CreateOGLWindow
extern HDC DCWindow;        // its device context, from WindowInit to DeleteOGLWindow
extern HGLRC RCWindow;      // the GL context made in WindowInit
extern MSG Msg_;            // SetGLMsg's buffer
extern std::int32_t Width;  // client size as requested; the screen's in full screen
extern std::int32_t Height;
extern std::int32_t Bits;  // bits put into the pixel format, 0..255
extern bool FullScreen;
extern bool Active;                 // true from WM_CREATE to WM_DESTROY of the main window
extern std::int32_t SetTypeCursor;  // cursor choice (ARROW .. HELP)
extern std::int32_t SetTypeIcon;    // icon choice (GENERIC, FILEICON)
// Files for FILECURSOR / FILEICON; borrowed, kept alive by the caller until
// CreateOGLWindow has run.
extern const char* CursorFile;
extern const char* IconFile;
extern std::string QVXVersion;  // "1.0"

// ---- Menu and status-bar hooks (assigned before CreateOGLWindow) ----
using TMenuHook = void (*)();
using TInputCommand = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
extern bool ShowMenuBar;               // enables the three hooks
extern TMenuHook CreateMenuBar;        // called once by CreateOGLWindow
extern TMenuHook CreateMouseMenu;      // called on WM_CONTEXTMENU
extern TInputCommand GetInputCommand;  // called on WM_COMMAND when assigned
extern bool ShowStatusBar;             // CreateOGLWindow makes the status bar
extern HWND hStatus;                   // the status window as CreateOGLWindow stored it
extern HWND aWnd;                      // the status window as CreateStatusBar stored it
extern char FileName[261];             // text of the status window
// Right edges of the status parts, indexed 1..MaxStatusItem (element 0 unused).
extern std::int32_t StatusItem[21];
extern std::int32_t Edges[21];
extern std::int32_t MaxStatusItem;  // 0..20

// ---- Input and view state ----
extern LongBool SetKey[501];         // by virtual-key code: true while the key is down
extern std::int32_t SetMX, SetMY;    // client position of the last left press
extern std::int32_t SetOMX, SetOMY;  // client position of the last mouse move
extern bool LeftMouseDown, RightMouseDown;
extern bool LeftMouseDown2, RightMouseDown2;
extern bool MouseFree;  // free look: set by the application, cleared by any key release
extern std::int32_t XCoord, YCoord, ZCoord;  // drag anchors
extern POINT MPos;                           // screen cursor position read in free look
extern std::int32_t MSpeed;                  // mouse speed factor
extern float XRot, YRot;                     // view angles, degrees
extern float XRot2, YRot2;
extern float Depth;  // view distance
extern float Depth2;
extern DWORD Start;       // tick count taken in free look
extern float OffX, OffY;  // 2D offsets
extern TGLVertex My;      // translation last applied by the view transform
extern bool FogOnOff;
extern std::uint32_t ObjNull;      // an empty display list (0 without a context)
extern WNDCLASSEXA WindowClassEx;  // the "IMAGEBUTTON" class record

// ---- Cursor and icon choices ----
inline constexpr std::int32_t ARROW = 1, IBEAM = 2, WAIT = 3, CROSS = 4, UPARROW = 5,
                              SIZECURSOR = 6, FILECURSOR = 7, SIZENWSE = 8, SIZENESW = 9, SIZEWE = 10, SIZENS = 11,
                              SIZEALL = 12, NOCURSOR = 13, HAND = 14, APPSTARTING = 15, HELP = 16;
#ifndef _WIN32
// On Windows <windows.h> owns the name SIZE (a width-and-height record); the
// choice is SIZECURSOR there.
inline constexpr std::int32_t SIZE = SIZECURSOR;
#endif
inline constexpr std::int32_t GENERIC = 1, FILEICON = 2;

// Error texts (Windows-1252).
inline constexpr const char* kRegisterError = "Errore di registro per la rispettiva applicazione!";
inline constexpr const char* kCreateError =
    "Impossibile creare la finestra per la rispettiva applicazione!";
inline constexpr const char* kInitError = "la rispettiva applicazione non \xE8 stata inizilizata!";

// ---- Operations ----
// Stores the cursor and icon choices for the next WindowRegister; with
// MouseFree set, also takes the tick count and centres the cursor.
void OGLWindowSetting(std::int32_t TypeCursor, const char* CurFile, std::int32_t TypeIcon,
                      const char* IcoFile);
// Registers the classes, creates and shows the window (client area AppWidth x
// AppHeight, or the whole screen), runs the menu and status-bar hooks, sets
// the pixel format and makes the GL context current on this thread. Returns
// true; on failure shows the error through ThrowError and does not return.
bool CreateOGLWindow(const char* AppName, std::int32_t AppWidth, std::int32_t AppHeight,
                     std::int32_t AppBits, bool AppFullScreen);
// Releases the context, the device context and the window (handles keep
// their values).
void DeleteOGLWindow();
// Dispatches at most one pending message; never blocks.
void SetGLMsg();
// Shows the message in a box captioned "Error" and ends the process with
// exit code 0.
[[noreturn]] void ThrowError(const char* pcErrorMessage);

// The steps of CreateOGLWindow.
bool WindowRegister();
HWND WindowCreate(const char* pcApplicationName);
bool WindowInit(HWND hParent);
HWND CreateStatusBar(HWND Parent);

// Window procedure of the "GLWindow" class.
LRESULT GLWndProc(HWND Window, UINT AMessage, WPARAM WParam, LPARAM LParam);
// Window procedure of the "IMAGEBUTTON" class (the hover image button).
LRESULT HoverButtonHandler(HWND Wnd, UINT iMsg, WPARAM wParam, LPARAM lParam);
