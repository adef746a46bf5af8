// What playing a skinned model costs the viewer each frame, in the same run
// as its baselines:
// - the corpus soldier and bird posed on the CPU and drawn (TPosedScene::
//   PoseAt, then PutModel3DS) against the same models drawn unposed; goal:
//   at most 1.5 times;
// - posing 1 M skinned vertices on 32 bones (TSkeletonPoser::At and
//   TMeshSkin::Pose) against a plain loop that transforms 1 M vertices by one
//   matrix each, in CPU time of the thread; goal: at most 2 times.
//
// Drawing needs a display (Xvfb will do); each frame ends with glFinish. The
// corpus is found through CRISTALLO_CORPUS_DIR or beside the source tree; its
// models are skipped when it is absent.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "glwindow/lights.h"
#include "modellib/scene.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/posed_scene.h"
#include "modellib/skeleton/skeleton.h"
#include "platform/offscreen.h"

namespace {

std::unique_ptr<platform::OffscreenContext> gContext;

std::string CorpusFile(const std::string& name) {
  std::vector<std::filesystem::path> roots;
  if (const char* env = std::getenv("CRISTALLO_CORPUS_DIR"); env && *env) roots.emplace_back(env);
  roots.push_back(std::filesystem::path(SOURCE_ROOT) / ".." / "shared" / "corpus");
  for (const auto& root : roots) {
    const auto file = root / "msa" / name;
    if (std::filesystem::exists(file)) return file.string();
  }
  return "";
}

bool SetUpContext() {
  if (gContext) return true;
  std::string error;
  gContext = platform::CreateOffscreenContext(800, 600, &error);
  if (!gContext) {
    std::fprintf(stderr, "bench_pose: %s\n", error.c_str());
    return false;
  }
  // The viewer's state and view: lit, depth-tested, culled, the model 80
  // units away.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_NORMALIZE);
  SetGLLight(GL_LIGHT0, 0.0f, 0.0f, 1.0f, 0.0f);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-0.1, 0.1, -0.075, 0.075, 0.1, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0.0f, -8.0f, -80.0f);
  return true;
}

struct TLoadedModel {
  std::unique_ptr<TGLTall3DSMesh> Scene;
  TGL3DSModel Model;
  std::unique_ptr<TPosedScene> Posed;
  double First = 1, Last = 1;
};

std::unique_ptr<TLoadedModel> Load(const std::string& file) {
  auto loaded = std::make_unique<TLoadedModel>();
  loaded->Scene = std::make_unique<TGLTall3DSMesh>();
  loaded->Scene->LoadFromFile(file);
  loaded->Model.Scene = loaded->Scene.get();
  loaded->Model.FileName = file;
  loaded->Posed = std::make_unique<TPosedScene>(*loaded->Scene);
  if (!loaded->Posed->Skinned()) return nullptr;
  // Without key frames (the soldier) every frame is the bind pose, which
  // costs the same to pose.
  loaded->Posed->Poser()->KeyFrameRange(&loaded->First, &loaded->Last);
  return loaded;
}

template <typename Draw>
double TimeFrame(Draw draw) {
  const auto start = std::chrono::steady_clock::now();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  draw();
  glFinish();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both frames in turn in every iteration, so that drift in the machine's
// load reaches both alike; the posed frame walks through the motion.
void BM_PosedOverUnposed(benchmark::State& state, const std::string& name) {
  const std::string file = CorpusFile(name);
  if (file.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  if (!SetUpContext()) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  std::unique_ptr<TLoadedModel> m = Load(file);
  if (!m) {
    state.SkipWithError("not a skinned model");
    return;
  }
  m->Posed->ShowBindPose();
  TimeFrame([&] { m->Model.PutModel3DS(); });  // warm the driver's paths
  double unposed = 0, posed = 0, frame = m->First;
  for (auto _ : state) {
    m->Posed->ShowBindPose();
    const double u = TimeFrame([&] { m->Model.PutModel3DS(); });
    frame = frame + 0.4 > m->Last ? m->First : frame + 0.4;
    const double p = TimeFrame([&] {
      m->Posed->PoseAt(frame);
      m->Model.PutModel3DS();
    });
    unposed += u, posed += p;
    state.SetIterationTime(p);
  }
  state.counters["ratio"] = unposed > 0 ? posed / unposed : 0;
  size_t vertices = 0, faces = 0;
  for (const TGL3DSMesh* mesh : m->Scene->FMesh) {
    vertices += mesh->FVertex.size();
    faces += mesh->FIndices.size() / 3;
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  state.counters["faces"] = static_cast<double>(faces);
}

// ---- 1 M skinned vertices ----

constexpr size_t kVertices = 1 << 20;
constexpr int kBones = 32;

struct TBigSkin {
  std::unique_ptr<TGLTall3DSMesh> Scene = std::make_unique<TGLTall3DSMesh>();
  std::unique_ptr<TSkeletonPoser> Poser;
  std::unique_ptr<TMeshSkin> Skin;
  std::vector<T3DPoint> Out = std::vector<T3DPoint>(kVertices);
};

// A chain of 32 bones, each turning and moving over 100 frames, and one
// mesh whose vertices lie along it in runs of one bone each, as a modeller's
// meshes do.
TBigSkin& BigSkin() {
  static TBigSkin big = [] {
    TBigSkin b;
    auto* skeleton = new TGLSkeleton(b.Scene.get());
    b.Scene->FSkeleton.push_back(skeleton);
    b.Scene->FNumSkeletons = 1;
    for (int i = 0; i < kBones; ++i) {
      auto* bone = new TGL3DSBone(skeleton);
      bone->FName = "bone" + std::to_string(i);
      if (i > 0) bone->FParentName = "bone" + std::to_string(i - 1);
      bone->FTranslate = {0, 1, 0};
      bone->FRotate = {0.01f * i, 0, 0.02f};
      for (int k = 1; k <= 100; k += 9) {
        TKeyFrame key;
        key.Time = k;
        key.Value = {0.1f * std::sin(0.1f * k + i), 0.2f * std::cos(0.07f * k), 0};
        bone->FRotateFrame.push_back(key);
        key.Value = {0, 0.01f * k, 0};
        bone->FTranslateFrame.push_back(key);
      }
      skeleton->FBone.push_back(bone);
    }
    skeleton->FNumBones = kBones;
    skeleton->InitBones();
    auto* mesh = new TGL3DSMesh(b.Scene.get());
    for (size_t j = 0; j < kVertices; ++j) {
      mesh->FVertex.push_back({0.001f * static_cast<float>(j % 997), 0.5f, 0.25f});
      mesh->FBoneID.push_back(static_cast<int32_t>(j * kBones / kVertices));
    }
    mesh->FIndices = {0, 1, 2};
    mesh->FNumVertex = static_cast<int32_t>(kVertices);
    mesh->FNumIndices = 3;
    b.Scene->FMesh.push_back(mesh);
    b.Scene->FNumMeshes = 1;
    b.Scene->FCurrentGLSkeleton = 0;
    b.Poser = std::make_unique<TSkeletonPoser>(*skeleton);
    b.Skin = std::make_unique<TMeshSkin>(*b.Scene, *mesh, b.Poser->Bind());
    return b;
  }();
  return big;
}

// The thread's CPU time: on a shared machine the loops' own work, without
// the time others took the core.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The floor: every vertex transformed by one matrix (its own bone's, as a
// lookup would give it, if the lookup were free): a multiply-add of floats.
void PlainLoop(const std::vector<T3DPoint>& in, const float (&m)[16], std::vector<T3DPoint>& out) {
  for (size_t j = 0; j < in.size(); ++j) {
    const T3DPoint& v = in[j];
    out[j] = {m[0] * v.X + m[4] * v.Y + m[8] * v.Z + m[12],
              m[1] * v.X + m[5] * v.Y + m[9] * v.Z + m[13],
              m[2] * v.X + m[6] * v.Y + m[10] * v.Z + m[14]};
  }
}

void BM_PoseOneMillionOverPlainLoop(benchmark::State& state) {
  TBigSkin& big = BigSkin();
  const TGL3DSMesh& mesh = *big.Scene->FMesh[0];
  const std::vector<T3DPoint> in(mesh.FVertex.begin(), mesh.FVertex.end());
  std::vector<T3DPoint> plainOut(kVertices);
  float matrix[16];
  double plain = 0, posed = 0, frame = 1;
  for (auto _ : state) {
    frame = frame >= 99 ? 1 : frame + 0.7;
    const CLSMatrix m = big.Poser->At(frame)[7];
    std::copy(std::begin(m.m_Matrix), std::end(m.m_Matrix), matrix);
    double start = ThreadSeconds();
    PlainLoop(in, matrix, plainOut);
    benchmark::DoNotOptimize(plainOut.data());
    const double p = ThreadSeconds() - start;
    start = ThreadSeconds();
    big.Skin->Pose(big.Poser->At(frame), big.Out);
    benchmark::DoNotOptimize(big.Out.data());
    const double s = ThreadSeconds() - start;
    plain += p, posed += s;
    state.SetIterationTime(s);
  }
  state.counters["ratio"] = plain > 0 ? posed / plain : 0;
  state.counters["Mvert/s"] = benchmark::Counter(static_cast<double>(kVertices) * 1e-6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(BM_PosedOverUnposed, soldier, std::string("male1_soldier.txt"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
BENCHMARK_CAPTURE(BM_PosedOverUnposed, bird, std::string("bird.txt"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
BENCHMARK(BM_PoseOneMillionOverPlainLoop)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const struct {
    const char* Name;
    const char* What;
    double Goal;
  } ratios[] = {
      {"BM_PosedOverUnposed/soldier", "soldier posed and drawn / drawn unposed", 1.5},
      {"BM_PosedOverUnposed/bird", "bird posed and drawn / drawn unposed", 1.5},
      {"BM_PoseOneMillionOverPlainLoop", "posing 1 M skinned vertices / plain loop", 2},
  };
  for (const auto& r : ratios) {
    const TRunTimes* run = reporter.Find(r.Name);
    if (run && run->Counters.count("ratio") && run->Counters.at("ratio") > 0)
      std::printf("%-45s %.3f (goal: at most %.1f)\n", r.What, run->Counters.at("ratio"), r.Goal);
  }
  gContext.reset();
  benchmark::Shutdown();
  return 0;
}
