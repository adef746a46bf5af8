// The status window of the common controls: a child window along the bottom
// of its parent showing text in parts.
#pragma once

#include "platform/types.h"

inline constexpr LPCSTR STATUSCLASSNAMEA = "msctls_statusbar32";
inline constexpr UINT SB_SETTEXTA = 0x0401;  // wParam: part (low byte); lParam: text
inline constexpr UINT SB_GETTEXTA = 0x0402;  // wParam: part; lParam: buffer
inline constexpr UINT SB_SETPARTS = 0x0404;  // wParam: count; lParam: int[count] right edges
inline constexpr UINT SB_GETPARTS = 0x0406;  // wParam: room; lParam: int[] or null

// Height in pixels of a status window (text height plus a margin).
int StatusWindowHeight();
// Creates a status window (class STATUSCLASSNAMEA) as a child of `parent`
// with control identifier `id`: full parent width, StatusWindowHeight() high,
// along the bottom, text in part 0. Forward WM_SIZE of the parent to keep it
// there. 0 when parent is 0 or invalid. A part edge of -1 reaches the right.
HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id);
