// How fast key frames play: the one place that says how many frames a second
// each kind of motion runs at, for every program that turns frames into time
// (glTF export, the viewer's playback).
//
// - BVH: the file's own "Frame Time" (seconds per frame, TGLSkeleton::
//   FFrameTime); kDefaultFrameTime when the file gave none or no usable one.
// - MilkShape 3D ASCII: the files do not record a rate; kMilkShapeFramesPerSecond,
//   the modeller's default. MilkShape 3D binary (.ms3d): the file's own rate,
//   kept as FFrameTime.
// - 3DS keyframer: k3DSFramesPerSecond unless the file says otherwise.
#pragma once

class TGLSkeleton;

inline constexpr double kMilkShapeFramesPerSecond = 24;
inline constexpr double kDefaultFrameTime = 1.0 / 30;
inline constexpr double k3DSFramesPerSecond = 30;

// Seconds per frame of the skeleton's keys by the rules above: always
// positive and finite.
double SecondsPerFrame(const TGLSkeleton& skeleton);
