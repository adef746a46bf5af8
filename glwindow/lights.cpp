/*
 * Fixed-function GL lighting helpers. SetGLLight switches on lighting and one light with the
 * shared colour arrays. PutGLPointLight moves a light and draws a point where it is. SetGLNewMat
 * sets the front-face material. Both light functions overwrite the shared LightPosition.
 */
#include "glwindow/lights.h"

#include <GL/gl.h>

float AmbientLight[4] = {0.5f, 0.5f, 0.5f, 1.0f};
float DiffuseLight[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float SpecularLight[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float LightPosition[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// The colour arrays are read at the time of this call, so changing them later affects a light only
// when this is called again. GL transforms the position by the modelview matrix that is current at
// this call.
void SetGLLight(uint32_t nLight, float L0, float L1, float L2, float L3) {
  glEnable(GL_LIGHTING);
  glLightfv(nLight, GL_AMBIENT, AmbientLight);
  glLightfv(nLight, GL_DIFFUSE, DiffuseLight);
  glLightfv(nLight, GL_SPECULAR, SpecularLight);
  glEnable(nLight);
  LightPosition[0] = L0, LightPosition[1] = L1, LightPosition[2] = L2, LightPosition[3] = L3;
  glLightfv(nLight, GL_POSITION, LightPosition);
}

void PutGLPointLight(uint32_t nLight, float Size, float LX, float LY, float LZ, float LVal) {
  LightPosition[0] = LX, LightPosition[1] = LY, LightPosition[2] = LZ, LightPosition[3] = LVal;
  glLightfv(nLight, GL_POSITION, LightPosition);
  glPointSize(Size);
  glBegin(GL_POINTS);
  glNormal3f(0.0f, 0.0f, 1.0f);
  glVertex3f(LX, LY, LZ);
  glEnd();
}

void SetGLNewMat(float AmbR, float AmbG, float AmbB, float DifR, float DifG, float DifB,
                 float SpecR, float SpecG, float SpecB, float EmisR, float EmisG, float EmisB,
                 float Shine) {
  const float ambient[4] = {AmbR, AmbG, AmbB, 1.0f};
  const float diffuse[4] = {DifR, DifG, DifB, 1.0f};
  const float specular[4] = {SpecR, SpecG, SpecB, 1.0f};
  const float emission[4] = {EmisR, EmisG, EmisB, 1.0f};
  // For GL_SHININESS, GL reads only the first element, and that value must lie in 0..128.
  const float shininess[4] = {Shine, Shine, Shine, 1.0f};
  glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT, GL_EMISSION, emission);
  glMaterialfv(GL_FRONT, GL_SHININESS, shininess);
}
