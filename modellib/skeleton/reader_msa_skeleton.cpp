// Reader of the skeleton sections of MilkShape 3D ASCII text files: the frame
// count ("Frames: "), the current frame ("Frame: ") and the bone blocks
// ("Bones: "), each bone with its name, parent name, bind pose and its
// translation and rotation keys. Every other line (the mesh and material
// sections included) is skipped. Once the whole text has been read, parents
// are found by name (ASCII case folded, the first bone of a name) and the
// bones composed parents first, so a bone may come before its parent; links
// that loop refuse the file.
#include <string>
#include <string_view>

#include "modellib/checked.h"
#include "modellib/errors.h"
#include "modellib/io/byte_buffer.h"
#include "modellib/io/fields.h"
#include "modellib/io/numbers.h"
#include "modellib/io/sections.h"
#include "modellib/io/text.h"
#include "modellib/skeleton/skeleton.h"

namespace {

constexpr std::string_view kFrames = "Frames: ";
constexpr std::string_view kFrame = "Frame: ";
constexpr std::string_view kBones = "Bones: ";

// The least bytes a well-formed item takes, line ends included.
constexpr size_t kBoneBytes = 20;  // two names, seven fields, two counts
constexpr size_t kKeyBytes = 8;    // four fields

class TMsaSkeletonReader {
 public:
  TMsaSkeletonReader(TGLSkeleton& skeleton, std::string_view text)
      : FSkeleton(skeleton), FLines(text) {}

  void Read() {
    try {
      std::string_view line;
      while (FLines.NextCandidate(line)) {
        if (IsHeader(line, kFrames)) FSkeleton.FNumFrames = HeaderValue(line, kFrames);
        if (IsHeader(line, kFrame)) FSkeleton.FCurrentFrame = HeaderValue(line, kFrame);
        if (IsHeader(line, kBones)) ReadBones(line);
      }
    } catch (ModelError& error) {
      if (!error.Line) error.AtLine(FLines.LineNumber());
      throw;
    }
  }

 private:
  void ReadBones(std::string_view header) {
    const int32_t B = HeaderCount(header, kBones);
    FSkeleton.FBone.assign(Plausible(B, FLines.RemainingBytes(), kBoneBytes), nullptr);
    FSkeleton.FNumBones = B;
    for (size_t i = 0; i < size_t(B); ++i) {
      auto* bone = new TGL3DSBone(&FSkeleton);
      if (i >= FSkeleton.FBone.size()) FSkeleton.FBone.resize(i + 1, nullptr);
      FSkeleton.FBone[i] = bone;
      bone->FName = ReplaceAll(FLines.Next(), "\"", "");
      bone->FParentName = ReplaceAll(FLines.Next(), "\"", "");
      FFields.Reset(FLines.Next());
      bone->FTranslate.X = ParseFloat32(FFields[1]);
      bone->FTranslate.Y = ParseFloat32(FFields[2]);
      bone->FTranslate.Z = ParseFloat32(FFields[3]);
      bone->FRotate.X = ParseFloat32(FFields[4]);
      bone->FRotate.Y = ParseFloat32(FFields[5]);
      bone->FRotate.Z = ParseFloat32(FFields[6]);
      bone->FNumTranslateFrames = ReadKeys(bone->FTranslateFrame);
      bone->FNumRotateFrames = ReadKeys(bone->FRotateFrame);
    }
  }

  // A key count line and its key lines; returns the count.
  int32_t ReadKeys(std::vector<TKeyFrame>& keys) {
    const int32_t count = CountValue(FLines.Next());
    keys.assign(Plausible(count, FLines.RemainingBytes(), kKeyBytes), TKeyFrame{});
    for (size_t k = 0; k < size_t(count); ++k) {
      if (k >= keys.size()) keys.resize(k + 1);
      FFields.Reset(FLines.Next());
      TKeyFrame& key = keys[k];
      // The whole frame as the format's readers have always stored it, and
      // the rest beside it, so that keys between frames keep their time.
      const long double time = ParseFileFloat(FFields[0]);
      key.Time = RoundToInt(time);
      key.FrameFraction = static_cast<float>(time - key.Time);
      key.Value.X = ParseFloat32(FFields[1]);
      key.Value.Y = ParseFloat32(FFields[2]);
      key.Value.Z = ParseFloat32(FFields[3]);
    }
    return count;
  }

  TGLSkeleton& FSkeleton;
  TSectionLines FLines;
  TLineFields FFields;
};

}  // namespace

void TGLSkeleton::LoadMSAFromBytes(std::span<const uint8_t> Bytes) {
  FBVHKeys = false;
  FFrameTime = 0;
  TMsaSkeletonReader(*this, AsText(Bytes)).Read();
  if (FNumBones > 0) InitBones();
}
