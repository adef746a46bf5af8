// 3DS files with a keyframer section built in code: nodes of every kind, their
// ids, parents, pivots and tracks with any key parameters, including damaged
// ones (a declared key count beyond the keys written). Header-only, on
// TChunkWriter.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/support/chunk_writer.h"
#include "tools/support/file_3ds.h"

inline constexpr uint16_t kKeyfObject = 0xB002, kKeyfCamera = 0xB003, kKeyfTarget = 0xB004;
inline constexpr uint16_t kTrackPos = 0xB020, kTrackRot = 0xB021, kTrackScale = 0xB022,
                          kTrackRoll = 0xB024, kTrackMorph = 0xB026, kTrackHide = 0xB029;

// Written when set (each sets its flag bit).
struct TKeyParams {
  std::optional<float> Tension, Continuity, Bias, EaseTo, EaseFrom;
};

struct TKeyDesc {
  int32_t Frame = 0;
  TKeyParams Params;
  std::vector<float> Value;  // 3 (position, scale), 4 (angle, axis), 1 (roll), none (hide)
  std::string Name;          // a morph key's mesh
};

struct TTrackDesc {
  TTrackDesc(uint16_t id, std::vector<TKeyDesc> keys, uint16_t flags = 0)
      : Id(id), Flags(flags), Keys(std::move(keys)) {}
  uint16_t Id = kTrackPos;
  uint16_t Flags = 0;
  std::vector<TKeyDesc> Keys;
  std::optional<uint32_t> DeclaredCount;  // a count other than the keys written
};

struct TNodeDesc {
  uint16_t Chunk = kKeyfObject;
  std::optional<uint16_t> Id;
  std::string Name;
  uint16_t Parent = 0xFFFF;
  std::string Instance;
  std::optional<std::array<float, 3>> Pivot;
  std::vector<TTrackDesc> Tracks;
  bool Header = true;
};

struct TKeyframerDesc {
  std::optional<std::pair<int32_t, int32_t>> Range;
  std::optional<uint32_t> Current;
  std::vector<TNodeDesc> Nodes;
};

inline TKeyParams Tcb(std::optional<float> tension, std::optional<float> continuity = {},
                      std::optional<float> bias = {}, std::optional<float> easeTo = {},
                      std::optional<float> easeFrom = {}) {
  TKeyParams p;
  p.Tension = tension, p.Continuity = continuity, p.Bias = bias;
  p.EaseTo = easeTo, p.EaseFrom = easeFrom;
  return p;
}

inline TKeyDesc Key(int32_t frame, std::vector<float> value, TKeyParams params = {}) {
  TKeyDesc k;
  k.Frame = frame;
  k.Value = std::move(value);
  k.Params = params;
  return k;
}

inline void WriteKeyframer(TChunkWriter& w, const TKeyframerDesc& kf) {
  w.Begin(0xB000);
  if (kf.Range) w.Begin(0xB008).I32(kf.Range->first).I32(kf.Range->second).End();
  if (kf.Current) w.Begin(0xB009).U32(*kf.Current).End();
  for (const TNodeDesc& n : kf.Nodes) {
    w.Begin(n.Chunk);
    if (n.Id) w.Begin(0xB030).U16(*n.Id).End();
    if (n.Header) w.Begin(0xB010).Name(n.Name).U16(0x4000).U16(0).U16(n.Parent).End();
    if (!n.Instance.empty()) w.NameChunk(0xB011, n.Instance);
    if (n.Pivot) w.Begin(0xB013).Floats({(*n.Pivot)[0], (*n.Pivot)[1], (*n.Pivot)[2]}).End();
    for (const TTrackDesc& t : n.Tracks) {
      w.Begin(t.Id).U16(t.Flags).U32(0).U32(0);
      w.U32(t.DeclaredCount ? *t.DeclaredCount : static_cast<uint32_t>(t.Keys.size()));
      for (const TKeyDesc& k : t.Keys) {
        const std::optional<float>* params[5] = {&k.Params.Tension, &k.Params.Continuity,
                                                 &k.Params.Bias, &k.Params.EaseTo,
                                                 &k.Params.EaseFrom};
        uint16_t flags = 0;
        for (int b = 0; b < 5; ++b)
          if (*params[b]) flags = static_cast<uint16_t>(flags | (1u << b));
        w.I32(k.Frame).U16(flags);
        for (const std::optional<float>* p : params)
          if (*p) w.F32(**p);
        for (float v : k.Value) w.F32(v);
        if (t.Id == kTrackMorph) w.Name(k.Name);
      }
      w.End();
    }
    w.End();
  }
  w.End();
}

// The objects (and materials) of file, then the keyframer section (file's
// Pivots are not written).
inline std::string Write3DSKeyframer(const T3DSFileDesc& file, const TKeyframerDesc& kf) {
  TChunkWriter w;
  w.Begin(MAIN3DS);
  w.Begin(VERS3DS).I32(file.Version).End();
  w.Begin(EDIT3DS);
  for (const T3DSMaterialDesc& m : file.Materials) WriteMaterial(w, m);
  for (const T3DSObjectDesc& o : file.Objects) WriteObject(w, o);
  w.End();
  WriteKeyframer(w, kf);
  w.End();
  return w.Take();
}
