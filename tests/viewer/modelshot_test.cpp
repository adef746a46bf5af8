// modelshot, the viewer's picture without a window: the same picture as the
// viewer's window, the view options, material colours with --colours, and
// its command-line errors.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/rigid.h"
#include "tests/support/run_program.h"
#include "tests/support/scene_3ds.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/viewer_session.h"
#include "tests/viewer/sample_model.h"

namespace {

using viewersession::Describe;
using viewersession::Picture;

const std::string kModelshot = MODELSHOT_PROGRAM;

bool ReadPng(const std::string& path, x11harness::Image* image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) return false;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->rgb.clear();
  for (size_t i = 0; i + 2 < bytes.size(); i += 3)
    image->rgb.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
  return true;
}

// A square facing the viewer, centred where the viewer's scene translation
// puts the middle of the window (file axes, Z up, at the viewer's scale of
// 0.25), drawn from both sides.
T3DSObjectDesc Square(const std::string& name, const std::string& material, float x0, float x1,
                      float y) {
  T3DSObjectDesc o;
  o.Name = name;
  o.Vertices = {{x0, y, 0}, {x1, y, 0}, {x1, y, 64}, {x0, y, 64}};
  o.Faces = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
  o.Groups = {{material, {0, 1, 2, 3}}};
  return o;
}

// An opaque red square behind a translucent blue one that covers its right
// half and reaches further right.
std::string RedBehindBlue() {
  T3DSFileDesc file;
  T3DSMaterialDesc red, blue;
  red.Name = "Red";
  red.Ambient = red.Diffuse = {255, 0, 0};
  blue.Name = "Blue";
  blue.Ambient = blue.Diffuse = {0, 0, 255};
  blue.TransparencyPercent = 50;
  file.Materials = {red, blue};
  file.Objects = {Square("Back", "Red", -60, 20, -40), Square("Front", "Blue", -20, 60, 40)};
  return Write3DS(file);
}

class Modelshot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x11harness::Available());
    ASSERT_TRUE(std::filesystem::exists(kModelshot)) << kModelshot;
    ASSERT_FALSE(ViewerSampleModel().empty()) << "cannot read viewer/cristallo1.3ds";
  }

  // Runs modelshot with these arguments; the picture goes to Out().
  TProgramRun Run(const std::vector<std::string>& args) {
    return RunProgram(kModelshot, args, 60000);
  }
  std::string Out(const std::string& name = "out.png") const {
    return (FFolder.Path() / name).string();
  }
  x11harness::Image Shot(const std::vector<std::string>& args, const std::string& name) {
    std::vector<std::string> all = {FModel, Out(name)};
    all.insert(all.end(), args.begin(), args.end());
    const TProgramRun r = Run(all);
    EXPECT_EQ(r.Exit, 0) << r.Err;
    x11harness::Image image;
    EXPECT_TRUE(ReadPng(Out(name), &image)) << name;
    // Kept for a person to look at when a test fails.
    std::error_code ec;
    std::filesystem::copy_file(Out(name),
                               std::filesystem::temp_directory_path() / ("modelshot_test_" + name),
                               std::filesystem::copy_options::overwrite_existing, ec);
    return image;
  }

  TScratchDir FFolder;
  std::string FModel;
};

TEST_F(Modelshot, DrawsTheSamePictureAsTheViewersWindow) {
  FFolder.Write("cristallo1.3ds", ViewerSampleModel());
  FModel = (FFolder.Path() / "cristallo1.3ds").string();
  const x11harness::Image shot = Shot({}, "shot.png");
  EXPECT_EQ(shot.width, 800);
  EXPECT_EQ(shot.height, 600);

  viewersession::ViewerSession viewer;
  ASSERT_TRUE(viewer.Start(VIEWER_PROGRAM, FFolder.Path().string()));
  ASSERT_TRUE(viewer.Answer(false));
  ASSERT_NE(viewer.WaitForWindow(), 0u);
  x11harness::Image window;
  ASSERT_TRUE(viewer.Screenshot(&window));
  x11harness::SavePng(
      window, (std::filesystem::temp_directory_path() / "modelshot_test_window.png").string());
  viewer.PressEscape();
  EXPECT_EQ(viewer.Wait().exitCode, 0);

  // Only the light's marker point, which modelshot leaves out, may differ;
  // shading may round differently by one step between the two drawables.
  EXPECT_GT(Describe(shot).Lit, 5000);
  EXPECT_LE(viewersession::Difference(shot, window, 2) * 800 * 600, 4);
}

TEST_F(Modelshot, SizeRotationAndDepthChangeThePicture) {
  FFolder.Write("model.3ds", ViewerSampleModel());
  FModel = (FFolder.Path() / "model.3ds").string();
  const x11harness::Image plain = Shot({"--size", "320x240"}, "plain.png");
  ASSERT_EQ(plain.width, 320);
  ASSERT_EQ(plain.height, 240);
  const Picture p = Describe(plain);
  EXPECT_NEAR((p.Left + p.Right) / 2, 160, 20);
  EXPECT_NEAR((p.Top + p.Bottom) / 2, 120, 20);

  const x11harness::Image turned = Shot({"--size=320x240", "--rotate", "30,80"}, "turned.png");
  EXPECT_GT(viewersession::Difference(plain, turned), 0.01);

  const Picture farther = Describe(Shot({"--size", "320x240", "--depth", "40"}, "far.png"));
  const Picture nearer = Describe(Shot({"--size", "320x240", "--depth=-20"}, "near.png"));
  EXPECT_LT(farther.Height(), p.Height() * 0.8);
  EXPECT_GT(nearer.Height(), p.Height() * 1.2);
}

TEST_F(Modelshot, ColoursLetMaterialColourAndOpacityReachTheSurface) {
  FFolder.Write("squares.3ds", RedBehindBlue());
  FModel = (FFolder.Path() / "squares.3ds").string();
  const x11harness::Image grey = Shot({}, "grey.png");
  const x11harness::Image coloured = Shot({"--colours"}, "coloured.png");
  const auto at = [](const x11harness::Image& image, int x, int y) {
    const uint32_t p = image.rgb[static_cast<size_t>(y) * image.width + x];
    return std::vector<int>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
  };
  // Columns of the red square alone (file X -40), of both (X 0) and of the
  // blue one alone (X 40), projected as the viewer does.
  const int y = 300, redOnly = 320, both = 400, blueOnly = 500;
  for (int x : {redOnly, both, blueOnly}) {
    const std::vector<int> g = at(grey, x, y);
    EXPECT_GT(g[0], 8) << "drawn at " << x;
    EXPECT_EQ(g[0], g[1]) << "the viewer's grey at " << x;
    EXPECT_EQ(g[1], g[2]) << "the viewer's grey at " << x;
  }
  const std::vector<int> r = at(coloured, redOnly, y), rb = at(coloured, both, y),
                         b = at(coloured, blueOnly, y);
  EXPECT_GT(r[0], 3 * std::max(r[1], r[2])) << "red";
  EXPECT_GT(b[2], 2 * std::max(b[0], b[1])) << "blue";
  // Blue at half opacity over red: both show, the red dimmed.
  EXPECT_GT(rb[0], 2 * rb[1]);
  EXPECT_GT(rb[2], 2 * rb[1]);
  EXPECT_LT(rb[0], r[0]);
}

TEST_F(Modelshot, RefusesBadArgumentsAndReportsLoadErrors) {
  FModel = FFolder.Write("model.3ds", ViewerSampleModel());
  T3DSObjectDesc broken = Triangle3DS("Broken");
  broken.Faces = {{0, 1, 5}};
  T3DSFileDesc brokenFile;
  brokenFile.Objects = {broken};
  const std::string corrupt = FFolder.Write("broken.3ds", Write3DS(brokenFile));
  const std::string empty = FFolder.Write("empty.3ds", Write3DS(T3DSFileDesc{}));
  const std::string unknown = FFolder.Write("model.obj", "v 0 0 0\n");

  struct Case {
    std::vector<std::string> Args;
    int ExitCode;
  } cases[] = {
      {{"--help"}, 0},
      {{}, 2},
      {{FModel}, 2},
      {{FModel, Out(), "extra"}, 2},
      {{FModel, Out(), "--size", "0x10"}, 2},
      {{FModel, Out(), "--size", "100"}, 2},
      {{FModel, Out(), "--size", "9000x10"}, 2},
      {{FModel, Out(), "--rotate", "30"}, 2},
      {{FModel, Out(), "--rotate", "a,b"}, 2},
      {{FModel, Out(), "--depth"}, 2},
      {{FModel, Out(), "--depth", "nan"}, 2},
      {{FModel, Out(), "--frobnicate"}, 2},
      {{Out("missing.3ds"), Out()}, 2},
      {{unknown, Out()}, 2},
      {{corrupt, Out()}, 1},
      {{empty, Out()}, 1},
      {{FModel, (FFolder.Path() / "no" / "such" / "dir.png").string()}, 1},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& a : c.Args) what += a + " ";
    const TProgramRun r = Run(c.Args);
    EXPECT_FALSE(r.TimedOut) << what;
    EXPECT_EQ(r.Exit, c.ExitCode) << what << r.Err;
    // Nothing is written unless the run succeeds.
    EXPECT_FALSE(std::filesystem::exists(Out())) << what;
  }
}

// Where the viewer's camera shows a box of the given sides, centred, turned
// by --rotate X,Y and scaled by `scale`: the rectangle around its projected
// corners, in pixels of a width x height picture (45 degrees of height, the
// box 80 units away). Returns false when a corner leaves 90 per cent of the
// view or comes nearer than half the distance.
bool Framed(const rigid::TVec& sides, float xRot, float yRot, double scale, int width, int height,
            double rect[4]) {
  using namespace rigid;
  const TMat3 turn = Axis(0, Radians(xRot)) * Axis(1, Radians(yRot));
  const double tanY = std::tan(Radians(22.5)), tanX = tanY * width / height;
  rect[0] = rect[1] = 1e9, rect[2] = rect[3] = -1e9;
  bool inside = true;
  for (int corner = 0; corner < 8; ++corner) {
    TVec p;
    for (int a = 0; a < 3; ++a) p[a] = (corner >> a & 1 ? 0.5 : -0.5) * sides[a] * scale;
    const TVec v = turn * p;
    const double depth = 80 - v[2];
    const double x = v[0] / (depth * tanX), y = v[1] / (depth * tanY);
    inside = inside && std::abs(x) <= 0.9 && std::abs(y) <= 0.9 && v[2] <= 40;
    const double px = (x + 1) / 2 * width, py = (1 - y) / 2 * height;
    rect[0] = std::min(rect[0], px), rect[1] = std::min(rect[1], py);
    rect[2] = std::max(rect[2], px), rect[3] = std::max(rect[3], py);
  }
  return inside;
}

TEST_F(Modelshot, FitFramesATurnedBoxOfUnequalSides) {
  // A box 40 x 10 x 20 in the file's axes, which the library holds as
  // 40 x 20 x 10 (Y up), its faces drawn from both sides, far from the
  // origin and much larger than the view.
  T3DSObjectDesc box;
  box.Name = "Box";
  const float x0 = 1000, y0 = -300, z0 = 50;
  for (int corner = 0; corner < 8; ++corner)
    box.Vertices.push_back({x0 + (corner & 1 ? 400.0f : 0), y0 + (corner & 2 ? 100.0f : 0),
                            z0 + (corner & 4 ? 200.0f : 0)});
  const uint16_t quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    for (const T3DSFaceDesc& f : {T3DSFaceDesc{q[0], q[1], q[2]}, T3DSFaceDesc{q[0], q[2], q[3]},
                                  T3DSFaceDesc{q[0], q[2], q[1]}, T3DSFaceDesc{q[0], q[3], q[2]}})
      box.Faces.push_back(f);
  }
  T3DSFileDesc file;
  file.Objects = {box};
  FModel = FFolder.Write("box.3ds", Write3DS(file));
  const rigid::TVec sides{40, 20, 10};

  struct Case {
    int Width, Height;
    float XRot, YRot;
  };
  const Case cases[] = {
      {320, 240, 0, 0}, {320, 240, 30, 60}, {200, 300, -40, 110}, {300, 150, 75, -20}};
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.Width) + "x" + std::to_string(c.Height);
    const std::string turn = std::to_string(int(c.XRot)) + "," + std::to_string(int(c.YRot));
    SCOPED_TRACE(size + " turned " + turn);
    const Picture p =
        Describe(Shot({"--size", size, "--fit", "--rotate", turn}, "fit" + size + ".png"));
    // The largest scale at which the box stays inside, found by halving.
    double lo = 0, hi = 1;
    double rect[4];
    while (Framed(sides, c.XRot, c.YRot, hi, c.Width, c.Height, rect)) hi *= 2;
    for (int i = 0; i < 60; ++i) {
      const double mid = (lo + hi) / 2;
      (Framed(sides, c.XRot, c.YRot, mid, c.Width, c.Height, rect) ? lo : hi) = mid;
    }
    Framed(sides, c.XRot, c.YRot, lo, c.Width, c.Height, rect);
    EXPECT_NEAR(p.Left, rect[0], 3);
    EXPECT_NEAR(p.Top, rect[1], 3);
    EXPECT_NEAR(p.Right + 1, rect[2], 3);
    EXPECT_NEAR(p.Bottom + 1, rect[3], 3);
  }
}

}  // namespace
