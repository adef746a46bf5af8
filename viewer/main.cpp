// The viewer: asks whether to go full screen, opens the framework's window and
// draws a model (cristallo1.3ds unless one is named) every frame, lit by one
// point light, until Escape or close. Left drags turn the model, right drags
// move it nearer or farther. A model whose skeleton has key frames plays
// them (viewer/playback.h), with keys to pause, step and change the speed.
#include <GL/gl.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "glwindow/glwindow.h"
#include "glwindow/lights.h"
#include "glwindow/view.h"
#include "modellib/errors.h"
#include "modellib/fit.h"
#include "modellib/io/large_pages.h"
#include "modellib/io/text.h"
#include "modellib/scene.h"
#include "modellib/scene_look.h"
#include "modellib/version.h"
#include "platform/win32.h"
#include "tools/support/model_files.h"
#include "tools/support/tool_errors.h"
#ifndef _WIN32
#include "platform/codepage.h"
#endif
#include "viewer/animation.h"
#include "viewer/playback.h"
#include "viewer/skeleton_animation.h"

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
// A model the user named is shown as its modelling program shaded it
// (smoothing groups, textures); the default model keeps the plain drawing.
bool Named = false;
bool Textures = true;
std::vector<std::string> TexturePath;
// --frame N: start paused there.
std::optional<double> StartFrame;
// The model's motion, when it has one, and the player that picks its frame.
std::unique_ptr<TViewerAnimation> Animation;
std::optional<TPlayback> Playback;
std::string ShownTitle;
// The frame the model was last posed at (none yet): a paused motion is not
// posed again every frame.
double ShownFrame = std::numeric_limits<double>::quiet_NaN();

constexpr double kFarPlane = 100.0;
constexpr const char* kTitle = "Caricamento di un modello 3DS";

// Seconds on a monotonic clock: playback follows it, not the drawing.
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void OpenGL_Texture() {}

void OpenGL_CreateList() {
  OpenGL_Texture();
  if (FileEnding(ModelFile) == ".bvh" || ContentFormat == TModelFormat::Skeleton) {
    LoadSkeletonModel(Model, ModelFile);
  } else if (ContentFormat == TModelFormat::None) {
    Model.LoadModel3DS(0.25f, ModelFile);
  } else {
    // LoadModel3DS's steps, with the reader the content chose.
    Model.FileName = ModelFile;
    Model.FCreatedScenes.push_back(std::make_unique<TGLTall3DSMesh>());
    Model.Scene = Model.FCreatedScenes.back().get();
    Model.Scene->FMasterScale = 0.25f;
    LoadModelFile(*Model.Scene, ModelFile, ContentFormat);
  }
  Animation = MakeAnimation(Model);
  if (Named && Model.Scene) {
    // A model that does not move is only drawn from now on, so its look may
    // take the place of the arrays its normals are made from.
    auto look = std::make_shared<TSceneLook>(Animation ? MakeSceneLook(*Model.Scene)
                                                       : MakeSceneLookForDrawing(*Model.Scene));
    if (Textures) LoadSceneTextures(*Model.Scene, *look, ModelFile, TexturePath);
    Model.FLook = look;
    PrintWarnings(TToolName{"viewer", "viewer [MODEL]"}, ModelFile, Model.Scene->FWarnings);
  }
  TSceneBounds bounds;
  // Framed for the first view; turning it later keeps its size. A moving
  // model is framed over its whole motion, so it never leaves the view.
  const bool fit = Fit || (Animation && Animation->AlwaysFit());
  if (fit && Model.Scene &&
      (Animation ? Animation->MotionBounds(&bounds) : SceneBounds(*Model.Scene, &bounds))) {
    TFitView view;
    if (Height > 0) view.Aspect = double(Width) / Height;
    ModelFit = FitBoxToView(bounds, view);
  }
  const std::optional<TMotionRange> range =
      Animation ? Animation->Range() : std::optional<TMotionRange>();
  if (range) {
    Playback.emplace(*range, Now());
    if (StartFrame) Playback->PauseAt(*StartFrame, Now());
  } else if (StartFrame) {
    std::fprintf(stderr, "viewer: %s: no key frames to show; --frame is ignored\n",
                 ModelFile.c_str());
  }
}

// A key pressed since the last look (auto-repeat presses it again).
bool Pressed(UINT key) {
  if (!SetKey[key]) return false;
  SetKey[key] = false;
  return true;
}

void OpenGL_Draw2D() {
  OpenGL_I2D(0.0, 0.0, 0.0, 0.0);
  SetPosXY(0.0f, 0.0f);
  OpenGL_Init(kFarPlane, 0.0, 0.0, 0.0, 0.0);
}

void OpenGL_Mouse2D() {}

void OpenGL_Keyboard() {
  if (!Playback) return;
  const double now = Now();
  if (Pressed(VK_SPACE)) Playback->TogglePause(now);
  if (Pressed(VK_RIGHT)) Playback->Step(1, now);
  if (Pressed(VK_LEFT)) Playback->Step(-1, now);
  if (Pressed(VK_HOME)) Playback->Home(now);
  // + and - on the main keys (their own keys on many layouts, shifted = and
  // - on others) and on the keypad. Both keys of a pair are asked, so that
  // neither keeps a press for the next frame.
  const bool plusMain = Pressed(VK_OEM_PLUS), plusPad = Pressed(VK_ADD);
  const bool minusMain = Pressed(VK_OEM_MINUS), minusPad = Pressed(VK_SUBTRACT);
  if (plusMain || plusPad) Playback->Faster(now);
  if (minusMain || minusPad) Playback->Slower(now);
}

// Poses the model at the player's frame and names the frame in the title.
void OpenGL_Animate() {
  if (!Animation || !Playback) return;
  const double now = Now();
  const double frame = Playback->Frame(now);
  if (frame != ShownFrame) {
    Animation->ShowFrame(frame);
    // The pose moved the vertices, or put other meshes in the scene's
    // place: the shading follows them.
    if (Model.FLook && Model.Scene) RefreshCornerNormals(*Model.Scene, *Model.FLook);
    ShownFrame = frame;
  }
  const std::string title = std::string(kTitle) + " - " + Playback->Label(now);
  if (title != ShownTitle) {
    SetWindowTextA(hWindow, title.c_str());
    ShownTitle = title;
  }
}

void DrawModel() {
  if (Animation) {
    Animation->Draw();
  } else {
    Model.PutModel3DS();
  }
}

void OpenGL_Draw() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  OpenGL_Draw2D();
  OpenGL_Mouse2D();
  OpenGL_Keyboard();
  OpenGL_Animate();
  glTranslatef(0.0f, -8.0f, -80.0f);
  glRotatef(0.0f, 1.0f, 0.0f, 0.0f);
  PutGLPointLight(GL_LIGHT0, 0.0f, 0.0f, 10.0f, 0.0f, 0.1f);
  SetGLNewMat(0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.15f, 0.15f, 0.15f, 0.1f, 0.1f, 0.1f, 50.0f);
  glPushMatrix();
  // Fitted, the model turns about its own centre, put at the view's centre.
  if (ModelFit) glTranslatef(0.0f, 8.0f, 0.0f);
  SetGLMouseMove(GL_M0, 2);
  if (ModelFit) ApplyFit(*ModelFit);
  DrawModel();
  glPopMatrix();
}

int Run() {
  // 0 means the question could not be asked: never go full screen unasked.
  const int answer =
      MessageBoxA(0, "Settare lo schermo intero?  ", "Video!", MB_YESNO | MB_ICONQUESTION);
  FullScreen = answer != IDNO && answer != 0;
  OGLWindowSetting(ARROW, "", GENERIC, "");
  CreateOGLWindow(kTitle, 800, 600, 32, FullScreen);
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

constexpr const char* kUsage =
    "usage: viewer [--fit] [--frame N] [--no-textures] [--texture-path DIR] [MODEL]\n";

// A whole-text number in C notation ("12", "2.5"), whatever the locale.
std::optional<double> ParseNumber(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

void PrintHelp() {
  std::printf(
      "%s\n"
      "Shows MODEL (a .3ds, .txt MilkShape 3D ASCII, .ms3d, .bin or .bvh file; by default\n"
      "cristallo1.3ds in the working directory, which may be missing; a file\n"
      "whose name has none of these endings is read by the mark at its start) in an\n"
      "800 x 600 window or full screen. Left drag turns the model, right drag\n"
      "moves it nearer or farther, Escape ends. A named MODEL is shaded as its\n"
      "modelling program showed it: smooth across its smoothing groups and with\n"
      "its materials' texture images (a warning names each one not found).\n"
      "\n"
      "A model whose skeleton has key frames plays them in a loop, following the\n"
      "clock: a BVH file at its own Frame Time, drawn as its bones (a line from\n"
      "each joint to its parent, a point at each joint) and framed to fill the\n"
      "view over its whole motion; a MilkShape model at 24 frames a second, its\n"
      "meshes posed at every frame. The window title ends with the frame shown,\n"
      "\"frame N / M\". While it plays:\n"
      "  Space        pause or resume\n"
      "  Right, Left  one frame on or back (and pause)\n"
      "  Home         the first frame\n"
      "  +, -         twice or half the speed (1/64 to 64 times)\n"
      "\n"
      "  --fit      scale and centre the model to fill the view, whatever its size\n"
      "             (a moving model over its whole motion)\n"
      "  --frame N  start paused at frame N, numbered as the file numbers its\n"
      "             frames (a BVH file's first frame is 1), as modelshot's --frame\n"
      "  --no-textures  draw textured materials in their colour\n"
      "  --texture-path DIR  also look for texture images in DIR (repeatable)\n"
      "  --help     this text\n"
      "  --version  the program's name and version\n"
      "\n"
      "Exit status: 0 after a normal end; 2 for a usage error or a MODEL that is\n"
      "missing or has an ending no reader takes.\n",
      kUsage);
}

// The command line; returns an exit code when the run ends here.
std::optional<int> ParseArguments(int argc, char** argv) {
  bool optionsEnded = false, named = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--help" || arg == "-h") {
        PrintHelp();
        return 0;
      }
      if (arg == "--version") {
        std::printf("viewer %s\n", CRISTALLO_VERSION);
        return 0;
      }
      if (arg == "--fit") {
        Fit = true;
      } else if (arg == "--no-textures") {
        Textures = false;
      } else if (arg == "--texture-path" && i + 1 < argc) {
        TexturePath.emplace_back(argv[++i]);
      } else if (arg.rfind("--texture-path=", 0) == 0) {
        TexturePath.push_back(arg.substr(15));
      } else if (arg == "--frame" || arg.rfind("--frame=", 0) == 0) {
        std::string value;
        if (arg != "--frame") {
          value = arg.substr(8);
        } else if (i + 1 < argc) {
          value = argv[++i];
        } else {
          std::fprintf(stderr, "viewer: --frame needs a value\n%s", kUsage);
          return 2;
        }
        StartFrame = ParseNumber(value);
        if (!StartFrame) {
          std::fprintf(stderr, "viewer: --frame wants a frame number, not \"%s\"\n%s",
                       value.c_str(), kUsage);
          return 2;
        }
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
    Named = true;
    ModelFile = arg;
  }
  if (!named) return std::nullopt;
  // A model the user named is checked before anything opens: unlike the
  // default one, its absence is a mistake worth reporting.
  std::error_code ec;
  const auto status = std::filesystem::status(ModelFile, ec);
  const std::string ending = FileEnding(ModelFile);
  const bool knownEnding = ending == ".3ds" || ending == ".txt" || ending == ".bin" ||
                           ending == ".bvh" || HasFileEnding(ModelFile, ".ms3d");
  const bool regular = std::filesystem::is_regular_file(status);
  if (!knownEnding && regular) ContentFormat = FormatOfContent(ModelFile);
  const char* problem = !std::filesystem::exists(status)        ? "no such file"
                        : std::filesystem::is_directory(status) ? "is a directory"
                        : !knownEnding && ContentFormat == TModelFormat::None
                            ? "no reader for this ending (read are .3ds, .txt, .ms3d, .bin, .bvh)"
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
