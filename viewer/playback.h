// The viewer's player: which frame of a motion is shown, from a monotonic
// clock, and what the keys do to it. It knows nothing of what a frame looks
// like (viewer/animation.h draws it), so every kind of motion plays alike:
// same keys, same clock, same title.
//
// Frames are numbered as the file numbers its keys (a BVH file's first frame
// is 1). A motion from frame First to frame Last holds the whole frames
// First, First + 1, ... up to Last: Count() of them. It plays them in a loop,
// each for 1 / FramesPerSecond seconds at speed 1, the last one included
// before the loop starts again. The frame shown is real (between whole
// frames the picture is interpolated), and follows the clock rather than the
// drawing: a slow picture makes the next one skip ahead, never slows the
// motion down.
#pragma once

#include <string>

struct TMotionRange {
  double First = 1;
  double Last = 1;
  double FramesPerSecond = 30;
};

class TPlayback {
 public:
  // Starts playing at First at time `now` (seconds on a monotonic clock).
  // A range whose Last is below First, or whose rate is not positive and
  // finite, is taken as one frame at 30 a second.
  TPlayback(const TMotionRange& range, double now);

  // The frame to draw at time `now` (never earlier than the last call's
  // time): within First .. Last.
  double Frame(double now);
  // The whole frame shown at `now`, as numbered in the title (First's number
  // for the first).
  long ShownFrame(double now);
  // The number of the last whole frame (the M of "frame N / M").
  long LastShownFrame() const;
  long Count() const { return FCount; }
  // "frame N / M", N the shown frame.
  std::string Label(double now);

  bool Paused() const { return FPaused; }
  double Speed() const { return FSpeed; }

  // Space: pauses on the whole frame shown (so the picture is the frame the
  // title names), or resumes from it.
  void TogglePause(double now);
  // Right (+1) and Left (-1): the whole frame `delta` frames on from the one
  // shown, looping past either end, paused.
  void Step(long delta, double now);
  // Home: the first frame; a paused motion stays paused.
  void Home(double now);
  // + and -: twice and half the speed, from kMinSpeed to kMaxSpeed.
  void Faster(double now);
  void Slower(double now);
  // Pauses at the frame (clamped into First .. Last), as --frame asks.
  void PauseAt(double frame, double now);

  static constexpr double kMinSpeed = 1.0 / 64;
  static constexpr double kMaxSpeed = 64;

 private:
  // Brings the anchor up to `now`.
  void Advance(double now);
  long IndexOf(double frame) const;

  TMotionRange FRange;
  long FCount = 1;
  double FFrame = 1;  // the frame at FTime
  double FTime = 0;   // seconds
  double FSpeed = 1;
  bool FPaused = false;
};
