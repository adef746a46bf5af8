// Everything of the Win32-shaped platform layer in one include. On Windows
// the system's own Win32, GDI, WGL and common controls stand in its place.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

// The few calls of our layer that the system names otherwise.

// The show command the process was started with, for the first ShowWindow.
inline int GetStartupShowCommand() {
  STARTUPINFOA info{};
  info.cb = sizeof info;
  GetStartupInfoA(&info);
  return (info.dwFlags & STARTF_USESHOWWINDOW) ? info.wShowWindow : SW_SHOWDEFAULT;
}
inline constexpr COLORREF MakeColorRef(BYTE r, BYTE g, BYTE b) {
  return RGB(r, g, b);
}
#else
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/types.h"
#include "platform/user.h"
#include "platform/wgl.h"
#endif

#include <cstdint>
#include <type_traits>

// Numbers kept in handle-typed places (window properties, control
// identifiers passed as a menu) and handles printed as numbers: on Windows a
// handle is a pointer, in our layer an index into a table, so the conversion
// is spelled differently.
template <typename Handle = HANDLE>
inline Handle HandleFromValue(std::uintptr_t value) {
  if constexpr (std::is_pointer_v<Handle>)
    return reinterpret_cast<Handle>(value);
  else
    return static_cast<Handle>(value);
}
template <typename Handle>
inline std::uintptr_t ValueFromHandle(Handle handle) {
  if constexpr (std::is_pointer_v<Handle>)
    return reinterpret_cast<std::uintptr_t>(handle);
  else
    return static_cast<std::uintptr_t>(handle);
}
