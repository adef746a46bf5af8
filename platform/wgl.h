// OpenGL rendering contexts in the WGL shape, over GLX.
#pragma once

#include "platform/types.h"

// Creates a context for the pixel format of the device context's window; 0
// when the window has no pixel format or the driver refuses.
HGLRC wglCreateContext(HDC hdc);
// Makes the context current on this thread drawing to the device context's
// window; with context 0 releases the current context (the device context is
// then not looked at, so a stale one is fine). FALSE on failure.
BOOL wglMakeCurrent(HDC hdc, HGLRC context);
// Deletes the context, releasing it first when it is current.
BOOL wglDeleteContext(HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
