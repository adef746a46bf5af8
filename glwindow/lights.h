// Light and material helpers for the framework's window (fixed-function GL).
#pragma once

#include <cstdint>

// Colours every light switched on by SetGLLight gets; an application may
// change them before that call.
extern float AmbientLight[4];   // (0.5, 0.5, 0.5, 1.0)
extern float DiffuseLight[4];   // (1, 1, 1, 1)
extern float SpecularLight[4];  // (1, 1, 1, 1)
// The position last given to SetGLLight or PutGLPointLight.
extern float LightPosition[4];

// Enables lighting and light nLight with the colours above at (L0, L1, L2, L3).
void SetGLLight(uint32_t nLight, float L0, float L1, float L2, float L3);
// Moves light nLight to (LX, LY, LZ, LVal) and draws one point of size Size
// there with the current colour and material.
void PutGLPointLight(uint32_t nLight, float Size, float LX, float LY, float LZ, float LVal);
// Sets the front-face material; every component's alpha is 1.0.
void SetGLNewMat(float AmbR, float AmbG, float AmbB, float DifR, float DifG, float DifB,
                 float SpecR, float SpecG, float SpecB, float EmisR, float EmisG, float EmisB,
                 float Shine);
