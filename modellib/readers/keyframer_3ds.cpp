// The keyframer section's layout, as the format's published descriptions
// give it:
//   0xB008 frame range: start, end (32-bit)
//   0xB009 current frame (32-bit; in ticks, 160 a frame, when past the range)
//   0xB001 ambient, 0xB002 object, 0xB003 camera, 0xB004 camera target,
//   0xB005 omni light, 0xB006 spotlight target, 0xB007 spotlight node, each
//   holding:
//     0xB030 node id (16-bit)
//     0xB010 header: name, flags 1, flags 2, parent id (0xFFFF for none)
//     0xB011 instance name; 0xB013 pivot (3 floats); 0xB014 box (6 floats)
//     tracks 0xB020 position, 0xB021 rotation, 0xB022 scale, 0xB023 fov,
//     0xB024 roll, 0xB026 morph, 0xB029 hide: flags (16-bit), 8 bytes unused,
//     key count (32-bit), then per key: frame (32-bit), flags (16-bit), one
//     float for each flag bit of tension, continuity, bias, ease-to,
//     ease-from (bits 0-4, in that order), then the value: 3 floats
//     (position, scale), angle and axis (rotation), 1 float (fov, roll), a
//     name (morph), nothing (hide).
#include "modellib/readers/keyframer_3ds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "modellib/io/byte_cursor.h"
#include "modellib/scene.h"
#include "modellib/skeleton/keyframer.h"

namespace {

constexpr size_t kHeader = 6;
constexpr uint16_t KEYF_AMBIENT = 0xB001;
constexpr uint16_t KEYF_OBJECT = 0xB002;
constexpr uint16_t KEYF_CAMERA = 0xB003;
constexpr uint16_t KEYF_TARGET = 0xB004;
constexpr uint16_t KEYF_LIGHT = 0xB005;
constexpr uint16_t KEYF_LTARGET = 0xB006;
constexpr uint16_t KEYF_SPOTLIGHT = 0xB007;
constexpr uint16_t KEYF_FRAMES = 0xB008;
constexpr uint16_t KEYF_CURTIME = 0xB009;
constexpr uint16_t KEYF_HEADER = 0xB010;
constexpr uint16_t KEYF_INSTANCE = 0xB011;
constexpr uint16_t KEYF_PIVOT = 0xB013;
constexpr uint16_t KEYF_BOX = 0xB014;
constexpr uint16_t KEYF_POS = 0xB020;
constexpr uint16_t KEYF_ROT = 0xB021;
constexpr uint16_t KEYF_SCL = 0xB022;
constexpr uint16_t KEYF_FOV = 0xB023;
constexpr uint16_t KEYF_ROLL = 0xB024;
constexpr uint16_t KEYF_MORPH = 0xB026;
constexpr uint16_t KEYF_HIDE = 0xB029;
constexpr uint16_t KEYF_NODE_ID = 0xB030;
constexpr double kTicksPerFrame = 160;

// Warnings of one section, each kind said once with how often it happened:
// a hostile file of many small damaged chunks gets a few lines, not one per
// chunk.
class TWarnings {
 public:
  void Add(const std::string& kind, std::string message) {
    auto [it, fresh] = FKinds.try_emplace(kind, std::move(message), 0);
    (void)fresh;
    ++it->second.second;
    if (it->second.second == 1) FOrder.push_back(kind);
  }
  void MoveTo(std::vector<std::string>& out) {
    for (const std::string& kind : FOrder) {
      const auto& [message, count] = FKinds[kind];
      out.push_back(count > 1 ? message + " (and " + std::to_string(count - 1) + " more like it)"
                              : message);
    }
  }

 private:
  std::map<std::string, std::pair<std::string, size_t>> FKinds;
  std::vector<std::string> FOrder;
};

// A bounded view of one chunk's data.
struct TSpan {
  const uint8_t* P;
  size_t N;
  size_t Offset;  // of P in the file
  bool Has(size_t k) const { return k <= N; }
  const uint8_t* Take(size_t k) {
    const uint8_t* r = P;
    P += k, N -= k, Offset += k;
    return r;
  }
};

std::optional<std::string> Name(TSpan& s) {
  const void* zero = std::memchr(s.P, 0, s.N);
  if (!zero) return std::nullopt;
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - s.P);
  std::string name(reinterpret_cast<const char*>(s.Take(length + 1)), length);
  return name;
}

// Calls visit(id, data) for each whole chunk of the span; a chunk whose
// length is below a header or past the span ends the list with a warning.
template <typename Visit>
void ForEachChunk(TSpan s, TWarnings& w, Visit visit) {
  while (s.N > 0) {
    if (!s.Has(kHeader)) {
      w.Add("cut", "keyframer: a chunk header is cut short at byte " + std::to_string(s.Offset) +
                       "; the keyframer stops there");
      return;
    }
    const uint16_t id = LoadU16(s.P);
    const uint32_t length = LoadU32(s.P + 2);
    if (length < kHeader || length > s.N) {
      w.Add("past", "keyframer: chunk 0x" + [&] {
        char b[8];
        std::snprintf(b, sizeof b, "%04X", id);
        return std::string(b);
      }() + " at byte " + std::to_string(s.Offset) +
                        " runs past its section; the keyframer stops there");
      return;
    }
    TSpan data{s.P + kHeader, length - kHeader, s.Offset + kHeader};
    s.Take(length);
    visit(id, data);
  }
}

bool ReadKeyHeader(TSpan& s, T3DSKeyHeader& k) {
  if (!s.Has(6)) return false;
  k.Frame = LoadI32(s.Take(4));
  const uint16_t flags = LoadU16(s.Take(2));
  float* fields[5] = {&k.Tension, &k.Continuity, &k.Bias, &k.EaseTo, &k.EaseFrom};
  for (int bit = 0; bit < 5; ++bit) {
    if (!(flags & (1u << bit))) continue;
    if (!s.Has(4)) return false;
    *fields[bit] = LoadF32(s.Take(4));
  }
  return true;
}

bool Finite(const T3DSKeyHeader& k) {
  return std::isfinite(k.Tension) && std::isfinite(k.Continuity) && std::isfinite(k.Bias) &&
         std::isfinite(k.EaseTo) && std::isfinite(k.EaseFrom);
}

bool ReadFloats(TSpan& s, double* out, size_t n) {
  if (!s.Has(4 * n)) return false;
  for (size_t i = 0; i < n; ++i) {
    out[i] = LoadF32(s.Take(4));
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}

T3DSKeyHeader& HeaderOf(T3DSKeyHeader& k) { return k; }
template <typename Key>
T3DSKeyHeader& HeaderOf(Key& k) {
  return k.Key;
}

// A track: its header, then keys read by readValue(span, key) until the
// count or the data ends. minValue is the least a key's value takes, so the
// count is checked against the bytes before anything is reserved.
template <typename Key, typename ReadValue>
void ReadTrack(TSpan s, T3DSTrack<Key>& track, const std::string& node, size_t minValue,
               TWarnings& w, ReadValue readValue) {
  if (!s.Has(14)) {
    w.Add("track-cut", "keyframer: a track of node \"" + node + "\" is cut short; it is passed over");
    return;
  }
  track.Flags = LoadU16(s.Take(2));
  s.Take(8);
  const uint32_t count = LoadU32(s.Take(4));
  track.Keys.clear();
  track.Keys.reserve(std::min<size_t>(count, s.N / (6 + minValue)));
  bool sorted = true, bad = false;
  for (uint32_t i = 0; i < count; ++i) {
    Key key{};
    if (!ReadKeyHeader(s, HeaderOf(key)) || !readValue(s, key)) {
      w.Add("keys-cut", "keyframer: a track of node \"" + node + "\" declares " +
                            std::to_string(count) + " keys and holds " +
                            std::to_string(track.Keys.size()) + "; the whole keys are kept");
      break;
    }
    if (!Finite(HeaderOf(key))) {
      bad = true;
      continue;
    }
    if (!track.Keys.empty() && HeaderOf(track.Keys.back()).Frame > HeaderOf(key).Frame)
      sorted = false;
    track.Keys.push_back(std::move(key));
  }
  if (bad)
    w.Add("nan", "keyframer: a track of node \"" + node +
                     "\" holds keys whose values are not finite numbers; they are passed over");
  if (!sorted) {
    w.Add("order", "keyframer: the keys of a track of node \"" + node +
                       "\" are out of frame order; they are taken in frame order");
    std::stable_sort(track.Keys.begin(), track.Keys.end(), [](const Key& a, const Key& b) {
      return HeaderOf(const_cast<Key&>(a)).Frame < HeaderOf(const_cast<Key&>(b)).Frame;
    });
  }
}

T3DSNodeKind KindOf(uint16_t id) {
  switch (id) {
    case KEYF_AMBIENT:
      return T3DSNodeKind::Ambient;
    case KEYF_CAMERA:
      return T3DSNodeKind::Camera;
    case KEYF_TARGET:
      return T3DSNodeKind::Target;
    case KEYF_LIGHT:
      return T3DSNodeKind::Light;
    case KEYF_LTARGET:
      return T3DSNodeKind::LightTarget;
    case KEYF_SPOTLIGHT:
      return T3DSNodeKind::Spotlight;
    default:
      return T3DSNodeKind::Object;
  }
}

// One node; false when it has no header (it is then passed over: without a
// name and a parent it places nothing).
bool ReadNode(TSpan s, T3DSNode& node, TWarnings& w) {
  bool header = false;
  ForEachChunk(s, w, [&](uint16_t id, TSpan d) {
    switch (id) {
      case KEYF_NODE_ID:
        if (d.Has(2)) node.Id = LoadU16(d.P);
        break;
      case KEYF_HEADER: {
        std::optional<std::string> name = Name(d);
        if (!name || !d.Has(6)) break;
        node.Name = std::move(*name);
        node.Flags1 = LoadU16(d.Take(2));
        node.Flags2 = LoadU16(d.Take(2));
        const uint16_t parent = LoadU16(d.Take(2));
        node.ParentId = parent == 0xFFFF ? -1 : parent;
        header = true;
        break;
      }
      case KEYF_INSTANCE:
        if (std::optional<std::string> name = Name(d)) node.InstanceName = std::move(*name);
        break;
      case KEYF_PIVOT:
        if (!ReadFloats(d, node.Pivot, 3)) std::fill_n(node.Pivot, 3, 0.0);
        break;
      case KEYF_BOX: {
        double box[6];
        if (ReadFloats(d, box, 6)) {
          node.HasBox = true;
          std::copy_n(box, 3, node.BoxMin);
          std::copy_n(box + 3, 3, node.BoxMax);
        }
        break;
      }
      case KEYF_POS:
      case KEYF_SCL:
        ReadTrack(d, id == KEYF_POS ? node.Position : node.Scale, node.Name, 12, w,
                  [](TSpan& v, T3DSVectorKey& k) { return ReadFloats(v, k.Value, 3); });
        break;
      case KEYF_ROT:
        ReadTrack(d, node.Rotation, node.Name, 16, w, [](TSpan& v, T3DSRotationKey& k) {
          double a[4];
          if (!ReadFloats(v, a, 4)) return false;
          k.Angle = a[0];
          std::copy_n(a + 1, 3, k.Axis);
          return true;
        });
        break;
      case KEYF_FOV:
      case KEYF_ROLL:
        ReadTrack(d, id == KEYF_FOV ? node.Fov : node.Roll, node.Name, 4, w,
                  [](TSpan& v, T3DSScalarKey& k) { return ReadFloats(v, &k.Value, 1); });
        break;
      case KEYF_HIDE:
        ReadTrack(d, node.Hide, node.Name, 0, w, [](TSpan&, T3DSKeyHeader&) { return true; });
        break;
      case KEYF_MORPH:
        ReadTrack(d, node.Morph, node.Name, 1, w, [](TSpan& v, T3DSMorphKey& k) {
          std::optional<std::string> name = Name(v);
          if (!name) return false;
          k.Mesh = std::move(*name);
          return true;
        });
        break;
      default:
        break;
    }
  });
  return header;
}

}  // namespace

void Read3DSKeyframer(std::span<const uint8_t> bytes, size_t begin, size_t end,
                      T3DSKeyframer& kf, std::vector<std::string>& warnings) {
  end = std::min(end, bytes.size());
  if (begin >= end) return;
  TWarnings w;
  std::optional<uint32_t> currentTicks;
  // Without node id chunks, parent numbers count the section's nodes.
  int32_t place = 0;
  size_t headless = 0;
  ForEachChunk(TSpan{bytes.data() + begin, end - begin, begin}, w, [&](uint16_t id, TSpan d) {
    switch (id) {
      case KEYF_FRAMES:
        if (d.Has(8)) {
          kf.HasRange = true;
          kf.FStart = LoadI32(d.P);
          kf.FEnd = LoadI32(d.P + 4);
        }
        break;
      case KEYF_CURTIME:
        if (d.Has(4)) currentTicks = LoadU32(d.P);
        break;
      case KEYF_AMBIENT:
      case KEYF_OBJECT:
      case KEYF_CAMERA:
      case KEYF_TARGET:
      case KEYF_LIGHT:
      case KEYF_LTARGET:
      case KEYF_SPOTLIGHT: {
        T3DSNode node;
        node.Kind = KindOf(id);
        node.Id = place++;
        if (ReadNode(d, node, w))
          kf.FNodes.push_back(std::move(node));
        else
          ++headless;
        break;
      }
      default:
        break;
    }
  });
  if (currentTicks) {
    kf.HasCurrent = true;
    kf.FCurrent = *currentTicks;
    if (kf.HasRange && kf.FCurrent > kf.FEnd) kf.FCurrent /= kTicksPerFrame;
  }
  if (headless)
    warnings.push_back("keyframer: " + std::to_string(headless) +
                       (headless == 1 ? " node has" : " nodes have") +
                       " no header (chunk 0xB010) and " + (headless == 1 ? "is" : "are") +
                       " passed over");
  w.MoveTo(warnings);
}

void Finish3DSKeyframer(TGLTall3DSMesh& scene) {
  if (!scene.FKeyframer) return;
  T3DSKeyframer& kf = *scene.FKeyframer;
  std::unordered_map<std::string_view, int32_t> meshes;
  const size_t count = std::min<size_t>(std::max(scene.FNumMeshes, 0), scene.FMesh.size());
  meshes.reserve(count);
  for (size_t i = 0; i < count; ++i)
    if (scene.FMesh[i]) meshes.emplace(scene.FMesh[i]->FName, static_cast<int32_t>(i));
  for (T3DSNode& node : kf.FNodes) {
    node.Mesh = -1;
    if (node.Kind != T3DSNodeKind::Object || node.Name == "$$$DUMMY") continue;
    auto it = meshes.find(node.Name);
    if (it != meshes.end()) node.Mesh = it->second;
  }
  PrepareKeyframer(kf, scene.FWarnings);
}
