// Stand-in for the hover image button's window procedure until the image
// button (glwindow/controls/) lands; that change deletes this file. Until then
// an "IMAGEBUTTON" window behaves as a plain window.
#include "glwindow/glwindow.h"

LRESULT HoverButtonHandler(HWND Wnd, UINT iMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(Wnd, iMsg, wParam, lParam);
}
