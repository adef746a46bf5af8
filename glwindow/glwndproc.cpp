// The main window's procedure: key table, mouse drags, free look, hooks and
// the Active flag.
#include "glwindow/glwindow.h"

namespace {

// Positions are the signed words of lParam, so that a captured drag leaving
// the window to the left or top gives small negative positions instead of
// values near 65535 (and no jump of the view angles).
std::int32_t MouseX(LPARAM lParam) {
  // GET_X_LPARAM keeps the sign of the low word, so 0xFFFB reads as -5.
  return GET_X_LPARAM(lParam);
}
std::int32_t MouseY(LPARAM lParam) {
  return GET_Y_LPARAM(lParam);
}

// The increment is computed in extended precision and stored once.
void Add(float& angle, std::int32_t difference, long double divisor) {
  // With MSpeed 1, an angle of 10 and a drag of 6 pixels with divisor 2 becomes 13; free look uses
  // divisor 100, so 50 pixels off centre add 0.5.
  angle = static_cast<float>(angle + difference / divisor * MSpeed);
}

float Limit60(float v) {
  return v > 60.0f ? 60.0f : v < -60.0f ? -60.0f : v;
}

void MouseMove(std::int32_t x, std::int32_t y) {
  SetOMX = x;
  SetOMY = y;
  if (LeftMouseDown) {
    Add(XRot, y - YCoord, 2);
    Add(YRot, x - XCoord, 2);
    Add(XRot2, y - YCoord, 2);
    Add(YRot2, x - XCoord, 2);
    XCoord = x;
    YCoord = y;
  }
  if (RightMouseDown && !MouseFree) {
    // Negated so that moving the pointer up, y 200 to 190, raises Depth by 10 / 10 x MSpeed, that
    // is 1 at MSpeed 1.
    Add(Depth, -(y - ZCoord), 10);
    Add(Depth2, -(y - ZCoord), 10);
    ZCoord = y;
  }
  // The cursor is put back to the centre after every reading, so each move is measured from the
  // same point; this happens only while this window has the foreground, so other windows keep the
  // mouse.
  if (MouseFree && GetForegroundWindow() == hWindow) {
    GetCursorPos(&MPos);
    const std::int32_t cx = Width / 2;
    const std::int32_t cy = Height / 2;
    SetCursorPos(cx, cy);
    Add(XRot, MPos.x - cx, 100);
    Add(YRot, -(cy - MPos.y), 100);
    YRot = Limit60(YRot);
    Add(XRot2, MPos.x - cx, 100);
    Add(YRot2, -(cy - MPos.y), 100);
    YRot2 = Limit60(YRot2);
  }
}

bool InKeyTable(WPARAM key) {
  return key < std::size(SetKey);
}

}  // namespace

LRESULT GLWndProc(HWND Window, UINT AMessage, WPARAM WParam, LPARAM LParam) {
  switch (AMessage) {
    case WM_CREATE:
      Active = true;
      return 0;
    case WM_DESTROY:
      Active = false;
      PostQuitMessage(0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(Window, &ps);
      UpdateWindow(hStatus);
      EndPaint(Window, &ps);
      return 0;
    }
    case WM_CONTEXTMENU:
      if (ShowMenuBar) CreateMouseMenu();
      break;
    case WM_KEYDOWN:
      // Sending WM_DESTROY runs only this procedure's destroy branch: Active goes false and the
      // quit message is posted, but the window itself is not destroyed here.
      if (WParam == VK_ESCAPE) {
        SendMessageA(hWindow, WM_DESTROY, 0, 0);
        return 0;
      }
      if (InKeyTable(WParam)) SetKey[WParam] = true;
      break;
    case WM_KEYUP:
      if (InKeyTable(WParam)) SetKey[WParam] = false;
      MouseFree = false;
      break;
    case WM_COMMAND:
      if (ShowMenuBar && GetInputCommand) GetInputCommand(Window, AMessage, WParam, LParam);
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(MouseX(LParam), MouseY(LParam));
      break;
    case WM_LBUTTONDOWN:
      ReleaseCapture();
      // Capture keeps WM_MOUSEMOVE coming while a drag leaves the window; the anchors start at the
      // press point, so the first move adds only its own distance.
      SetCapture(hWindow);
      LeftMouseDown = true;
      LeftMouseDown2 = true;
      XCoord = MouseX(LParam);
      YCoord = MouseY(LParam);
      SetMX = XCoord;
      SetMY = YCoord;
      break;
    case WM_LBUTTONUP:
      ReleaseCapture();
      LeftMouseDown = false;
      LeftMouseDown2 = false;
      XCoord = YCoord = SetMX = SetMY = 0;
      break;
    case WM_RBUTTONDOWN:
      ReleaseCapture();
      SetCapture(hWindow);
      RightMouseDown = true;
      RightMouseDown2 = true;
      ZCoord = MouseY(LParam);
      break;
    case WM_RBUTTONUP:
      ReleaseCapture();
      RightMouseDown = false;
      RightMouseDown2 = false;
      break;
    default:
      break;
  }
  // Every message with wParam 0 that reaches here also updates the status bar; all of them then
  // get the default handling, WM_CONTEXTMENU and the key and mouse messages included.
  if (WParam == 0) UpdateWindow(hStatus);
  return DefWindowProcA(Window, AMessage, WParam, LParam);
}
