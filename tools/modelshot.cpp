// modelshot: draws a model file the way the viewer shows it and saves the
// picture as PNG, without showing a window. For thumbnails, documentation
// and image tests.
#include <GL/gl.h>
#ifdef _WIN32
// There is no libpng for mingw-w64; stb's writer is one header (compiled in
// the model library, which encodes texture images with it).
#include <stb_image_write.h>
#else
#include <png.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "glwindow/glwindow.h"
#include "glwindow/lights.h"
#include "glwindow/view.h"
#include "modellib/fit.h"
#include "modellib/errors.h"
#include "modellib/io/large_pages.h"
#include "modellib/io/output_file.h"
#include "modellib/scene.h"
#include "modellib/scene_look.h"
#include "modellib/skeleton/bone_figure.h"
#include "modellib/skeleton/keyframed_scene.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/posed_scene.h"
#include "modellib/skeleton/skeleton.h"
#include "modellib/io/text.h"
#include "platform/offscreen.h"
#ifndef _WIN32
#include "platform/egl/surfaceless.h"
#endif
#include "tools/support/model_files.h"
#include "tools/support/texture_options.h"
#include "tools/support/tool_errors.h"
#include "tools/support/tool_run.h"

namespace {

constexpr TToolName kTool{
    "modelshot",
    "modelshot MODEL OUT.png [--size WxH] [--rotate X,Y] [--depth D] [--colours] [--frame N]"
    " [--fit] [--thumbnail N] [--no-display] [--strict] [--no-textures] [--texture-path DIR]"};

constexpr int kExitWritten = 0;

constexpr int kMaxSide = 8192;

// What the viewer uses (its window, scale, projection and scene set-up).
constexpr int kViewerWidth = 800, kViewerHeight = 600;
constexpr float kModelScale = 0.25f;
constexpr double kFarPlane = 100.0;

struct Options {
  std::string Model, Out;
  int Width = kViewerWidth, Height = kViewerHeight;
  float XRot = 0, YRot = 0, Depth = 0;
  bool Colours = false;
  bool Fit = false;
  bool Strict = false;
  bool NoDisplay = false;
  bool Thumbnail = false;
  std::optional<double> Frame;
  TTextureOptions Textures;
};

void PrintHelp() {
  std::printf(
      "usage: modelshot MODEL OUT.png [--size WxH] [--rotate X,Y] [--depth D] [--colours]\n"
      "                 [--frame N] [--fit] [--thumbnail N] [--no-display] [--strict]\n"
      "                 [--no-textures] [--texture-path DIR]\n"
      "\n"
      "Draws MODEL as the viewer shows it and writes the picture to OUT.png (RGB,\n"
      "8 bits a channel). The reader is picked by the ending of the name, in any\n"
      "letter case: %s; where it names none, by the\n"
      "file's first bytes (as a file manager recognises model files).\n"
      "The picture uses the viewer's set-up: a 45 degree perspective with the far\n"
      "plane at 100, the scene moved to (0, -8, -80), its one light above the model,\n"
      "its fixed grey material, front faces culled, 3DS models at scale 0.25, on a\n"
      "black background. The light's marker point is not drawn. Surfaces are shaded\n"
      "as the modelling program showed them: smooth across the faces of a smoothing\n"
      "group (3DS), with the normals the file stores (MilkShape, .bin), and textured\n"
      "where a material's image is found (a warning names each one that is not).\n"
      "\n"
      "Options:\n"
      "  --size WxH     picture size in pixels (default 800x600, the viewer's window;\n"
      "                 each side 1 to %d)\n"
      "  --rotate X,Y   view angles in degrees, as a left drag in the viewer sets them:\n"
      "                 X turns about the horizontal axis, Y about the vertical one\n"
      "  --depth D      view distance as a right drag sets it: positive moves the\n"
      "                 model away, negative brings it nearer (default 0)\n"
      "  --colours      let each material's own colour and opacity reach the lit\n"
      "                 surface (colour material), so translucent parts show blended\n"
      "                 over opaque ones; faces without a material stay grey\n"
      "  --frame N      pose the model at frame N: a 3DS file by its keyframer (its\n"
      "                 nodes, instances and hide track), others by the skeleton's\n"
      "                 key frames (frames as the\n"
      "                 file numbers them: a BVH file's first frame is 1; between\n"
      "                 keys interpolated, before the first and after the last the\n"
      "                 end key holds) and draw the meshes skinned to it\n"
      "  --fit          scale and centre the model so that it fills the view,\n"
      "                 whatever its size; it turns about its own centre\n"
      "  --thumbnail N  a thumbnail: N x N pixels, framed as --fit does, a skinned\n"
      "                 mesh in its bind pose unless --frame is given\n"
      "  --no-display   draw without any display server (EGL, surfaceless), even\n"
      "                 where an X display could be opened\n"
      "%s"
      "%s"
      "  --strict       a model whose load had warnings (see below) is not drawn:\n"
      "                 exit status 1\n"
      "  --help         this text\n"
      "  --version      the program's name and version\n"
      "\n"
      "A file with a skeleton and no meshes (BVH) is drawn as its bones: a line from\n"
      "each joint to its parent, in the bind pose or at --frame N, scaled and centred\n"
      "to fill the view.\n"
      "\n"
      "It shows no window. Where an X display can be opened it draws there with\n"
      "GLX, like any OpenGL program on X11; where none can (DISPLAY unset, as on a\n"
      "build machine, in a container or in a file manager's thumbnailer), or with\n"
      "--no-display, it draws with Mesa's EGL and no display server at all. On\n"
      "the same machine both give the same picture.\n"
      "\n"
      "OUT.png is written whole or not at all: to a new file beside it, which then\n"
      "replaces the old one (through a symbolic link: the link's target). A named\n"
      "pipe, a character device or \"-\" (standard output) is written to directly.\n"
      "A model that loads but is not whole or not consistent is drawn as far as it\n"
      "was read, with \"modelshot: MODEL: warning: MESSAGE\" on standard error.\n"
      "\n"
      "Exit status: 0 when the picture was written; 1 when the model failed to load\n"
      "(\"modelshot: FILE: TYPE: MESSAGE (at byte N)\"), holds nothing to draw, or\n"
      "the picture could not be drawn or written (nothing is written then); 2 for a\n"
      "usage error, a missing file or a name whose ending no reader takes.\n",
      ReadableEndings().c_str(), kMaxSide, kNoTexturesHelp, kTexturePathHelp);
}

// A whole-text float in C notation ("1.5", "-30", "2e1"), whatever the
// locale.
std::optional<float> ParseFloat(const std::string& text) {
  float value = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> ParseSide(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos)
    return std::nullopt;
  const int value = std::atoi(text.c_str());
  if (value < 1 || value > kMaxSide) return std::nullopt;
  return value;
}

// Splits "AxB" at the separator into two non-empty halves.
bool SplitPair(const std::string& text, char separator, std::string* a, std::string* b) {
  const size_t at = text.find(separator);
  if (at == text.npos || text.find(separator, at + 1) != text.npos) return false;
  *a = text.substr(0, at);
  *b = text.substr(at + 1);
  return true;
}

// Parses the command line; returns an exit code when the run ends here.
std::optional<int> ParseArguments(int argc, char** argv, Options* o) {
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return kExitWritten;
    }
    if (arg == "--version") return PrintVersion(kTool);
    if (arg == "--colours" || arg == "--colors") {
      o->Colours = true;
      continue;
    }
    if (arg == "--fit") {
      o->Fit = true;
      continue;
    }
    if (arg == "--strict") {
      o->Strict = true;
      continue;
    }
    if (arg == "--no-display") {
      o->NoDisplay = true;
      continue;
    }
    switch (TakeTextureOption(argc, argv, i, o->Textures, true)) {
      case TOptionTaken::Yes:
        continue;
      case TOptionTaken::MissingValue:
        return UsageError(kTool, arg + " needs a value");
      case TOptionTaken::No:
        break;
    }
    // Options with a value: "--name value" or "--name=value".
    std::string value;
    const size_t equals = arg.find('=');
    if (equals != arg.npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
    } else if (arg == "--size" || arg == "--rotate" || arg == "--depth" || arg == "--frame" ||
               arg == "--thumbnail") {
      if (i + 1 >= argc) return UsageError(kTool, arg + " needs a value");
      value = argv[++i];
    }
    std::string a, b;
    if (arg == "--size") {
      std::optional<int> w, h;
      if (SplitPair(value, 'x', &a, &b)) w = ParseSide(a), h = ParseSide(b);
      if (!w || !h)
        return UsageError(kTool, "--size wants WxH, each side 1 to " + std::to_string(kMaxSide) +
                                     ", not \"" + value + "\"");
      o->Width = *w, o->Height = *h;
    } else if (arg == "--thumbnail") {
      const std::optional<int> side = ParseSide(value);
      if (!side)
        return UsageError(kTool, "--thumbnail wants a size in pixels, 1 to " +
                                     std::to_string(kMaxSide) + ", not \"" + value + "\"");
      o->Width = o->Height = *side;
      o->Fit = o->Thumbnail = true;
    } else if (arg == "--rotate") {
      std::optional<float> x, y;
      if (SplitPair(value, ',', &a, &b)) x = ParseFloat(a), y = ParseFloat(b);
      if (!x || !y)
        return UsageError(kTool, "--rotate wants X,Y in degrees, not \"" + value + "\"");
      o->XRot = *x, o->YRot = *y;
    } else if (arg == "--depth") {
      const std::optional<float> d = ParseFloat(value);
      if (!d) return UsageError(kTool, "--depth wants a number, not \"" + value + "\"");
      o->Depth = *d;
    } else if (arg == "--frame") {
      const std::optional<float> f = ParseFloat(value);
      if (!f) return UsageError(kTool, "--frame wants a frame number, not \"" + value + "\"");
      o->Frame = *f;
    } else {
      return UsageError(kTool, "unknown option " + arg);
    }
  }
  if (files.size() != 2)
    return UsageError(kTool, files.size() < 2 ? "a model and an output file are needed"
                                              : "one model and one output file at a time");
  o->Model = files[0];
  o->Out = files[1];
  return std::nullopt;
}

// The first skeleton with bones, or none.
const TGLSkeleton* DrawnSkeleton(const TGLTall3DSMesh& scene) {
  for (const TGLSkeleton* skeleton : scene.FSkeleton) {
    if (skeleton && !skeleton->FBone.empty()) return skeleton;
  }
  return nullptr;
}

// Whether any mesh has a face to draw: a 3DS camera, light or faceless object
// is a mesh too, and drawing only those gives an empty picture.
bool HasFaces(const TGLTall3DSMesh& scene) {
  for (int32_t i = 0; i < scene.FNumMeshes && static_cast<size_t>(i) < scene.FMesh.size(); ++i) {
    const TGL3DSMesh* mesh = scene.FMesh[static_cast<size_t>(i)];
    if (mesh && mesh->FNumIndices >= 3 && mesh->FNumVertex > 0) return true;
  }
  return false;
}

// The bones as lines from each joint to its parent, the skeleton centred and
// scaled so that its largest extent spans 40 units at the scene's place.
void DrawBones(const TGLSkeleton& skeleton, const std::optional<double>& frame) {
  const std::vector<CLSMatrix> pose = frame ? PoseAt(skeleton, *frame) : BindPose(skeleton);
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (size_t i = 0; i < pose.size(); ++i) {
    for (int a = 0; a < 3; ++a) {
      const float v = pose[i].m_Matrix[12 + a];
      lo[a] = i == 0 ? v : std::min(lo[a], v);
      hi[a] = i == 0 ? v : std::max(hi[a], v);
    }
  }
  const float extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
  const float scale = extent > 0 && std::isfinite(extent) ? 40.0f / extent : 1.0f;
  glPushMatrix();
  glTranslatef(0.0f, 8.0f, 0.0f);  // the centre of the view, not the viewer's floor
  glScalef(scale, scale, scale);
  glTranslatef(-(lo[0] + hi[0]) / 2, -(lo[1] + hi[1]) / 2, -(lo[2] + hi[2]) / 2);
  RenderBones(pose, BoneParents(skeleton));
  glPopMatrix();
}

// The viewer's frame for one model, into the current context.
void Draw(TGL3DSModel& model, const Options& o) {
  Width = o.Width;  // the framework's window size, read by its helpers
  Height = o.Height;
  OpenGL_Init(kFarPlane, 0.0, 0.0, 0.0, 0.0);
  SetGLRefractive();
  SetGLLight(GL_LIGHT0, 0.0f, 0.0f, 0.0f, 0.1f);
  if (o.Colours) {
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(0.2f, 0.2f, 0.2f, 1.0f);  // the viewer's grey, for faces without a material
  }

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  glTranslatef(0.0f, -8.0f, -80.0f);
  // Where the viewer's point light goes each frame, without its marker.
  const float light[4] = {0.0f, 10.0f, 0.0f, 0.1f};
  glLightfv(GL_LIGHT0, GL_POSITION, light);
  SetGLNewMat(0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.15f, 0.15f, 0.15f, 0.1f, 0.1f, 0.1f, 50.0f);
  XRot = o.XRot;
  YRot = o.YRot;
  Depth = o.Depth;
  const TGLSkeleton* bones = !HasFaces(*model.Scene) ? DrawnSkeleton(*model.Scene) : nullptr;
  TSceneBounds bounds;
  const bool fit = o.Fit && !bones && SceneBounds(*model.Scene, &bounds);
  glPushMatrix();
  // Fitted, the model turns about its own centre, put at the view's centre.
  if (fit) glTranslatef(0.0f, 8.0f, 0.0f);
  SetGLMouseMove(GL_M0, 2);
  if (fit) {
    TFitView view;
    view.Aspect = double(o.Width) / o.Height;
    view.XRot = o.XRot;
    view.YRot = o.YRot;
    ApplyFit(FitBoxToView(bounds, view));
  }
  if (bones) {
    DrawBones(*bones, o.Frame);
  } else {
    model.PutModel3DS();
  }
  glPopMatrix();
}

// The display's offscreen context, or where there is none (or with
// --no-display) one that needs no display server. A display that opens but
// cannot draw offscreen (an X server without GLX) falls back too: the
// renderer is the same, so the picture is.
std::unique_ptr<platform::OffscreenContext> CreateContext(const Options& o, std::string* error) {
#ifdef _WIN32
  // WGL needs no display server.
  return platform::CreateOffscreenContext(o.Width, o.Height, error);
#else
  std::string displayError;
  if (!o.NoDisplay) {
    if (auto context = platform::CreateOffscreenContext(o.Width, o.Height, &displayError))
      return context;
  }
  std::string surfacelessError;
  if (auto context = platform::CreateOffscreenContext(o.Width, o.Height, &surfacelessError,
                                                      platform::MakeSurfacelessOffscreen))
    return context;
  *error = o.NoDisplay ? surfacelessError : displayError + "; without it: " + surfacelessError;
  return nullptr;
#endif
}

// RGB pixels, rows from the top, as PNG bytes; empty when the encoder fails.
std::string PngBytes(int width, int height, const std::vector<uint8_t>& rgb) {
  std::string bytes;
#ifdef _WIN32
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &bytes, width, height, 3, rgb.data(), width * 3))
    bytes.clear();
#else
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (png_image_write_get_memory_size(png, size, 0, rgb.data(), 0, nullptr)) {
    bytes.resize(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, rgb.data(), 0, nullptr))
      size = 0;
    bytes.resize(size);
  }
  png_image_free(&png);
#endif
  return bytes;
}

// Raises ModelError (output_file.h) when the picture cannot be written.
void WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> rgb;
  rgb.reserve(rgba.size() / 4 * 3);
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i + 3]);
  const std::string png = PngBytes(width, height, rgb);
  if (png.empty()) throw ModelError("EncodeError", "the picture could not be encoded as PNG");
  WriteOutputFile(path, png);
}

}  // namespace

static int Run(int argc, char** argv) {
  UseLargePagesForModels();
  Options o;
  if (const std::optional<int> end = ParseArguments(argc, argv, &o)) return *end;

  if (const std::string problem = InputFileProblem(o.Model); !problem.empty())
    return FileError(kTool, o.Model, problem);
  TModelFormat format = FormatOf(o.Model);
  if (!CanLoad(format)) format = FormatOfContent(o.Model);
  if (!CanLoad(format))
    return FileError(kTool, o.Model,
                     "no reader for this ending (read are " + ReadableEndings() +
                         ") and no model file's mark at its start",
                     kExitUsage);

  // Loaded before any GL exists: loading needs none, and a bad file then
  // fails without a display.
  auto scene = std::make_unique<TGLTall3DSMesh>();
  scene->FMasterScale = kModelScale;
  try {
    LoadModelFile(*scene, o.Model, format);
  } catch (const std::exception& e) {
    PrintWarnings(kTool, o.Model, scene->FWarnings);
    return ReportFailure(kTool, o.Model, e);
  }
  PrintWarnings(kTool, o.Model, scene->FWarnings);
  if (o.Strict && !scene->FWarnings.empty())
    return FileError(kTool, o.Model, "the load had warnings (--strict); nothing written",
                     kExitFailed);
  if (!HasFaces(*scene) && !DrawnSkeleton(*scene))
    return FileError(kTool, o.Model, "no meshes to draw", kExitFailed);
  // A 3DS keyframer places its meshes itself (instances, hierarchy, hide);
  // a skinned mesh is moved by its skeleton. A thumbnail shows a skinned mesh
  // as it was made, not in the bone space loading leaves its vertices in.
  std::optional<TKeyframedScene> keyframed;
  if (o.Frame && scene->FKeyframer) {
    keyframed.emplace(*scene);
    try {
      keyframed->SetFrame(*o.Frame);
    } catch (const std::exception& e) {
      return ReportFailure(kTool, o.Model, e);
    }
  } else if (o.Frame) {
    TPosedScene(*scene).PoseAt(*o.Frame);
  } else if (o.Thumbnail) {
    TPosedScene(*scene).ShowBindPose();
  }

  std::string error;
  std::unique_ptr<platform::OffscreenContext> context = CreateContext(o, &error);
  if (!context) {
    std::fprintf(stderr, "%s: %s\n", kTool.Program, error.c_str());
    return kExitFailed;
  }
  TGL3DSModel model;
  model.Scene = scene.get();
  model.FileName = o.Model;
  // One picture of the scene as it now stands: nothing else reads it.
  auto look = std::make_shared<TSceneLook>(MakeSceneLookForDrawing(*scene));
  const size_t loadWarnings = scene->FWarnings.size();
  if (o.Textures.Textures) LoadSceneTextures(*scene, *look, o.Model, o.Textures.SearchPath);
  model.FLook = look;
  // The texture images not found or not usable, after the load's own.
  const std::vector<std::string> textureWarnings(
      scene->FWarnings.begin() + static_cast<std::ptrdiff_t>(loadWarnings), scene->FWarnings.end());
  PrintWarnings(kTool, o.Model, textureWarnings);
  if (o.Strict && !textureWarnings.empty()) {
    model.Scene = nullptr;
    scene.reset();
    return FileError(kTool, o.Model, "the textures had warnings (--strict); nothing written",
                     kExitFailed);
  }
  Draw(model, o);
  const std::vector<uint8_t> pixels = context->ReadPixels();
  // Textured materials release their GL names, so the scene goes while the
  // context is still current.
  model.Scene = nullptr;
  keyframed.reset();
  scene.reset();
  context.reset();
  if (pixels.empty()) {
    std::fprintf(stderr, "%s: cannot read the drawn picture back\n", kTool.Program);
    return kExitFailed;
  }
  try {
    WritePng(o.Out, o.Width, o.Height, pixels);
  } catch (const std::exception& e) {
    return ReportFailure(kTool, o.Out, e);
  }
  return kExitWritten;
}

int main(int argc, char** argv) {
  return RunTool(kTool, argc, argv, Run);
}
