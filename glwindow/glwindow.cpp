// Window and GL context lifecycle.
#include "glwindow/glwindow.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

HWND hWindow = 0;
HDC DCWindow = 0;
HGLRC RCWindow = 0;
MSG Msg_;
std::int32_t Width = 0;
std::int32_t Height = 0;
std::int32_t Bits = 0;
bool FullScreen = false;
bool Active = false;
std::int32_t SetTypeCursor = 0;
std::int32_t SetTypeIcon = 0;
const char* CursorFile = nullptr;
const char* IconFile = nullptr;
std::string QVXVersion = "1.0";

bool ShowMenuBar = false;
TMenuHook CreateMenuBar = nullptr;
TMenuHook CreateMouseMenu = nullptr;
TInputCommand GetInputCommand = nullptr;
bool ShowStatusBar = false;
HWND hStatus = 0;
HWND aWnd = 0;
char FileName[261] = {};
std::int32_t StatusItem[21] = {};
std::int32_t Edges[21] = {};
std::int32_t MaxStatusItem = 0;

// LongBool's default constructor sets 0, so every key starts up; GLWndProc writes entries only for
// codes below 501.
LongBool SetKey[501];
std::int32_t SetMX = 0, SetMY = 0;
std::int32_t SetOMX = 0, SetOMY = 0;
bool LeftMouseDown = false, RightMouseDown = false;
bool LeftMouseDown2 = false, RightMouseDown2 = false;
bool MouseFree = false;
std::int32_t XCoord = 0, YCoord = 0, ZCoord = 0;
POINT MPos;
std::int32_t MSpeed = 0;
float XRot = 0, YRot = 0;
float XRot2 = 0, YRot2 = 0;
float Depth = 0;
float Depth2 = 0;
DWORD Start = 0;
float OffX = 0, OffY = 0;
TGLVertex My;
bool FogOnOff = false;
std::uint32_t ObjNull = 0;
WNDCLASSEXA WindowClassEx;

namespace {

constexpr int kStatusBarId = 30482;

// Maps SetTypeCursor to a system cursor by position, choice n using entry n - 1, so ARROW (1)
// gives IDC_ARROW and HELP (16) IDC_HELP; the null entry at index 6 is FILECURSOR's slot, which
// returns from the file first.
HCURSOR ClassCursor() {
  static const LPCSTR kCursors[] = {IDC_ARROW,    IDC_IBEAM,  IDC_WAIT,        IDC_CROSS,
                                    IDC_UPARROW,  IDC_SIZE,   nullptr,         IDC_SIZENWSE,
                                    IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS,      IDC_SIZEALL,
                                    IDC_NO,       IDC_HAND,   IDC_APPSTARTING, IDC_HELP};
  if (SetTypeCursor == FILECURSOR) return LoadCursorFromFileA(CursorFile);
  if (SetTypeCursor < ARROW || SetTypeCursor > HELP) return 0;  // no cursor chosen
  return LoadCursorA(0, kCursors[SetTypeCursor - 1]);
}

// Only GENERIC and FILEICON give an icon; any other value, 0 included, registers the class without
// one.
HICON ClassIcon() {
  switch (SetTypeIcon) {
    case GENERIC:
      return LoadIconA(0, IDI_APPLICATION);
    case FILEICON:
      return LoadCursorFromFileA(IconFile);
    default:
      return 0;  // no icon chosen
  }
}

}  // namespace

void OGLWindowSetting(std::int32_t TypeCursor, const char* CurFile, std::int32_t TypeIcon,
                      const char* IcoFile) {
  if (MouseFree) {
    Start = GetTickCount();
    SetCursorPos(Width / 2, Height / 2);
  }
  FogOnOff = true;
  SetTypeCursor = TypeCursor;
  CursorFile = CurFile;
  SetTypeIcon = TypeIcon;
  IconFile = IcoFile;
  // Without a current context these calls would have no effect; skipping
  // them keeps ObjNull at 0 just the same.
  if (wglGetCurrentContext()) {
    // Compiled with nothing between glNewList and glEndList, so calling ObjNull draws nothing.
    ObjNull = glGenLists(1);
    glNewList(ObjNull, GL_COMPILE);
    glEndList();
  }
}

// The return value reflects only the GLWindow registration; the button class is registered solely
// when GetClassInfoExA does not find it, and the result of that registration is not reported.
bool WindowRegister() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = GLWndProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = instance;
  // The cursor and icon choices are read here, so OGLWindowSetting has to run before this for them
  // to take effect.
  wc.hIcon = ClassIcon();
  wc.hCursor = ClassCursor();
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = "GLWindow";
  const bool registered = RegisterClassA(&wc) != 0;

  if (!GetClassInfoExA(0, "IMAGEBUTTON", &WindowClassEx)) {
    WindowClassEx = WNDCLASSEXA{};
    WindowClassEx.cbSize = sizeof(WNDCLASSEXA);
    WindowClassEx.style = 0;
    WindowClassEx.lpfnWndProc = HoverButtonHandler;
    WindowClassEx.cbClsExtra = 0;
    WindowClassEx.cbWndExtra = 0;
    WindowClassEx.hInstance = instance;
    WindowClassEx.hIcon = LoadIconA(0, IDI_APPLICATION);
    WindowClassEx.hCursor = LoadCursorA(0, IDC_ARROW);
    // With a null background brush nothing is erased behind a button; its face bitmap is what
    // covers its area.
    WindowClassEx.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    WindowClassEx.lpszMenuName = nullptr;
    WindowClassEx.lpszClassName = "IMAGEBUTTON";
    WindowClassEx.hIconSm = LoadIconA(0, IDI_APPLICATION);
    RegisterClassExA(&WindowClassEx);
  }
  return registered;
}

HWND WindowCreate(const char* pcApplicationName) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND window;
  if (!FullScreen) {
    const DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION |
                        WS_SYSMENU | WS_MINIMIZEBOX;
    // Width x Height is the client area, which the GL viewport covers; the
    // window is created with its frame and caption around it.
    RECT bounds{0, 0, Width, Height};
    AdjustWindowRectEx(&bounds, style, FALSE, 0);
    window = CreateWindowExA(0, "GLWindow", pcApplicationName, style, CW_USEDEFAULT, CW_USEDEFAULT,
                             bounds.right - bounds.left, bounds.bottom - bounds.top, 0, 0, instance,
                             nullptr);
  } else {
    // In full screen Width and Height are overwritten with the screen size, so later users such as
    // the free-look centring work with the screen's dimensions.
    Width = GetSystemMetrics(SM_CXSCREEN);
    Height = GetSystemMetrics(SM_CYSCREEN);
    window = CreateWindowExA(
        0, "GLWindow", pcApplicationName,
        WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_SYSMENU,
        CW_USEDEFAULT, CW_USEDEFAULT, Width, Height, 0, 0, instance, nullptr);
  }
  if (window != 0) {
    ShowWindow(window, GetStartupShowCommand());
    UpdateWindow(window);
  }
  return window;
}

bool WindowInit(HWND hParent) {
  DCWindow = GetDC(hParent);
  PIXELFORMATDESCRIPTOR pfd;
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DOUBLEBUFFER | PFD_STEREO | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL |
                PFD_GENERIC_FORMAT | PFD_GENERIC_ACCELERATED;
  pfd.iPixelType = PFD_TYPE_RGBA;
  // Bits is cut to one byte and the same value goes into every depth field of the request;
  // ChoosePixelFormat then returns the closest format it supports.
  const auto bits = static_cast<BYTE>(Bits);
  pfd.cColorBits = bits;
  pfd.cAlphaBits = bits;
  pfd.cAccumBits = bits;
  pfd.cDepthBits = bits;
  pfd.cStencilBits = bits;
  pfd.cAuxBuffers = bits;
  pfd.iLayerType = 1;

  // FunctionError records the last failing step: 1 when no format matched, 2 when no context could
  // be made, 2 winning if both failed; either makes the call return false.
  int FunctionError = 0;
  const int format = ChoosePixelFormat(DCWindow, &pfd);
  if (format == 0) FunctionError = 1;
  SetPixelFormat(DCWindow, format, &pfd);
  RCWindow = wglCreateContext(DCWindow);
  if (RCWindow == 0) FunctionError = 2;
  wglMakeCurrent(DCWindow, RCWindow);
  return FunctionError == 0;
}

// With MaxStatusItem 3 and StatusItem[1..3] = 100, 200, -1, SB_SETPARTS gets three parts ending at
// x 100, 200 and the bar's right edge; with MaxStatusItem 0 nothing is copied and a count of 0 is
// sent.
HWND CreateStatusBar(HWND Parent) {
  std::strcpy(FileName, "Percorso file");
  aWnd =
      CreateStatusWindowA(static_cast<LONG>(WS_CHILD | WS_VISIBLE), FileName, Parent, kStatusBarId);
  if (aWnd != 0) {
    for (int i = 1; i <= MaxStatusItem; ++i) Edges[i] = StatusItem[i];
    SendMessageA(aWnd, SB_SETPARTS, static_cast<WPARAM>(MaxStatusItem),
                 reinterpret_cast<LPARAM>(&Edges[1]));
  }
  return aWnd;
}

bool CreateOGLWindow(const char* AppName, std::int32_t AppWidth, std::int32_t AppHeight,
                     std::int32_t AppBits, bool AppFullScreen) {
  Width = AppWidth;
  Height = AppHeight;
  Bits = AppBits;
  FullScreen = AppFullScreen;
  if (!WindowRegister()) ThrowError(kRegisterError);
  hWindow = WindowCreate(AppName);
  // The menu hook and the status bar come right after WindowCreate, before the pixel format is
  // set; CreateMenuBar is called without checking that it was assigned, so ShowMenuBar may only be
  // set together with that hook.
  if (ShowMenuBar) CreateMenuBar();
  if (ShowStatusBar) hStatus = CreateStatusBar(hWindow);
  if (hWindow == 0) ThrowError(kCreateError);
  if (!WindowInit(hWindow)) ThrowError(kInitError);
  return true;
}

void SetGLMsg() {
  // Peeking first means GetMessageA runs only when a message is already queued, so the frame loop
  // never waits; translating lets key presses also yield character messages.
  if (PeekMessageA(&Msg_, 0, 0, 0, PM_NOREMOVE)) {
    GetMessageA(&Msg_, 0, 0, 0);
    TranslateMessage(&Msg_);
    DispatchMessageA(&Msg_);
  }
}

// The context stops being current before it is deleted, and the device context is released before
// DestroyWindow, which sends WM_DESTROY so that GLWndProc clears Active and posts the quit
// message.
void DeleteOGLWindow() {
  wglMakeCurrent(DCWindow, 0);
  wglDeleteContext(RCWindow);
  ReleaseDC(hWindow, DCWindow);
  DestroyWindow(hWindow);
}

void ThrowError(const char* pcErrorMessage) {
  // A failure that no box could report (its text went to standard error)
  // must not end as a success.
  const int shown = MessageBoxA(0, pcErrorMessage, "Error", MB_OK);
  std::exit(shown == 0 ? 1 : 0);
}
