// Drawing a scene of about 100,000 triangles through TGL3DSModel::PutModel3DS
// against a bare immediate-mode loop that sends the same triangles with the
// same GL calls (the same material changes, the same culling switches), in
// the same offscreen context and the same run. The goal is a frame time of at
// most 1.15 times the bare loop's.
//
// Needs a display (Xvfb will do). Each frame is finished with glFinish, so
// the time includes what the driver does with the calls.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bench/support/ratio_reporter.h"
#include "bench/support/scratch_folder.h"
#include "glwindow/lights.h"
#include "modellib/scene.h"
#include "platform/offscreen.h"

namespace {

constexpr int kMeshesAcross = 5, kMeshesDown = 4;  // 20 meshes
constexpr int kGrid = 50;                          // 50 x 50 quads, 5000 triangles a mesh
constexpr int kRun = 500;                          // faces per run of one material
constexpr int kMaterials = 4;

std::unique_ptr<platform::OffscreenContext> gContext;
std::unique_ptr<TGLTall3DSMesh> gScene;
TGL3DSModel gModel;
std::unique_ptr<TBenchScratch> gFolder;  // holds gFile, which the wrapper draws while it exists
std::string gFile;

// Grid patches tiling the view in clip space, wound clockwise (the faces a
// mirrored 3DS model shows, drawn with front faces culled), each face run
// switching between two materials.
void BuildScene() {
  gScene = std::make_unique<TGLTall3DSMesh>();
  for (int i = 0; i < kMaterials; ++i) {
    auto* m = new TGL3DSMaterial(gScene.get());
    m->FDifR = 0.2f * (i + 1), m->FDifG = 0.5f, m->FDifB = 1.0f - 0.2f * i;
    m->FTransparency = i == kMaterials - 1 ? 0.5f : 1.0f;
    gScene->FMaterial.push_back(m);
  }
  gScene->FNumMaterials = kMaterials;
  for (int my = 0; my < kMeshesDown; ++my)
    for (int mx = 0; mx < kMeshesAcross; ++mx) {
      auto* mesh = new TGL3DSMesh(gScene.get());
      const float x0 = -0.95f + 1.9f * mx / kMeshesAcross, y0 = -0.95f + 1.9f * my / kMeshesDown;
      const float w = 1.9f / kMeshesAcross / kGrid, h = 1.9f / kMeshesDown / kGrid;
      for (int j = 0; j <= kGrid; ++j)
        for (int i = 0; i <= kGrid; ++i) {
          mesh->FVertex.push_back({x0 + i * w, y0 + j * h, 0.01f * ((i * j) % 7)});
          mesh->FMapping.push_back({float(i) / kGrid, float(j) / kGrid});
        }
      for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
          const auto v = [](int a, int b) { return static_cast<uint16_t>(b * (kGrid + 1) + a); };
          for (uint16_t k :
               {v(i, j), v(i, j + 1), v(i + 1, j), v(i + 1, j), v(i, j + 1), v(i + 1, j + 1)})
            mesh->FIndices.push_back(k);
        }
      const int faces = static_cast<int>(mesh->FIndices.size() / 3);
      const int first = static_cast<int>(gScene->FMesh.size()) % kMaterials;
      for (int f = 0; f < faces; ++f)
        mesh->FMatID.push_back(static_cast<uint16_t>((first + (f / kRun) % 2) % kMaterials));
      mesh->FaceNormal.assign(static_cast<size_t>(faces), T3DPoint{0, 0, 1});
      mesh->FNumVertex = static_cast<int32_t>(mesh->FVertex.size());
      mesh->FNumIndices = static_cast<int32_t>(mesh->FIndices.size());
      gScene->FRenderOrder.push_back(static_cast<int32_t>(gScene->FMesh.size()));
      gScene->FMesh.push_back(mesh);
    }
  gScene->FNumMeshes = static_cast<int32_t>(gScene->FMesh.size());
}

size_t Triangles() {
  size_t n = 0;
  for (const TGL3DSMesh* m : gScene->FMesh) n += m->FIndices.size() / 3;
  return n;
}

bool SetUp() {
  if (gContext) return true;
  std::string error;
  gContext = platform::CreateOffscreenContext(800, 600, &error);
  if (!gContext) {
    std::fprintf(stderr, "bench_render: %s\n", error.c_str());
    return false;
  }
  // The viewer's kind of state: lighting on, depth test, culling.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_NORMALIZE);
  SetGLLight(GL_LIGHT0, 0.0f, 0.0f, 1.0f, 0.0f);
  BuildScene();
  gFolder = std::make_unique<TBenchScratch>("bench-render");
  gFile = gFolder->File("model.3ds");
  std::ofstream(gFile) << "x";
  gModel.Scene = gScene.get();
  gModel.FileName = gFile;
  return true;
}

// What Apply sends for an opaque or translucent untextured one-sided
// material.
void BareApply(const TGL3DSMaterial& m) {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColor4f(m.FDifR / 2.0f, m.FDifG / 2.0f, m.FDifB / 2.0f, m.FTransparency);
  if (m.FTransparency < 1.0f) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  glEnable(GL_CULL_FACE);
}

// The same calls without the library: no checks, no lookups.
void BareFrame() {
  glCullFace(GL_FRONT);
  for (const TGL3DSMesh* mesh : gScene->FMesh) {
    unsigned current = 999;
    const uint16_t* idx = mesh->FIndices.data();
    const size_t faces = mesh->FIndices.size() / 3;
    for (size_t f = 0; f < faces; ++f) {
      if (mesh->FMatID[f] != current) {
        current = mesh->FMatID[f];
        BareApply(*gScene->FMaterial[current]);
      }
      glBegin(GL_TRIANGLES);
      const T3DPoint& n = mesh->FaceNormal[f];
      glNormal3f(n.X, n.Y, n.Z);
      for (int j = 0; j < 3; ++j) {
        const uint16_t k = idx[3 * f + j];
        glTexCoord2f(mesh->FMapping[k].TU, mesh->FMapping[k].TV);
        glVertex3fv(&mesh->FVertex[k].X);
      }
      glEnd();
    }
  }
  glCullFace(GL_BACK);
}

void LibraryFrame() {
  gModel.PutModel3DS();
}

template <void (*Draw)()>
double TimeFrame() {
  const auto start = std::chrono::steady_clock::now();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Draw();
  glFinish();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <void (*Draw)()>
void BM_Frame(benchmark::State& state) {
  if (!SetUp()) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  TimeFrame<Draw>();  // warm the driver's paths
  for (auto _ : state) state.SetIterationTime(TimeFrame<Draw>());
  state.counters["triangles"] = static_cast<double>(Triangles());
  state.counters["Mtri/s"] = benchmark::Counter(static_cast<double>(Triangles()) * 1e-6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// Both frames in turn in every iteration, so drift in the machine's load
// reaches both alike; reports the library's time and the ratio.
void BM_PutModel3DSOverBareLoop(benchmark::State& state) {
  if (!SetUp()) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  double bare = 0, library = 0;
  for (auto _ : state) {
    const double b = TimeFrame<BareFrame>();
    const double l = TimeFrame<LibraryFrame>();
    bare += b, library += l;
    state.SetIterationTime(l);
  }
  state.counters["ratio"] = bare > 0 ? library / bare : 0;
}

void BM_BareLoop(benchmark::State& state) {
  BM_Frame<BareFrame>(state);
}
void BM_PutModel3DS(benchmark::State& state) {
  BM_Frame<LibraryFrame>(state);
}

BENCHMARK(BM_BareLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PutModel3DS)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PutModel3DSOverBareLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const std::optional<double> separate = reporter.RealRatio("BM_PutModel3DS", "BM_BareLoop"))
    std::printf("PutModel3DS / bare loop, separate runs: %.3f\n", *separate);
  const TRunTimes* interleaved = reporter.Find("BM_PutModel3DSOverBareLoop");
  if (interleaved && interleaved->Counters.count("ratio") && interleaved->Counters.at("ratio") > 0)
    std::printf("PutModel3DS / bare loop, interleaved:   %.3f (goal: at most 1.15)\n",
                interleaved->Counters.at("ratio"));
  if (gScene)
    std::printf("scene: %zu triangles in %zu meshes\n", Triangles(), gScene->FMesh.size());
  gModel.Scene = nullptr;
  gScene.reset();
  gContext.reset();
  gFolder.reset();
  benchmark::Shutdown();
  return 0;
}
