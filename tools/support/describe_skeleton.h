// What a loaded skeleton holds, for modelinfo's "skeletons" member and its
// readable summary.
#pragma once

class TGLSkeleton;
class TJsonWriter;
class TSpilledText;

// {"name", "frames", "current_frame", "num_bones", "bones": [...]}; each bone
// as {"name", "parent", "offset", "rotate", "channel_type", "translate_keys",
// "rotate_keys"}, parent null for a bone without a resolved parent. With
// full, each bone adds "translate_frames" and "rotate_frames" (every key as
// {"time", "value", "bvh_value"}) and "matrix" (its 16 values, column by
// column).
void WriteSkeletonJson(TJsonWriter& json, const TGLSkeleton& skeleton, bool full);

// One line for the skeleton and one per bone; with full, a line per key and
// the absolute matrix of each bone.
void SkeletonText(TSpilledText& out, const TGLSkeleton& skeleton, bool full);
