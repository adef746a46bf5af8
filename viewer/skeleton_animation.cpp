#include "viewer/skeleton_animation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "modellib/fit.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "modellib/skeleton/bone_figure.h"
#include "modellib/skeleton/frame_rate.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/posed_scene.h"
#include "modellib/skeleton/skeleton.h"

namespace {

// Framing looks at every whole frame of a motion, up to this many frames
// (spread evenly beyond), and at most this many skinned vertices in all:
// enough to catch the extremes of any real motion at a start-up cost of a
// fraction of a second.
constexpr double kMaxFramedFrames = 20000;
constexpr double kMaxFramedVertices = 4e6;

std::optional<TMotionRange> RangeOf(const TSkeletonPoser& poser, const TGLSkeleton& skeleton) {
  TMotionRange range;
  if (!poser.KeyFrameRange(&range.First, &range.Last)) return std::nullopt;
  range.FramesPerSecond = 1.0 / SecondsPerFrame(skeleton);
  return range;
}

// How many frames of the range to look at for framing, for `perFrame` units
// of work each.
int FramedSamples(const TMotionRange& range, double perFrame) {
  const double frames = std::floor(range.Last - range.First) + 1;
  const double affordable = kMaxFramedVertices / std::max(perFrame, 1.0);
  return static_cast<int>(
      std::clamp(std::min({frames, kMaxFramedFrames, affordable}), 2.0, kMaxFramedFrames));
}

void TakePoint(const float* p, bool* any, TSceneBounds* bounds) {
  if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return;
  const T3DPoint q{p[0], p[1], p[2]};
  if (!*any) {
    bounds->Min = bounds->Max = q;
    *any = true;
    return;
  }
  bounds->Min = {std::min(bounds->Min.X, q.X), std::min(bounds->Min.Y, q.Y),
                 std::min(bounds->Min.Z, q.Z)};
  bounds->Max = {std::max(bounds->Max.X, q.X), std::max(bounds->Max.Y, q.Y),
                 std::max(bounds->Max.Z, q.Z)};
}

// A skeleton without meshes: its joints and the bones between them.
class TBoneFigure final : public TViewerAnimation {
 public:
  explicit TBoneFigure(const TGLSkeleton& skeleton)
      : FPoser(skeleton), FRange(RangeOf(FPoser, skeleton)), FPose(FPoser.Bind()) {}

  std::optional<TMotionRange> Range() const override { return FRange; }
  bool AlwaysFit() const override { return true; }

  bool MotionBounds(TSceneBounds* bounds) override {
    bool any = false;
    auto take = [&](const std::vector<CLSMatrix>& pose) {
      for (const CLSMatrix& m : pose) TakePoint(&m.m_Matrix[12], &any, bounds);
    };
    if (!FRange) {
      take(FPose);
      return any;
    }
    const int samples = FramedSamples(*FRange, static_cast<double>(FPose.size()));
    for (int k = 0; k < samples; ++k) {
      const double f = k + 1 == samples
                           ? FRange->Last
                           : FRange->First + (FRange->Last - FRange->First) * k / (samples - 1);
      take(FPoser.At(f));
    }
    return any;
  }

  void ShowFrame(double frame) override { FPose = FPoser.At(frame); }
  void Draw() override { RenderBones(FPose, FPoser.Parents()); }

 private:
  TSkeletonPoser FPoser;
  std::optional<TMotionRange> FRange;
  std::vector<CLSMatrix> FPose;
};

// Meshes skinned to a skeleton with key frames, posed on the CPU.
class TSkinnedMeshes final : public TViewerAnimation {
 public:
  TSkinnedMeshes(TGL3DSModel& model, std::unique_ptr<TPosedScene> posed, const TMotionRange& range)
      : FModel(model), FPosed(std::move(posed)), FRange(range) {}

  std::optional<TMotionRange> Range() const override { return FRange; }
  bool AlwaysFit() const override { return false; }

  bool MotionBounds(TSceneBounds* bounds) override {
    double vertices = 0;
    for (const TGL3DSMesh* mesh : FModel.Scene->FMesh) {
      if (mesh) vertices += static_cast<double>(mesh->FVertex.size());
    }
    return FPosed->MotionBounds(FRange.First, FRange.Last, FramedSamples(FRange, vertices), bounds);
  }

  void ShowFrame(double frame) override { FPosed->PoseAt(frame); }
  void Draw() override { FModel.PutModel3DS(); }

 private:
  TGL3DSModel& FModel;
  std::unique_ptr<TPosedScene> FPosed;
  TMotionRange FRange;
};

}  // namespace

std::unique_ptr<TViewerAnimation> MakeSkeletonAnimation(TGL3DSModel& model) {
  TGLTall3DSMesh* scene = model.Scene;
  if (!scene) return nullptr;
  if (scene->FNumMeshes <= 0) {
    for (const TGLSkeleton* skeleton : scene->FSkeleton) {
      if (skeleton && !skeleton->FBone.empty()) return std::make_unique<TBoneFigure>(*skeleton);
    }
    return nullptr;
  }
  const TGLSkeleton* skeleton = SkinSkeleton(*scene);
  if (!skeleton) return nullptr;
  auto posed = std::make_unique<TPosedScene>(*scene);
  if (!posed->Skinned()) return nullptr;
  const std::optional<TMotionRange> range = RangeOf(*posed->Poser(), *skeleton);
  if (!range) return nullptr;
  return std::make_unique<TSkinnedMeshes>(model, std::move(posed), *range);
}

void LoadSkeletonModel(TGL3DSModel& model, const std::string& fileName) {
  model.FileName = fileName;
  if (!FileExists(fileName)) return;
  model.FCreatedScenes.push_back(std::make_unique<TGLTall3DSMesh>());
  model.Scene = model.FCreatedScenes.back().get();
  model.Scene->FName = fileName;
  // Appended before reading, so that a load that fails part way still shows
  // the bones read until then.
  auto* skeleton = new TGLSkeleton(model.Scene);
  model.Scene->FSkeleton.push_back(skeleton);
  model.Scene->FNumSkeletons = static_cast<int32_t>(model.Scene->FSkeleton.size());
  skeleton->LoadFromFile(fileName);
}
