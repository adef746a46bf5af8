// The viewer: asks whether to go full screen, opens the framework's window and
// draws cristallo1.3ds every frame, lit by one point light, until Escape or
// close. Left drags turn the model, right drags move it nearer or farther.
#include <GL/gl.h>

#include <cstdlib>
#include <exception>

#include "glwindow/glwindow.h"
#include "glwindow/lights.h"
#include "glwindow/view.h"
#include "modellib/errors.h"
#include "modellib/scene.h"
#include "platform/win32.h"

namespace {

TGL3DSModel Model;

constexpr double kFarPlane = 100.0;

void OpenGL_Texture() {}

void OpenGL_CreateList() {
  OpenGL_Texture();
  Model.LoadModel3DS(0.25f, "cristallo1.3ds");
}

void OpenGL_Draw2D() {
  OpenGL_I2D(0.0, 0.0, 0.0, 0.0);
  SetPosXY(0.0f, 0.0f);
  OpenGL_Init(kFarPlane, 0.0, 0.0, 0.0, 0.0);
}

void OpenGL_Mouse2D() {}
void OpenGL_Keyboard() {}

void OpenGL_Draw() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  OpenGL_Draw2D();
  OpenGL_Mouse2D();
  OpenGL_Keyboard();
  glTranslatef(0.0f, -8.0f, -80.0f);
  glRotatef(0.0f, 1.0f, 0.0f, 0.0f);
  PutGLPointLight(GL_LIGHT0, 0.0f, 0.0f, 10.0f, 0.0f, 0.1f);
  SetGLNewMat(0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.15f, 0.15f, 0.15f, 0.1f, 0.1f, 0.1f, 50.0f);
  glPushMatrix();
  SetGLMouseMove(GL_M0, 2);
  Model.PutModel3DS();
  glPopMatrix();
}

int Run() {
  // 0 means the question could not be asked: never go full screen unasked.
  const int answer =
      MessageBoxA(0, "Settare lo schermo intero?  ", "Video!", MB_YESNO | MB_ICONQUESTION);
  FullScreen = answer != IDNO && answer != 0;
  OGLWindowSetting(ARROW, "", GENERIC, "");
  CreateOGLWindow("Caricamento di un modello 3DS", 800, 600, 32, FullScreen);
  OpenGL_Init(kFarPlane, 0.0, 0.0, 0.0, 0.0);
  SetGLRefractive();
  SetGLLight(GL_LIGHT0, 0.0f, 0.0f, 0.0f, 0.1f);
  OpenGL_CreateList();
  do {
    glClear(GL_COLOR_BUFFER_BIT);
    SetGLMsg();
    OpenGL_Draw();
    SwapBuffers(DCWindow);
  } while (Active);
  DeleteOGLWindow();
  return 0;
}

}  // namespace

int main() {
  try {
    return Run();
  } catch (const std::exception& e) {
    // An error that escapes ends the program with the report in a message box.
    std::string report = UnhandledErrorReport(e);
    MessageBoxA(0, report.c_str(), "Error", MB_OK | MB_ICONERROR);
    return kUnhandledErrorExitCode;
  }
}
