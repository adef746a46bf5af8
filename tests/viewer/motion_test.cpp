// The viewer playing motion end to end, driven as a user drives it: a BVH
// figure that plays at its file's rate and keeps in view, the keys that
// pause, step and change the speed, --frame, and a skinned MilkShape model
// posed at every frame. Models are built in code; the corpus files are a
// second line.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/keyframer_3ds.h"
#include "tests/support/msa_text.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/viewer_session.h"
#include "tests/viewer/viewer_build.h"

namespace {

using viewersession::Describe;
using viewersession::Picture;
using viewersession::ViewerSession;

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A figure about 40 units tall (legs, a spine with a neck and an arm with a
// hand) that marches 120 units to the right over the motion, swinging its
// legs and arm: every frame differs from the one before.
std::string MarchingFigureBvh(int frames, double frameTime) {
  const auto joint = [](const std::string& name, const std::string& offset,
                        const std::string& inside) {
    return "JOINT " + name + "\n{\nOFFSET " + offset +
           "\nCHANNELS 3 Zrotation Xrotation Yrotation\n" + inside + "}\n";
  };
  const auto end = [](const std::string& offset) {
    return "End Site\n{\nOFFSET " + offset + "\n}\n";
  };
  std::string text =
      "HIERARCHY\nROOT hips\n{\nOFFSET 0 0 0\n"
      "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n" +
      joint("spine", "0 2 0",
            joint("arm", "0 14 0", joint("hand", "12 0 0", end("2 0 0"))) +
                joint("neck", "0 18 0", end("0 4 0"))) +
      joint("left", "3 0 0", joint("leftFoot", "0 -18 0", end("0 0 3"))) +
      joint("right", "-3 0 0", joint("rightFoot", "0 -18 0", end("0 0 3"))) +
      "}\nMOTION\nFrames: " + std::to_string(frames) +
      "\nFrame Time: " + std::to_string(frameTime) + "\n";
  for (int k = 0; k < frames; ++k) {
    const double swing = 35 * std::sin(2 * 3.14159265358979 * k / 40);
    char line[256];
    // hips (6), spine, arm, hand, neck, left, leftFoot, right, rightFoot
    std::snprintf(line, sizeof line,
                  "%.3f 18 0 0 0 0  0 0 0  %.3f 0 0  0 0 0  0 0 0  %.3f 0 0  0 0 0  %.3f 0 0  "
                  "0 0 0\n",
                  120.0 * k / (frames - 1), 2 * swing, swing, -swing);
    text += line;
  }
  return text;
}

// A closed box from (x0, y0, z0) to (x1, y1, z1), every vertex on `bone`,
// as MilkShape vertex and triangle lines whose indices start at `first`.
void Box(msa::Mesh* mesh, float x0, float y0, float z0, float x1, float y1, float z1, int bone) {
  const int first = static_cast<int>(mesh->Vertices.size());
  for (int i = 0; i < 8; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "0 %g %g %g 0 0 %d", i & 1 ? x1 : x0, i & 2 ? y1 : y0,
                  i & 4 ? z1 : z0, bone);
    mesh->Vertices.push_back(line);
  }
  // Both windings of every side: the box shows whichever faces are culled.
  const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    for (const auto& t : {std::vector<int>{q[0], q[1], q[2]},
                          {q[0], q[2], q[3]},
                          {q[2], q[1], q[0]},
                          {q[3], q[2], q[0]}}) {
      mesh->Triangles.push_back("0 " + std::to_string(first + t[0]) + " " +
                                std::to_string(first + t[1]) + " " + std::to_string(first + t[2]) +
                                " 0 0 0 1");
    }
  }
}

// A bar lying along x, its right half on a bone at the middle that turns a
// quarter turn up about z from frame 1 to frame 30.
std::string BendingBarMilkShape() {
  msa::Mesh bar;
  bar.Line = "\"Bar\" 0 -1";
  bar.Vertices.clear();
  bar.Triangles.clear();
  Box(&bar, -20, -2, -2, 0, 2, 2, 0);
  Box(&bar, 0, -2, -2, 20, 2, 2, 1);
  msa::Bone root;
  root.Name = "\"root\"";
  root.Pose = "8 0 0 0 0 0 0";
  msa::Bone arm;
  arm.Name = "\"arm\"";
  arm.Parent = "\"root\"";
  arm.RotationKeys = {"1 0 0 0", "30 0 0 1.5708"};
  return msa::kHead + msa::Meshes({bar}) + msa::Materials({}) + msa::Bones({root, arm}) +
         msa::kTail;
}

// A closed box 10 units wide about the origin, named "Box".
T3DSObjectDesc Box10() {
  T3DSObjectDesc box;
  box.Name = "Box";
  for (int k = 0; k < 8; ++k)
    box.Vertices.push_back({k & 1 ? 5.0f : -5.0f, k & 2 ? 5.0f : -5.0f, k & 4 ? 5.0f : -5.0f});
  const uint16_t faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                 {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& f : faces) box.Faces.push_back({f[0], f[1], f[2]});
  return box;
}

// A box that the 3DS keyframer slides from one side to the other over
// frames 0 to 60 (two seconds at the keyframer's 30 frames a second).
std::string SlidingBox3DS() {
  T3DSFileDesc file;
  file.Objects = {Box10()};
  TKeyframerDesc kf;
  kf.Range = {{0, 60}};
  TNodeDesc n;
  n.Name = "Box";
  n.Tracks = {{kTrackPos, {Key(0, {-30, 0, 0}), Key(60, {30, 0, 0})}}};
  kf.Nodes = {n};
  return Write3DSKeyframer(file, kf);
}

// The same box twice: its own node on the left and an instance of it
// on the right, each sliding a little (the keyframer then plays).
std::string BoxAndItsInstance3DS() {
  T3DSFileDesc file;
  file.Objects = {Box10()};
  TKeyframerDesc kf;
  kf.Range = {{0, 60}};
  TNodeDesc own, instance;
  own.Id = 0, own.Name = "Box";
  own.Tracks = {{kTrackPos, {Key(0, {-16, 0, 0}), Key(60, {-14, 0, 0})}}};
  instance.Id = 1, instance.Name = "Box", instance.Instance = "copy";
  instance.Tracks = {{kTrackPos, {Key(0, {14, 0, 0}), Key(60, {16, 0, 0})}}};
  kf.Nodes = {own, instance};
  return Write3DSKeyframer(file, kf);
}

// The mean brightness (sum of the channels) of the lit pixels left or right
// of the picture's middle column.
double MeanBrightness(const x11harness::Image& image, bool right) {
  double sum = 0;
  long count = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = right ? image.width / 2 : 0; x < (right ? image.width : image.width / 2); ++x) {
      const uint32_t p = image.rgb[static_cast<size_t>(y) * image.width + x];
      const int b = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
      if (b <= 24) continue;
      sum += b;
      ++count;
    }
  }
  return count ? sum / static_cast<double>(count) : 0;
}

class ViewerMotion : public ::testing::TestWithParam<Build> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x11harness::Available());
    FProgram = PrepareViewer(GetParam(), &FRun);
    if (FProgram.empty()) GTEST_SKIP() << "no Windows viewer to run under Wine";
    ASSERT_TRUE(std::filesystem::exists(FProgram)) << FProgram;
  }

  // Starts the viewer on a model of the scratch folder, answers No and waits
  // for a window whose title names a frame.
  void Open(const std::vector<std::string>& args) {
    ASSERT_TRUE(FRun.Start(FProgram, FFolder.Path().string(), args));
    ASSERT_TRUE(FRun.Answer(false)) << "no \"Video!\" question, or it stayed";
    ASSERT_NE(FRun.WaitForWindow(), 0u) << "no viewer window";
    long n = 0, m = 0;
    ASSERT_TRUE(
        x11harness::WaitFor([&] { return viewersession::TitleFrame(FRun.Title(), &n, &m); }, 10000))
        << "no frame in the title \"" << FRun.Title() << "\"";
    FLast = m;
    // The title changes before the first picture is on the screen.
    x11harness::Image image;
    EXPECT_TRUE(x11harness::WaitFor(
        [&] {
          return x11harness::ReadWindowPixels(FRun.Window(), &image) && Describe(image).Right >= 0;
        },
        10000))
        << "nothing drawn";
  }

  // The frame the title names now (0 if it names none).
  long Frame() {
    long n = 0, m = 0;
    EXPECT_TRUE(viewersession::TitleFrame(FRun.Title(), &n, &m)) << FRun.Title();
    EXPECT_EQ(m, FLast) << "the frame count stays";
    return n;
  }

  // Frames the title advances a second, measured over about a second.
  double TitleRate() {
    const double t0 = Seconds();
    const long n0 = Frame();
    Pause(1000);
    const double t1 = Seconds();
    const long n1 = Frame();
    const long advanced = ((n1 - n0) % FLast + FLast) % FLast;
    return static_cast<double>(advanced) / (t1 - t0);
  }

  // The window's pixels now, kept for a person to look at.
  x11harness::Image Grab(const std::string& name) {
    x11harness::Image image;
    EXPECT_TRUE(x11harness::ReadWindowPixels(FRun.Window(), &image));
    x11harness::SavePng(image, (std::filesystem::temp_directory_path() /
                                ("viewer_motion_" + BuildName(GetParam()) + "_" + name + ".png"))
                                   .string());
    return image;
  }

  void Key(const std::string& keysym) {
    x11harness::Focus(FRun.Window());
    x11harness::KeyTap(keysym);
  }

  // Presses the key and waits for the title to name another frame.
  long KeyToFrame(const std::string& keysym) {
    const long before = Frame();
    Key(keysym);
    long now = before;
    x11harness::WaitFor([&] { return (now = Frame()) != before; }, 5000);
    return now;
  }

  // The picture keeps off the window's edges: the whole figure is in view.
  void ExpectInView(const x11harness::Image& image) {
    const Picture p = Describe(image);
    EXPECT_GT(p.Lit, 200) << "something is drawn";
    EXPECT_GT(p.Left, 0);
    EXPECT_GT(p.Top, 0);
    EXPECT_LT(p.Right, image.width - 1);
    EXPECT_LT(p.Bottom, image.height - 1);
  }

  void EndWithEscape() {
    FRun.PressEscape();
    const x11harness::ChildResult result = FRun.Wait(60000);
    EXPECT_TRUE(result.exited) << "timed out: " << result.timedOut << ", signal: " << result.signal;
    EXPECT_EQ(result.exitCode, 0);
  }

  std::string FProgram;
  TScratchDir FFolder;
  ViewerSession FRun;
  long FLast = 0;
};

TEST_P(ViewerMotion, ABvhFigurePlaysAtItsRateInViewAndSpaceStopsPictureAndTitle) {
  FFolder.Write("march.bvh", MarchingFigureBvh(200, 0.02));  // 50 frames a second
  Open({"march.bvh"});
  EXPECT_EQ(FLast, 200);

  const x11harness::Image first = Grab("march_first");
  Pause(1000);
  const x11harness::Image second = Grab("march_second");
  EXPECT_GT(viewersession::Difference(first, second), 0.0005) << "the figure moves";
  for (const x11harness::Image* image : {&first, &second}) ExpectInView(*image);
  EXPECT_NEAR(TitleRate(), 50, 12.5) << "the file's Frame Time";

  Key("plus");
  Pause(300);
  EXPECT_NEAR(TitleRate(), 100, 25) << "+ doubles the speed";
  Key("minus");
  Key("minus");
  Pause(300);
  EXPECT_NEAR(TitleRate(), 25, 6.25) << "- halves it";

  Key("space");
  Pause(500);
  const long paused = Frame();
  const x11harness::Image still = Grab("march_paused");
  Pause(1000);
  EXPECT_EQ(Frame(), paused) << "Space stops the title";
  EXPECT_EQ(viewersession::Difference(still, Grab("march_paused_later")), 0.0) << "and the picture";
  Key("space");
  Pause(500);
  EXPECT_NE(Frame(), paused) << "Space again resumes";
  EndWithEscape();
}

TEST_P(ViewerMotion, FrameStartsPausedThereAndTheArrowsAndHomeStepOneFrame) {
  FFolder.Write("march.bvh", MarchingFigureBvh(200, 0.02));
  Open({"--frame", "37", "march.bvh"});
  EXPECT_EQ(Frame(), 37);
  const x11harness::Image at37 = Grab("frame37");
  ExpectInView(at37);
  Pause(1000);
  EXPECT_EQ(Frame(), 37) << "paused";

  EXPECT_EQ(KeyToFrame("Right"), 38);
  Pause(500);
  EXPECT_EQ(Frame(), 38) << "exactly one frame, still paused";
  EXPECT_GT(viewersession::Difference(at37, Grab("frame38")), 0) << "the picture follows";
  EXPECT_EQ(KeyToFrame("Left"), 37);
  Pause(500);  // the title changes just before the picture is drawn
  EXPECT_EQ(viewersession::Difference(at37, Grab("frame37_again")), 0.0)
      << "frame 37 looks as it did";
  EXPECT_EQ(KeyToFrame("Left"), 36);
  EXPECT_EQ(KeyToFrame("Home"), 1);
  EXPECT_EQ(KeyToFrame("Left"), 200) << "back past the first frame loops to the last";
  EndWithEscape();
}

TEST_P(ViewerMotion, ASkinnedMilkShapeModelDeformsFromFrameToFrame) {
  FFolder.Write("bar.txt", BendingBarMilkShape());
  Open({"--frame", "1", "bar.txt"});
  EXPECT_EQ(FLast, 30);
  const x11harness::Image straight = Grab("bar_frame1");
  const Picture flat = Describe(straight);
  EXPECT_GT(flat.Lit, 1000) << "the bar is drawn";
  for (int i = 0; i < 29; ++i) Key("Right");
  ASSERT_TRUE(x11harness::WaitFor([&] { return Frame() == 30; }, 10000)) << FRun.Title();
  Pause(300);
  const x11harness::Image bent = Grab("bar_frame30");
  const Picture raised = Describe(bent);
  EXPECT_GT(raised.Height(), flat.Height() * 2) << "the right half stands up";
  EXPECT_LT(raised.Width(), flat.Width() * 0.8) << "and no longer reaches as far";
  EndWithEscape();
}

TEST_P(ViewerMotion, A3DSKeyframerMovesItsObjectsAtThirtyFramesASecond) {
  FFolder.Write("slide.3ds", SlidingBox3DS());
  Open({"--fit", "slide.3ds"});
  EXPECT_EQ(FLast, 60);
  const x11harness::Image first = Grab("slide_first");
  Pause(500);
  const x11harness::Image second = Grab("slide_second");
  EXPECT_GT(viewersession::Difference(first, second), 0.0005) << "the box moves";
  for (const x11harness::Image* image : {&first, &second}) ExpectInView(*image);
  EXPECT_NEAR(TitleRate(), 30, 7.5) << "the keyframer's rate";
  Key("space");
  Pause(500);
  const long paused = Frame();
  Pause(700);
  EXPECT_EQ(Frame(), paused) << "Space stops it";
  EndWithEscape();
}

TEST_P(ViewerMotion, AKeyframerInstanceIsShadedLikeItsOriginal) {
  // The instance is a mesh the loaded scene does not have: its shading is
  // made for each frame's meshes, not taken from the loaded ones.
  FFolder.Write("two.3ds", BoxAndItsInstance3DS());
  Open({"--fit", "--frame", "30", "two.3ds"});
  const x11harness::Image image = Grab("box_and_instance");
  const double left = MeanBrightness(image, false), right = MeanBrightness(image, true);
  EXPECT_GT(left, 60) << "the box is drawn and lit";
  // Mirror images of each other but for the light's place.
  EXPECT_NEAR(right, left, 0.08 * left) << "the instance is lit as the box is";
  EndWithEscape();
}

// The second line: real motion files play at their own rates.
TEST_P(ViewerMotion, CorpusMotionsPlayAtTheirRates) {
  const std::string corpus = EnvironmentValue("CRISTALLO_CORPUS_DIR");
  if (corpus.empty() || !std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus";
  const struct {
    const char* File;
    double Rate;
  } cases[] = {
      {"bvh/cmu_12_01_walk.bvh", 1 / 0.0083333},
      {"bvh/Boxing_Toes.bvh", 100},
      {"msa/bird.txt", 24},
      {"3ds/RotatingCube.3DS", 30},
      {"3ds-anim/blitz3d_claw.3ds", 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const std::filesystem::path source = std::filesystem::path(corpus) / c.File;
    if (!std::filesystem::exists(source)) continue;
    std::ifstream in(source, std::ios::binary);
    const std::string name = source.filename().string();
    FFolder.Write(name, std::string(std::istreambuf_iterator<char>(in), {}));
    // 3DS files are in whatever units their authors chose: framed to fill.
    if (source.extension() == ".bvh" || source.extension() == ".txt") {
      Open({name});
    } else {
      Open({"--fit", name});
    }
    const std::string stem = source.stem().string();
    const x11harness::Image first = Grab(stem + "_first");
    Pause(1000);
    const x11harness::Image second = Grab(stem + "_second");
    EXPECT_GT(viewersession::Difference(first, second), 0.0005) << "it moves";
    ExpectInView(second);
    EXPECT_NEAR(TitleRate(), c.Rate, c.Rate / 4);
    EndWithEscape();
  }
}

INSTANTIATE_TEST_SUITE_P(, ViewerMotion, ::testing::Values(Build::Linux, Build::Wine),
                         [](const ::testing::TestParamInfo<Build>& info) {
                           return BuildName(info.param);
                         });

}  // namespace
