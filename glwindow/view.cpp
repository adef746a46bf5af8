/*
 * Sets up GL projection and view state for the framework's window. It reads the window globals
 * Width, Height, Depth, XRot and YRot, and writes OffX, OffY, MSpeed and My. OpenGL_Init and
 * OpenGL_I2D reset both matrices to a fresh projection. SetPosXY and SetGLMouseMove multiply onto
 * the current matrix, so their effects pile up unless the modelview matrix is reset between calls.
 */
#include "glwindow/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "glwindow/glwindow.h"

void OpenGL_Init(double Depth, double A, double R, double G, double B) {
  glClearColor(static_cast<float>(R), static_cast<float>(G), static_cast<float>(B),
               static_cast<float>(A));
  glViewport(0, 0, Width, Height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, static_cast<double>(Width) / static_cast<double>(Height), 0.1, Depth);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // GL clamps the clear depth to 0..1, so any Depth of 1 or more clears to the far plane.
  glClearDepth(Depth);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_AUTO_NORMAL);
  glEnable(GL_NORMALIZE);
}

void OpenGL_I2D(double A, double R, double G, double B) {
  // The height-to-width ratio truncated to an integer. It is 0 for any window wider than tall: 800
  // x 600 gives q 0 and OffX -2.05. A zero width also gives 0 rather than dividing.
  int32_t q = Width != 0 ? Height / Width : 0;
  OffX = static_cast<float>(q - 2.05);
  OffY = static_cast<float>(q - 1.45);
  glClearColor(static_cast<float>(R), static_cast<float>(G), static_cast<float>(B),
               static_cast<float>(A));
  glViewport(0, 0, Width, Height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  double top = 2.0 * Height / static_cast<double>(Width);
  glOrtho(-2.0, 2.0, -top, top, -2.0, 2.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_NORMALIZE);
}

void SetPosXY(float X, float Y) { glTranslatef(-X / 200.0f, Y / 200.0f, 0.0f); }

void SetGLMouseMove(int32_t XYZ, int32_t Speed) {
  MSpeed = Speed;
  float D = Depth;
  switch (XYZ) {
    // GL applies the last call first: YRot turns the vertices, then XRot, then the scene is pushed
    // D along -z.
    case GL_M0:
      My = {0, 0, -D};
      glTranslatef(0, 0, -D);
      glRotatef(XRot, 1, 0, 0);
      glRotatef(YRot, 0, 1, 0);
      break;
    case GL_MX:
      My = {0, -D, 0};
      glTranslatef(0, -D, 0);
      glRotatef(XRot, 1, 0, 0);
      glRotatef(YRot, 0, 0, 1);
      break;
    case GL_MY:
      My = {-D, 0, 0};
      glTranslatef(-D, 0, 0);
      glRotatef(XRot, 0, 0, -1);
      glRotatef(YRot, 0, 1, 0);
      break;
    case GL_MZ:
      My = {0, 0, -D};
      glTranslatef(0, 0, -D);
      glRotatef(XRot, 0, 1, 0);
      glRotatef(YRot, 1, 0, 0);
      break;
    default:
      break;
  }
}

void SetGLRefractive() {
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
}
