/*
 * Plays a 3DS keyframer scene through TViewerAnimation. MakeKeyframerAnimation accepts a scene
 * only if it has a keyframer and a range whose Last is above First. TKeyframerAnimation wraps the
 * model's scene in a TKeyframedScene, so SetFrame changes what the model's own PutModel3DS draws.
 * MotionBounds leaves the scene posed at its last sample, which is why ShowFrame must follow it.
 */
#include "viewer/keyframer_animation.h"

#include <algorithm>
#include <cmath>

#include "modellib/fit.h"
#include "modellib/scene.h"
#include "modellib/skeleton/keyframed_scene.h"
#include "modellib/skeleton/keyframer.h"
#include "modellib/skeleton/pose.h"

namespace {

// Framing looks at up to this many frames of the motion, spread evenly.
constexpr double kMaxFramedFrames = 400;

class TKeyframerAnimation final : public TViewerAnimation {
 public:
  TKeyframerAnimation(TGL3DSModel& model, const TMotionRange& range)
      : FModel(model), FPosed(*model.Scene), FRange(range) {}

  std::optional<TMotionRange> Range() const override { return FRange; }
  bool AlwaysFit() const override { return false; }

  bool MotionBounds(TSceneBounds* bounds) override {
    // The sample count is the number of whole frames, kept between 2 and 400. For example, First 0
    // and Last 99.5 give 100 samples, and a 5000-frame motion gives 400 samples spread evenly.
    const double frames = std::floor(FRange.Last - FRange.First) + 1;
    const int samples = static_cast<int>(std::clamp(frames, 2.0, kMaxFramedFrames));
    bool any = false;
    for (int k = 0; k < samples; ++k) {
      // The final sample is Last itself, so the end pose is framed despite rounding in the
      // division.
      const double f = k + 1 == samples
                           ? FRange.Last
                           : FRange.First + (FRange.Last - FRange.First) * k / (samples - 1);
      FPosed.SetFrame(f);
      TSceneBounds b;
      // A frame that shows nothing adds nothing to the box.
      if (!SceneBounds(*FModel.Scene, &b)) continue;
      if (!any) {
        *bounds = b;
        any = true;
        continue;
      }
      bounds->Min = {std::min(bounds->Min.X, b.Min.X), std::min(bounds->Min.Y, b.Min.Y),
                     std::min(bounds->Min.Z, b.Min.Z)};
      bounds->Max = {std::max(bounds->Max.X, b.Max.X), std::max(bounds->Max.Y, b.Max.Y),
                     std::max(bounds->Max.Z, b.Max.Z)};
    }
    return any;
  }

  void ShowFrame(double frame) override { FPosed.SetFrame(frame); }
  void Draw() override { FModel.PutModel3DS(); }

 private:
  TGL3DSModel& FModel;
  TKeyframedScene FPosed;
  TMotionRange FRange;
};

}  // namespace

std::unique_ptr<TViewerAnimation> MakeKeyframerAnimation(TGL3DSModel& model) {
  TGLTall3DSMesh* scene = model.Scene;
  if (!scene || !scene->FKeyframer) return nullptr;
  TMotionRange range;
  // Writing it as !(Last > First) also rejects a NaN end as well as a single-frame motion.
  if (!SceneAnimated(*scene, &range.First, &range.Last) || !(range.Last > range.First))
    return nullptr;
  range.FramesPerSecond = kKeyframerFramesPerSecond;
  return std::make_unique<TKeyframerAnimation>(model, range);
}
