// Projection and view helpers for the framework's window. Each needs the
// window's GL context to be current and only changes GL state.
#pragma once

#include <cstdint>

// View modes of SetGLMouseMove.
inline constexpr int32_t GL_M0 = 0;
inline constexpr int32_t GL_MX = 1;
inline constexpr int32_t GL_MY = 2;
inline constexpr int32_t GL_MZ = 3;

// Perspective set-up: 45 degree field of view over Width x Height, near 0.1,
// far Depth (also the clear depth), depth test, rendering hints.
void OpenGL_Init(double Depth, double A, double R, double G, double B);
// Orthographic 2D set-up: x -2..2, y scaled by the window's aspect, z -2..2.
void OpenGL_I2D(double A, double R, double G, double B);
// Translates by X/200 to the left and Y/200 up.
void SetPosXY(float X, float Y);
// Stores Speed as the mouse speed and applies the mouse-driven view
// transform of mode XYZ (GL_M0 .. GL_MZ; any other mode only sets the speed).
void SetGLMouseMove(int32_t XYZ, int32_t Speed);
// Back-face culling with counter-clockwise front faces.
void SetGLRefractive();
