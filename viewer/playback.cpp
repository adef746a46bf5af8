/*
 * TPlayback keeps an anchor: the frame FFrame at time FTime. Every public call first runs
 * Advance(now), which moves the anchor on by the elapsed seconds × FramesPerSecond × FSpeed,
 * wrapping modulo FCount. Each key therefore acts on the frame the picture currently shows. FFrame
 * may lie past Last, up to First + FCount, during the last frame's time slot.
 */
#include "viewer/playback.h"

#include <algorithm>
#include <cmath>

namespace {

// More whole frames than any motion file holds; keeps the count a long.
constexpr double kMaxCount = 1e9;

}  // namespace

TPlayback::TPlayback(const TMotionRange& range, double now) : FRange(range), FTime(now) {
  if (!std::isfinite(FRange.First)) FRange.First = 1;
  if (!std::isfinite(FRange.Last) || FRange.Last < FRange.First) FRange.Last = FRange.First;
  if (!(FRange.FramesPerSecond > 0) || !std::isfinite(FRange.FramesPerSecond))
    FRange.FramesPerSecond = 30;
  // For example, First 1 and Last 10.5 give floor(9.5) + 1 = 10 whole frames.
  FCount = static_cast<long>(std::min(std::floor(FRange.Last - FRange.First), kMaxCount)) + 1;
  FFrame = FRange.First;
}

void TPlayback::Advance(double now) {
  // Calls with an earlier time or a NaN time change nothing, so the anchor never goes back.
  if (!(now > FTime)) return;
  if (!FPaused) {
    const double played = (now - FTime) * FRange.FramesPerSecond * FSpeed;
    // For example, with First 1, FCount 10, FFrame 9.5 and 2 frames played: fmod(10.5, 10) = 0.5,
    // so the frame is 1.5.
    FFrame = FRange.First + std::fmod(FFrame - FRange.First + played, static_cast<double>(FCount));
  }
  FTime = now;
}

long TPlayback::IndexOf(double frame) const {
  const double k = std::floor(frame - FRange.First);
  // Floors to a whole-frame index and clamps it into 0 .. FCount - 1.
  return k < 0 ? 0 : k >= static_cast<double>(FCount) ? FCount - 1 : static_cast<long>(k);
}

double TPlayback::Frame(double now) {
  Advance(now);
  // During the last frame's slot, past Last, the picture holds at Last.
  return std::min(FFrame, FRange.Last);
}

long TPlayback::ShownFrame(double now) {
  Advance(now);
  return static_cast<long>(std::floor(FRange.First)) + IndexOf(FFrame);
}

long TPlayback::LastShownFrame() const {
  return static_cast<long>(std::floor(FRange.First)) + FCount - 1;
}

std::string TPlayback::Label(double now) {
  return "frame " + std::to_string(ShownFrame(now)) + " / " + std::to_string(LastShownFrame());
}

void TPlayback::TogglePause(double now) {
  Advance(now);
  if (FPaused) {
    FPaused = false;
  } else {
    // Snaps to the whole frame shown, so the title and the picture agree while paused.
    FFrame = FRange.First + static_cast<double>(IndexOf(FFrame));
    FPaused = true;
  }
}

void TPlayback::Step(long delta, double now) {
  Advance(now);
  // Reducing delta first keeps the sum small. Since % can be negative, the next line fixes it:
  // index 0 with delta -1 and FCount 10 gives -1, which becomes 9.
  long k = (IndexOf(FFrame) + delta % FCount) % FCount;
  if (k < 0) k += FCount;
  FFrame = FRange.First + static_cast<double>(k);
  FPaused = true;
}

void TPlayback::Home(double now) {
  Advance(now);
  FFrame = FRange.First;
}

void TPlayback::Faster(double now) {
  Advance(now);
  FSpeed = std::min(FSpeed * 2, kMaxSpeed);
}

void TPlayback::Slower(double now) {
  Advance(now);
  FSpeed = std::max(FSpeed / 2, kMinSpeed);
}

void TPlayback::PauseAt(double frame, double now) {
  Advance(now);
  // clamp would pass a NaN through, so a NaN frame goes to First instead.
  FFrame = std::isnan(frame) ? FRange.First : std::clamp(frame, FRange.First, FRange.Last);
  FPaused = true;
}
