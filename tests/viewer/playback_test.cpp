// The viewer's player on a clock of the test's own: which frame shows when,
// looping, slow pictures skipping ahead, and what each key does.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "viewer/playback.h"

namespace {

// Frames 1 to 100 at 50 a second: a loop of 2 seconds.
constexpr TMotionRange kHundred{1, 100, 50};

TEST(Playback, FollowsTheClockAndLoopsWithTheLastFrameShownForItsTime) {
  const struct {
    double Seconds;
    double Frame;  // drawn
    long Shown;
  } cases[] = {
      {0.0, 1, 1},      {0.5, 26, 26},
      {1.98, 100, 100}, {1.99, 100, 100},  // the last frame holds for its own time ...
      {2.0, 1, 1},                         // ... then the loop starts again
      {2.5, 26, 26},    {101.01, 51.5, 51},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Seconds);
    TPlayback playback(kHundred, 0);
    EXPECT_NEAR(playback.Frame(c.Seconds), c.Frame, 1e-9);
    EXPECT_EQ(playback.ShownFrame(c.Seconds), c.Shown);
    EXPECT_EQ(playback.Label(c.Seconds), "frame " + std::to_string(c.Shown) + " / 100");
  }
}

TEST(Playback, ASlowPictureSkipsAheadInsteadOfSlowingTheMotion) {
  TPlayback playback(kHundred, 8);
  EXPECT_EQ(playback.ShownFrame(8.25), 13);
  // One picture took a second: the next is 50 frames on, not one.
  EXPECT_EQ(playback.ShownFrame(9.25), 63);
  // Many small steps add up to the same as one big one.
  TPlayback stepped(kHundred, 8);
  for (int i = 1; i <= 1000; ++i) stepped.Frame(8 + i * 0.00123);
  TPlayback once(kHundred, 8);
  EXPECT_NEAR(stepped.Frame(9.23), once.Frame(9.23), 1e-6);
}

TEST(Playback, SpacePausesOnTheWholeFrameShownAndResumesFromIt) {
  TPlayback playback(kHundred, 0);
  playback.TogglePause(0.51);  // frame 26.5 was showing
  EXPECT_TRUE(playback.Paused());
  EXPECT_EQ(playback.Frame(0.51), 26) << "the picture is the frame the title names";
  EXPECT_EQ(playback.Frame(30), 26);
  EXPECT_EQ(playback.Label(30), "frame 26 / 100");
  playback.TogglePause(30);
  EXPECT_FALSE(playback.Paused());
  EXPECT_NEAR(playback.Frame(30.1), 31, 1e-9);
}

TEST(Playback, StepsGoOneWholeFramePauseAndLoopPastTheEnds) {
  const struct {
    double PausedAt;
    long Delta;
    long Shown;
  } cases[] = {
      {26.7, 1, 27}, {26.7, -1, 25}, {100, 1, 1}, {1, -1, 100}, {50, 250, 100}, {50, -250, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.PausedAt) + " + " + std::to_string(c.Delta));
    TPlayback playback(kHundred, 0);
    playback.PauseAt(c.PausedAt, 0);
    playback.Step(c.Delta, 1);
    EXPECT_TRUE(playback.Paused());
    EXPECT_EQ(playback.ShownFrame(5), c.Shown);
    EXPECT_EQ(playback.Frame(5), c.Shown) << "a whole frame";
  }
  // A step from a playing motion pauses it too.
  TPlayback playing(kHundred, 0);
  playing.Step(1, 0.5);
  EXPECT_TRUE(playing.Paused());
  EXPECT_EQ(playing.ShownFrame(3), 27);
}

TEST(Playback, HomeGoesToTheFirstFrameAndKeepsThePauseAsItWas) {
  TPlayback playing(kHundred, 0);
  playing.Home(1.25);
  EXPECT_FALSE(playing.Paused());
  EXPECT_EQ(playing.ShownFrame(1.25), 1);
  EXPECT_EQ(playing.ShownFrame(1.5), 13);
  TPlayback paused(kHundred, 0);
  paused.PauseAt(70, 0);
  paused.Home(1);
  EXPECT_TRUE(paused.Paused());
  EXPECT_EQ(paused.ShownFrame(9), 1);
}

TEST(Playback, PlusAndMinusDoubleAndHalveTheSpeedWithinLimits) {
  TPlayback playback(kHundred, 0);
  playback.Faster(0);
  EXPECT_NEAR(playback.Frame(0.25), 26, 1e-9) << "twice as fast";
  playback.Slower(0.25);
  playback.Slower(0.25);
  EXPECT_NEAR(playback.Frame(0.75), 38.5, 1e-9) << "half as fast from there";
  for (int i = 0; i < 20; ++i) playback.Faster(1);
  EXPECT_EQ(playback.Speed(), TPlayback::kMaxSpeed);
  for (int i = 0; i < 40; ++i) playback.Slower(1);
  EXPECT_EQ(playback.Speed(), TPlayback::kMinSpeed);
}

TEST(Playback, StartingAtAFrameClampsItIntoTheMotion) {
  const struct {
    double Asked;
    double Frame;
    long Shown;
  } cases[] = {
      {37, 37, 37},
      {2.5, 2.5, 2},
      {500, 100, 100},
      {-3, 1, 1},
      {std::numeric_limits<double>::quiet_NaN(), 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Asked);
    TPlayback playback(kHundred, 0);
    playback.PauseAt(c.Asked, 0);
    EXPECT_TRUE(playback.Paused());
    EXPECT_EQ(playback.Frame(3), c.Frame);
    EXPECT_EQ(playback.ShownFrame(3), c.Shown);
  }
}

TEST(Playback, OddRangesStillPlay) {
  const struct {
    TMotionRange Range;
    long Count;
    std::string Label;  // at 1 second
    double Frame;       // drawn at 1 second
  } cases[] = {
      // A last key between whole frames: frames 1 .. 10 shown, the pose of
      // 10.5 drawn at the end.
      {{1, 10.5, 9.5}, 10, "frame 10 / 10", 10.5},
      {{0, 99, 10}, 100, "frame 10 / 99", 10},   // numbered from 0 as the file does
      {{5, 5, 24}, 1, "frame 5 / 5", 5},         // a single key
      {{8, 3, 24}, 1, "frame 8 / 8", 8},         // last before first
      {{1, 100, 0}, 100, "frame 31 / 100", 31},  // no rate: 30 a second
      {{1, 100, std::numeric_limits<double>::infinity()}, 100, "frame 31 / 100", 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TPlayback playback(c.Range, 0);
    EXPECT_EQ(playback.Count(), c.Count);
    EXPECT_EQ(playback.Label(1), c.Label);
    EXPECT_NEAR(playback.Frame(1), c.Frame, 1e-9);
  }
}

}  // namespace
