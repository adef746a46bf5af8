/*
 * Turns a loaded skeleton into the JSON object and the readable lines that modelinfo reports.
 * WriteSkeletonJson and SkeletonText both walk FBone in stored order. They show a null entry as
 * null or "none" rather than skipping it, so positions match the stored vector. Only with full do
 * they add the key tracks and the matrix. WriteKeysJson writes one key track for both tracks; each
 * key is a non-compact object, so its members go on lines of their own.
 */
#include "tools/support/describe_skeleton.h"

#include <vector>

#include "modellib/skeleton/skeleton.h"
#include "tools/support/describe_text.h"
#include "tools/support/json_writer.h"

namespace {

void WriteKeysJson(TJsonWriter& json, const std::vector<TKeyFrame>& keys) {
  json.BeginArray();
  for (const TKeyFrame& k : keys) {
    json.BeginObject();
    json.Key("time").Integer(k.Time);
    json.Key("value").Point(k.Value);
    json.Key("bvh_value").Point(k.BVH_Value);
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

void WriteSkeletonJson(TJsonWriter& json, const TGLSkeleton& s, bool full) {
  json.BeginObject();
  json.Key("name").FileName(s.FName);  // the name of the file it was read from
  json.Key("frames").Integer(s.FNumFrames);
  json.Key("current_frame").Integer(s.FCurrentFrame);
  json.Key("num_bones").Integer(s.FNumBones);
  json.Key("bones").BeginArray();
  for (const TGL3DSBone* b : s.FBone) {
    if (!b) {
      json.Null();
      continue;
    }
    json.BeginObject();
    json.Key("name").String(b->FName);
    json.Key("parent");
    // The conditional needs both arms of one type, hence the void casts. A bone whose FParent is
    // unset gets null here even when FParentName holds a name, which is written as its own member
    // next.
    b->FParent ? void(json.String(b->FParent->FName)) : void(json.Null());
    json.Key("parent_name").String(b->FParentName);
    json.Key("offset").Point(b->FTranslate);
    json.Key("rotate").Point(b->FRotate);
    json.Key("channel_type").Integer(b->FBVHChannelType);
    json.Key("translate_keys").Integer(b->FNumTranslateFrames);
    json.Key("rotate_keys").Integer(b->FNumRotateFrames);
    if (full) {
      json.Key("translate_frames");
      WriteKeysJson(json, b->FTranslateFrame);
      json.Key("rotate_frames");
      WriteKeysJson(json, b->FRotateFrame);
      json.Key("matrix").BeginCompactArray();
      for (float v : b->FMatrix.m_Matrix) json.Number(v);
      json.EndArray();
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

void SkeletonText(TSpilledText& out, const TGLSkeleton& s, bool full) {
  out.Add("skeleton " + QuotedFileName(s.FName) + ": " + std::to_string(s.FNumBones) +
                    " bones, " + std::to_string(s.FNumFrames) + " frames, current frame " +
                    std::to_string(s.FCurrentFrame) + "\n");
  // An indexed loop, so each line names the entry's position in FBone, null entries included.
  for (size_t i = 0; i < s.FBone.size(); ++i) {
    const TGL3DSBone* b = s.FBone[i];
    if (!b) {
      out.Add("bone " + std::to_string(i) + ": none\n");
      continue;
    }
    out.Add("bone " + std::to_string(i) + " " + QuotedName(b->FName) + ": parent " +
           (b->FParent ? QuotedName(b->FParent->FName) : std::string("none")) + ", offset " +
           PointText(b->FTranslate) + ", rotate " + PointText(b->FRotate) + ", channel type " +
           std::to_string(b->FBVHChannelType) + ", keys " + std::to_string(b->FNumTranslateFrames) +
           " translate / " + std::to_string(b->FNumRotateFrames) + " rotate\n");
    if (!full) continue;
    // Both tracks share one loop and the kind comes from comparing addresses, so all translate
    // lines come before all rotate lines.
    for (const auto* track : {&b->FTranslateFrame, &b->FRotateFrame}) {
      const char* kind = track == &b->FTranslateFrame ? "translate" : "rotate";
      for (const TKeyFrame& k : *track) {
        out.Add(std::string("  ") + kind + " key time " + std::to_string(k.Time) + " value " +
                PointText(k.Value) + " bvh " + PointText(k.BVH_Value) + "\n");
      }
    }
    // Every value of m_Matrix goes on one line, in storage order, after the key lines.
    std::string matrix = "  matrix";
    for (float v : b->FMatrix.m_Matrix) matrix += " " + NumberText(v);
    out.Add(matrix + "\n");
  }
}
