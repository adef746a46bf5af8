// Reader of BVH motion files into a skeleton.
//
// A line scanner: every line is classified by the keyword that starts it
// (ROOT, JOINT, OFFSET, CHANNELS, End Site, HIERARCHY, MOTION, Frames,
// Frame Time, in any letter case) and by the braces it holds; a line with
// neither is a frame line. Keywords count only as the first word of the
// trimmed line, so a bone called Chest_Root or HandOffset is just a name.
//
// Parents come from the block structure: the open blocks are kept on a stack
// as braces open and close, and a JOINT's parent is the bone whose block
// encloses it (End Site blocks belong to their bone). The link is made by
// that position, never by name: two joints may share a name, or differ only
// in letter case, and FParentName only records the parent's. Each bone takes one
// value per channel its CHANNELS line lists: position channels fill its
// translation key by axis, rotation channels its rotation key by axis (in
// degrees into BVH_Value, in radians into Value), other channels are stepped
// over. FBVHChannelType records the layout's code but does not steer reading.
//
// Every bone's tracks hold a key per declared frame, frame lines or not, as
// long as that fits in memory in proportion to the file (64 bytes a bone and
// frame: at most 64 times the file's size plus 64 MB); a larger count is
// refused, saying what the file declares and holds. Fewer or more frame lines
// than declared load (the missing keys are zero, the extra lines unread) with
// a warning in the owner scene's FWarnings.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "modellib/checked.h"
#include "modellib/errors.h"
#include "modellib/io/byte_buffer.h"
#include "modellib/io/fields.h"
#include "modellib/io/file_bytes.h"
#include "modellib/io/lines.h"
#include "modellib/io/numbers.h"
#include "modellib/io/text.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"

namespace {

enum class TKeyword {
  None,
  Root,
  Joint,
  Offset,
  Channels,
  EndSite,
  Hierarchy,
  Motion,
  Frames,
  FrameTime
};

// Where one frame value goes.
enum TChannelSlot : uint8_t { kTX, kTY, kTZ, kRX, kRY, kRZ, kSkip };

// Characters that continue a word: a keyword followed by one of them is the
// start of a longer word, not the keyword.
bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
         u >= 0x80;
}

char FoldLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Takes the lower-case word off the start of text when text starts with it
// (in any letter case) as a whole word.
bool TakeWord(std::string_view& text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    if (FoldLower(text[k]) != word[k]) return false;
  }
  if (text.size() > word.size() && IsWordChar(text[word.size()])) return false;
  text.remove_prefix(word.size());
  return true;
}

// Two words separated by blanks ("End Site", "Frame Time").
bool TakeTwoWords(std::string_view& text, std::string_view first, std::string_view second) {
  std::string_view rest = text;
  if (!TakeWord(rest, first)) return false;
  size_t k = 0;
  while (k < rest.size() && IsBlank(rest[k])) ++k;
  if (k == 0) return false;
  rest.remove_prefix(k);
  if (!TakeWord(rest, second)) return false;
  text = rest;
  return true;
}

// The keyword that starts a trimmed line; rest is what follows it.
TKeyword Classify(std::string_view trimmed, std::string_view& rest) {
  rest = trimmed;
  if (trimmed.empty()) return TKeyword::None;
  switch (FoldLower(trimmed[0])) {
    case 'r':
      if (TakeWord(rest, "root")) return TKeyword::Root;
      break;
    case 'j':
      if (TakeWord(rest, "joint")) return TKeyword::Joint;
      break;
    case 'o':
      if (TakeWord(rest, "offset")) return TKeyword::Offset;
      break;
    case 'c':
      if (TakeWord(rest, "channels")) return TKeyword::Channels;
      break;
    case 'e':
      if (TakeTwoWords(rest, "end", "site")) return TKeyword::EndSite;
      break;
    case 'h':
      if (TakeWord(rest, "hierarchy")) return TKeyword::Hierarchy;
      break;
    case 'm':
      if (TakeWord(rest, "motion")) return TKeyword::Motion;
      break;
    case 'f':
      if (TakeWord(rest, "frames")) return TKeyword::Frames;
      if (TakeTwoWords(rest, "frame", "time")) return TKeyword::FrameTime;
      break;
    default:
      break;
  }
  return TKeyword::None;
}

// The channel-type code of a CHANNELS field list (field 0 the count, then the
// channel names). A position the list does not reach matches nothing, so a
// short list (a position-only root, a bone without channels) is no error.
int32_t ChannelType(const TFieldViews& fields, int32_t current) {
  auto is = [&](int64_t pos, std::string_view name) {
    return pos < fields.Count() && SameTextAscii(fields.FItems[static_cast<size_t>(pos)], name);
  };
  auto order = [&](int64_t first, std::string_view a, std::string_view b, std::string_view c) {
    return is(first, a) && is(first + 1, b) && is(first + 2, c);
  };
  constexpr std::string_view x = "xrotation", y = "yrotation", z = "zrotation";
  if (is(1, "xposition")) {
    if (order(4, x, y, z)) return ChannelTypeTranslate + ChannelTypeRXYZ;
    if (order(4, z, x, y)) return ChannelTypeTranslate + ChannelTypeRZXY;
    if (order(4, y, z, x)) return ChannelTypeTranslate + ChannelTypeRYZX;
    if (order(4, z, y, x)) return ChannelTypeTranslate + ChannelTypeRZYX;
    if (order(4, x, z, y)) return ChannelTypeTranslate + ChannelTypeRXZY;
    if (order(4, y, x, z)) return ChannelTypeTranslate + ChannelTypeRYXZ;
    return ChannelTypeTranslate;
  }
  if (order(1, x, y, z)) return ChannelTypeRXYZ;
  if (order(1, z, x, y)) return ChannelTypeRZXY;
  if (order(1, y, z, x)) return ChannelTypeRYZX;
  if (order(1, z, y, x)) return ChannelTypeRZYX;
  if (order(1, x, z, y)) return ChannelTypeRXZY;
  if (order(1, y, x, z)) return ChannelTypeRYXZ;
  return current;
}

TChannelSlot SlotOf(std::string_view name) {
  static constexpr std::string_view kNames[] = {"xposition", "yposition", "zposition",
                                                "xrotation", "yrotation", "zrotation"};
  for (uint8_t s = kTX; s <= kRZ; ++s) {
    if (SameTextAscii(name, kNames[s])) return static_cast<TChannelSlot>(s);
  }
  return kSkip;
}

// How one bone reads its values from a frame line.
struct TBoneChannels {
  std::vector<TChannelSlot> FSlots;
  bool FHasTranslation = false;
  bool FHasRotation = false;
};

class TBvhReader {
 public:
  explicit TBvhReader(TGLSkeleton& skeleton) : FSkeleton(skeleton) {}

  // The parent of every bone created, as an index into FBone (-1 for none).
  const std::vector<int32_t>& Parents() const { return FParents; }

  void Read(std::string_view text, std::vector<std::string>& warnings) {
    FTextSize = text.size();
    FKeyBudget = text.size() + (uint64_t{1} << 20);
    TTextLines lines(text);
    FLines = &lines;
    std::string_view line;
    try {
      while (lines.Next(line)) {
        if (!line.empty()) ReadLine(line);
      }
    } catch (ModelError& error) {
      FinishKeys();
      if (!error.Line) error.AtLine(lines.Index() + 1);
      throw;
    }
    FinishKeys();
    if (!FFramesDeclared) return;
    const int64_t declared = FSkeleton.FNumFrames, held = FSkeleton.FCurrentFrame;
    if (held == 0 && declared > 0) {
      warnings.push_back(Declares(declared) + " but holds no frame line: its bones have no keys");
    } else if (held < declared) {
      warnings.push_back(Declares(declared) + " but holds " + Count(held, "frame line") +
                         ": the keys of the " + Count(declared - held, "frame") +
                         " after the last line are zero");
    }
    if (FExtraLines > 0) {
      warnings.push_back(Declares(declared) + " but holds " +
                         Count(held + FExtraLines, "frame line") + ": the " +
                         Count(FExtraLines, "line") + " after frame " + std::to_string(declared) +
                         (FExtraLines == 1 ? " was" : " were") + " not read");
    }
  }

 private:
  void ReadLine(std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    // A line of blanks holds nothing, among frame lines as anywhere else.
    if (trimmed.empty()) return;
    std::string_view rest;
    const TKeyword keyword = Classify(trimmed, rest);
    switch (keyword) {
      case TKeyword::Root:
        CreateBone(rest, /*parent=*/-1);
        break;
      case TKeyword::Joint:
        CreateBone(rest, FOpenBlocks.empty() ? -1 : FOpenBlocks.back());
        break;
      case TKeyword::EndSite:
        FEndSite = true;
        break;
      case TKeyword::Offset:
        if (FEndSite) {
          FEndSite = false;
        } else if (FMyBone > 0) {
          SplitFieldViews(TrimBlanks(rest), FFields);
          TGL3DSBone& bone = CurrentBone();
          bone.FTranslate = {ParseFloat32(FFields[0]), ParseFloat32(FFields[1]),
                             ParseFloat32(FFields[2])};
          bone.FRotate = {0, 0, 0};
        }
        break;
      case TKeyword::Channels:
        if (FEndSite) {
          FEndSite = false;
        } else if (FMyBone > 0) {
          SplitFieldViews(TrimBlanks(rest), FFields);
          TGL3DSBone& bone = CurrentBone();
          bone.FBVHChannelType = ChannelType(FFields, bone.FBVHChannelType);
          TBoneChannels& channels = FChannels[static_cast<size_t>(FMyBone - 1)];
          channels = {};
          for (int64_t k = 1; k < FFields.Count(); ++k) {
            const TChannelSlot slot = SlotOf(FFields.FItems[static_cast<size_t>(k)]);
            channels.FSlots.push_back(slot);
            channels.FHasTranslation |= slot <= kTZ;
            channels.FHasRotation |= slot >= kRX && slot <= kRZ;
          }
        }
        break;
      case TKeyword::Frames: {
        const size_t colon = line.find(':');
        const std::string_view value =
            TrimBlanks(colon == line.npos ? line : line.substr(colon + 1));
        const int32_t frames = ParseInt(value);
        // A count beyond the lines that follow still sizes the tracks (see
        // ReadFrame for the bound).
        if (frames < 0) throw RangeError();
        FSkeleton.FNumFrames = frames;
        FSkeleton.FCurrentFrame = 0;
        FFramesDeclared = true;
        break;
      }
      case TKeyword::FrameTime:
        ReadFrameTime(rest);
        break;
      case TKeyword::Hierarchy:
      case TKeyword::Motion:
      case TKeyword::None:
        break;
    }

    // Braces count anywhere on the line; a block opened on a ROOT or JOINT
    // line, or on the line after it, belongs to that bone.
    const size_t firstOpen = line.find('{'), firstClose = line.find('}');
    const bool brace = firstOpen != line.npos || firstClose != line.npos;
    if (brace) {
      for (size_t at = std::min(firstOpen, firstClose); at < line.size(); ++at) {
        if (line[at] == '{') {
          FOpenBlocks.push_back(FPendingBlock >= 0    ? FPendingBlock
                                : FOpenBlocks.empty() ? -1
                                                      : FOpenBlocks.back());
          FPendingBlock = -1;
        } else if (line[at] == '}' && !FOpenBlocks.empty()) {
          FOpenBlocks.pop_back();
        }
      }
    }

    if (keyword == TKeyword::None && !brace) ReadFrame(line);
  }

  // The frame time only times the motion; a value that does not read as a
  // positive number leaves it unknown rather than refusing the file.
  void ReadFrameTime(std::string_view rest) {
    rest = TrimBlanks(rest);
    if (!rest.empty() && rest[0] == ':') rest = TrimBlanks(rest.substr(1));
    try {
      const double seconds = static_cast<double>(ParseFileFloat(rest));
      FSkeleton.FFrameTime = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    } catch (const ModelError&) {
      FSkeleton.FFrameTime = 0;
    }
  }

  void CreateBone(std::string_view name, int32_t parent) {
    // A bone declared after frame lines gets keys for them too (FinishKeys).
    if (FKeysFor >= 0) CheckKeyBudget(int64_t{FMyBone} + 1, FKeysFor);
    FMyBone = CheckedAdd<int32_t>(FMyBone, 1);
    auto* bone = new TGL3DSBone(&FSkeleton);
    FSkeleton.FNumBones = FMyBone;
    FSkeleton.FBone.resize(static_cast<size_t>(FMyBone));
    FSkeleton.FBone.back() = bone;
    FChannels.resize(static_cast<size_t>(FMyBone));
    FChannels.back() = {};
    FParents.push_back(parent);
    bone->FName = std::string(TrimBlanks(name));
    if (parent >= 0) bone->FParentName = FSkeleton.FBone[static_cast<size_t>(parent)]->FName;
    FPendingBlock = FMyBone - 1;
    // An End Site whose OFFSET never came must not swallow this bone's.
    FEndSite = false;
  }

  TGL3DSBone& CurrentBone() { return *FSkeleton.FBone[static_cast<size_t>(FMyBone - 1)]; }

  void ReadFrame(std::string_view line) {
    // A frame line before the frame count, or beyond it, has no keys to fill.
    if (!FFramesDeclared) return;
    if (FSkeleton.FCurrentFrame >= FSkeleton.FNumFrames) {
      ++FExtraLines;
      return;
    }
    const int32_t frame = ++FSkeleton.FCurrentFrame;
    const size_t f = static_cast<size_t>(frame - 1);
    const size_t keys = static_cast<size_t>(FSkeleton.FNumFrames);
    CheckKeyBudget(FMyBone, FSkeleton.FNumFrames);
    FKeysFor = FSkeleton.FNumFrames;
    FFrameFields.Reset(line);
    int64_t k = 0;
    for (size_t b = 0; b < static_cast<size_t>(FMyBone); ++b) {
      TGL3DSBone& bone = *FSkeleton.FBone[b];
      bone.FNumTranslateFrames = FSkeleton.FNumFrames;
      bone.FNumRotateFrames = FSkeleton.FNumFrames;
      TKeyFrame& t = KeyAt(bone.FTranslateFrame, f, keys);
      TKeyFrame& r = KeyAt(bone.FRotateFrame, f, keys);
      const TBoneChannels& channels = FChannels[b];
      for (const TChannelSlot slot : channels.FSlots) {
        const std::string_view field = FFrameFields[k++];
        switch (slot) {
          case kTX:
            t.BVH_Value.X = ParseFloat32(field);
            break;
          case kTY:
            t.BVH_Value.Y = ParseFloat32(field);
            break;
          case kTZ:
            t.BVH_Value.Z = ParseFloat32(field);
            break;
          case kRX:
            r.BVH_Value.X = ParseFloat32(field);
            break;
          case kRY:
            r.BVH_Value.Y = ParseFloat32(field);
            break;
          case kRZ:
            r.BVH_Value.Z = ParseFloat32(field);
            break;
          case kSkip:
            break;
        }
      }
      if (channels.FHasTranslation) t.Time = frame;
      if (channels.FHasRotation) r.Time = frame;
      r.Value = {DegToRad32(r.BVH_Value.X), DegToRad32(r.BVH_Value.Y), DegToRad32(r.BVH_Value.Z)};
      t.Value = t.BVH_Value;
    }
  }

  // Key f of a track that holds `keys` keys once the reading is over. Keys are
  // appended as frames come rather than zero-filled up front, so each key's
  // memory is written once; FinishKeys adds the zero keys of frames the file
  // did not hold.
  static TKeyFrame& KeyAt(std::vector<TKeyFrame>& track, size_t f, size_t keys) {
    if (track.size() > keys) track.resize(keys);  // a smaller count declared since
    if (track.capacity() < keys) {
      track.reserve(keys);
      PrefaultForWrite(track.data(), keys * sizeof(TKeyFrame));
    }
    if (track.size() <= f) track.resize(f + 1);
    return track[f];
  }

  // Every bone's tracks as long as the frame count in force at the last frame
  // line read, and its key counts saying so, bones declared after that line
  // included; nothing when no frame line was read.
  void FinishKeys() {
    if (FKeysFor < 0) return;
    for (size_t b = 0; b < static_cast<size_t>(FMyBone); ++b) {
      TGL3DSBone& bone = *FSkeleton.FBone[b];
      bone.FTranslateFrame.resize(static_cast<size_t>(FKeysFor));
      bone.FRotateFrame.resize(static_cast<size_t>(FKeysFor));
      bone.FNumTranslateFrames = FKeysFor;
      bone.FNumRotateFrames = FKeysFor;
    }
  }

  // Every bone holds a key per declared frame. In a file whose bones each
  // take a value per frame that is at most one key per two bytes; the margin
  // leaves room for bones without channels, but not for enough of them to
  // ask for memory out of all proportion to the file.
  void CheckKeyBudget(int64_t bones, int64_t keys) const {
    if (static_cast<uint64_t>(bones) * static_cast<uint64_t>(keys) > FKeyBudget)
      throw RangeError("Range check error: " + Declares(FSkeleton.FNumFrames) + " but holds " +
                       Count(FSkeleton.FCurrentFrame - 1 + FrameLinesLeft(), "frame line") +
                       "; keys for every frame of its " + Count(bones, "bone") +
                       " would take more memory than a file of " + Count(FTextSize, "byte") +
                       " justifies");
  }

  static std::string Count(int64_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  }
  static std::string Declares(int64_t frames) {
    return "the file declares " + Count(frames, "frame");
  }

  // The frame lines from the current one to the end: every line that is
  // neither blank nor a keyword or brace line.
  int64_t FrameLinesLeft() const {
    TTextLines lines = *FLines;
    int64_t count = 1;
    std::string_view line, rest;
    while (lines.Next(line)) {
      const std::string_view trimmed = TrimBlanks(line);
      if (!trimmed.empty() && Classify(trimmed, rest) == TKeyword::None &&
          line.find_first_of("{}") == line.npos)
        ++count;
    }
    return count;
  }

  TGLSkeleton& FSkeleton;
  const TTextLines* FLines = nullptr;  // during Read
  size_t FTextSize = 0;
  int64_t FExtraLines = 0;  // frame lines beyond the declared count
  int32_t FMyBone = 0;
  bool FEndSite = false;
  bool FFramesDeclared = false;
  // Open blocks, innermost last: each holds the index of the bone whose block
  // it is or lies in (End Site and stray blocks inherit it), -1 for none.
  std::vector<int32_t> FOpenBlocks;
  // The bone whose block the next "{" opens, -1 for none.
  int32_t FPendingBlock = -1;
  std::vector<TBoneChannels> FChannels;  // parallel to the bones created
  std::vector<int32_t> FParents;         // parallel to the bones created
  TFieldViews FFields;
  TLineFields FFrameFields;
  int32_t FKeysFor = -1;    // the frame count at the last frame line read
  uint64_t FKeyBudget = 0;  // the most bones times keys per track the text allows
};

}  // namespace

void TGLSkeleton::LoadBVHFromBytes(std::span<const uint8_t> Bytes) {
  OwnerScene().FType = Mesh3DSBVH;
  FBVHKeys = true;
  FFrameTime = 0;
  TBvhReader reader(*this);
  reader.Read(AsText(Bytes), OwnerScene().FWarnings);
  FCurrentFrame = 0;
  LinkBones(reader.Parents());
}
