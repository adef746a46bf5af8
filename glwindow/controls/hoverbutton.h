// The hover image button: the "IMAGEBUTTON" window class that WindowRegister
// registers with HoverButtonHandler (declared in glwindow/glwindow.h) as its
// window procedure.
//
// A button is a child window of that class with a control identifier. It
// shows one of three faces read from bitmap files named BMPType + "N.BMP"
// (normal), + "H.BMP" (hover) and + "P.BMP" (pressed), takes the size of the
// normal face, and is cut to the normal face's outline: its magenta pixels
// (255, 0, 255, tolerance 1) are cut away, so they neither show nor take
// clicks. It lights up while the pointer is over its shape, shows the
// pressed face while a button is held over it, and when the left button is
// pressed and released over it posts WM_COMMAND to its parent with wParam
// the control identifier and lParam 0. A missing face file leaves that face
// empty; a missing normal face also leaves the button at its created size,
// rectangular and without hover.
//
// All per-button state lives in the window properties below, so any number
// of buttons can exist at once. Destroying a button releases its faces,
// their palettes and its shape.
#pragma once

#include <string>

#include "glwindow/glwindow.h"

inline constexpr const char* szHoverClass = "IMAGEBUTTON";

// Window properties of a button.
inline constexpr const char* NormalBmp = "NORMALBITMAP";  // memory DC of the normal face
inline constexpr const char* HoverBmp = "HOVERBITMAP";    // memory DC of the hover face
inline constexpr const char* PressBmp = "PRESSBITMAP";    // memory DC of the pressed face
// The mode: 1 normal, 2 hover, 3 pressed; absent (0) before creation and
// after destruction.
inline constexpr const char* HoverMode = "HOVERMODEBYTE";
// The shape's region for hit testing; absent when no shape was made.
inline constexpr const char* ButtonRgn = "HOVERBUTTONREGION";

// Prefix of the face file names (a path may be part of it), read when a
// button is created; empty by default, which names "N.BMP", "H.BMP" and
// "P.BMP" in the working directory. Buttons with the same prefix share
// their files.
extern std::string BMPType;
