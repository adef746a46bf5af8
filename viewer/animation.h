// What the viewer shows of a model that moves, apart from the player that
// picks the frame (viewer/playback.h). Each kind of motion implements
// TViewerAnimation and is found by MakeAnimation; the viewer then plays them
// all alike.
#pragma once

#include <memory>
#include <optional>

#include "viewer/playback.h"

struct TGL3DSModel;
struct TSceneBounds;

class TViewerAnimation {
 public:
  virtual ~TViewerAnimation() = default;

  // The frames the keys span and how many play a second (the rates are
  // those of modellib/skeleton/frame_rate.h); none when there are no key
  // frames: the model is then shown still, with no frame in the title.
  virtual std::optional<TMotionRange> Range() const = 0;
  // Whether the picture is framed to fill the view whatever --fit says: its
  // units are unknown (a BVH figure is in centimetres or metres).
  virtual bool AlwaysFit() const = 0;
  // The box around everything shown over the whole motion (the still picture
  // without key frames), so that a framing made from it keeps the model in
  // view while it moves; false when nothing is shown. May change the
  // picture: ShowFrame comes after it.
  virtual bool MotionBounds(TSceneBounds* bounds) = 0;
  // Makes the picture that of `frame` (a real frame within the range).
  virtual void ShowFrame(double frame) = 0;
  // Draws the picture with the current GL state and model-view matrix, where
  // the viewer would draw the model.
  virtual void Draw() = 0;
};

// The animation of a loaded model, or nullptr when it is drawn as a still
// scene (TGL3DSModel::PutModel3DS) as any model without motion is.
std::unique_ptr<TViewerAnimation> MakeAnimation(TGL3DSModel& model);
