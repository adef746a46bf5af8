// The viewer: asks whether to go full screen, opens the framework's window and
// draws a model (cristallo1.3ds unless one is named) every frame, lit by one
// point light, until Escape or close. Left drags turn the model, right drags
// move it nearer or farther.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "glwindow/glwindow.h"
#include "glwindow/lights.h"
#include "glwindow/view.h"
#include "modellib/errors.h"
#include "modellib/fit.h"
#include "modellib/io/large_pages.h"
#include "modellib/io/text.h"
#include "modellib/scene.h"
#include "modellib/version.h"
#include "platform/win32.h"
#include "tools/support/model_files.h"
#ifndef _WIN32
#include "platform/codepage.h"
#endif

namespace {

TGL3DSModel Model;
std::string ModelFile = "cristallo1.3ds";
// A named model whose ending names no mesh reader, read by the mark at its
// start (a file manager opens files it recognised by content); None for
// the usual reading by ending.
TModelFormat ContentFormat = TModelFormat::None;
// --fit: the model scaled and centred to fill the view, whatever its units.
bool Fit = false;
std::optional<TViewFit> ModelFit;

constexpr double kFarPlane = 100.0;

void OpenGL_Texture() {}

void OpenGL_CreateList() {
  OpenGL_Texture();
  if (ContentFormat == TModelFormat::None) {
    Model.LoadModel3DS(0.25f, ModelFile);
  } else {
    // LoadModel3DS's steps, with the reader the content chose.
    Model.FileName = ModelFile;
    Model.FCreatedScenes.push_back(std::make_unique<TGLTall3DSMesh>());
    Model.Scene = Model.FCreatedScenes.back().get();
    Model.Scene->FMasterScale = 0.25f;
    LoadModelFile(*Model.Scene, ModelFile, ContentFormat);
  }
  TSceneBounds bounds;
  // Framed for the first view; turning it later keeps its size.
  if (Fit && Model.Scene && SceneBounds(*Model.Scene, &bounds)) {
    TFitView view;
    if (Height > 0) view.Aspect = double(Width) / Height;
    ModelFit = FitBoxToView(bounds, view);
  }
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
  // Fitted, the model turns about its own centre, put at the view's centre.
  if (ModelFit) glTranslatef(0.0f, 8.0f, 0.0f);
  SetGLMouseMove(GL_M0, 2);
  if (ModelFit) ApplyFit(*ModelFit);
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

constexpr const char* kUsage = "usage: viewer [--fit] [MODEL]\n";

// The command line; returns an exit code when the run ends here.
std::optional<int> ParseArguments(int argc, char** argv) {
  bool optionsEnded = false, named = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--help" || arg == "-h") {
        std::printf(
            "%s\n"
            "Shows MODEL (a .3ds, .txt MilkShape 3D ASCII, .ms3d MilkShape 3D or .bin\n"
            "file, ending in any letter case; by default cristallo1.3ds in the working\n"
            "directory, which may be missing; a file whose name has none of these\n"
            "endings is read by the mark at its start) in an\n"
            "800 x 600 window or full screen. Left drag turns the model, right drag\n"
            "moves it nearer or farther, Escape ends.\n"
            "\n"
            "  --fit      scale and centre the model to fill the view, whatever its size\n"
            "  --help     this text\n"
            "  --version  the program's name and version\n"
            "\n"
            "Exit status: 0 after a normal end; 2 for a usage error or a MODEL that is\n"
            "missing or has an ending no mesh reader takes.\n",
            kUsage);
        return 0;
      }
      if (arg == "--version") {
        std::printf("viewer %s\n", CRISTALLO_VERSION);
        return 0;
      }
      if (arg == "--fit") {
        Fit = true;
      } else if (arg == "--") {
        optionsEnded = true;
      } else {
        std::fprintf(stderr, "viewer: unknown option %s\n%s", arg.c_str(), kUsage);
        return 2;
      }
      continue;
    }
    if (named) {
      std::fprintf(stderr, "viewer: one model at a time\n%s", kUsage);
      return 2;
    }
    named = true;
    ModelFile = arg;
  }
  if (!named) return std::nullopt;
  // A model the user named is checked before anything opens: unlike the
  // default one, its absence is a mistake worth reporting.
  std::error_code ec;
  const auto status = std::filesystem::status(ModelFile, ec);
  const std::string ending = FileEnding(ModelFile);
  const bool meshEnding = ending == ".3ds" || ending == ".txt" || ending == ".bin" ||
                          HasFileEnding(ModelFile, ".ms3d");
  const bool regular = std::filesystem::is_regular_file(status);
  if (!meshEnding && ending != ".bvh" && regular) {
    ContentFormat = FormatOfContent(ModelFile);
    if (ContentFormat == TModelFormat::Skeleton) ContentFormat = TModelFormat::None;
  }
  const char* problem = !std::filesystem::exists(status)        ? "no such file"
                        : std::filesystem::is_directory(status) ? "is a directory"
                        : ending == ".bvh"
                            ? "a skeleton file has no meshes to show (modelshot draws its bones)"
                        : !meshEnding && ContentFormat == TModelFormat::None
                            ? "no mesh reader for this ending (read are .3ds, .txt, .bin, .ms3d)"
                            : nullptr;
  if (problem) {
    std::fprintf(stderr, "viewer: %s: %s\n", ModelFile.c_str(), problem);
    return 2;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  UseLargePagesForModels();
  if (const std::optional<int> end = ParseArguments(argc, argv)) return *end;
  try {
    return Run();
  } catch (const std::exception& e) {
    // An error that escapes ends the program with the report in a message box.
    std::string report = UnhandledErrorReport(e);
#ifndef _WIN32
    // The box takes Windows-1252 text (MessageBoxA), and the model's name in
    // the report is the system's UTF-8: it goes in as the 1252 characters it
    // holds, rather than be shown as mojibake.
    const std::string quoted = "\"" + ModelFile + "\"";
    for (size_t at = report.find(quoted); at != report.npos; at = report.find(quoted, at + 1))
      report.replace(at, quoted.size(), "\"" + platform::Utf8ToLatin1(ModelFile) + "\"");
#endif
    MessageBoxA(0, report.c_str(), "Error", MB_OK | MB_ICONERROR);
    return kUnhandledErrorExitCode;
  }
}
