// Corner normals: stored ones kept, or smoothing groups joined by position.
#include "modellib/corner_normals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <numeric>
#include <span>

#include "modellib/scene.h"
#include "modellib/vector.h"

namespace {

// More distinct masks than this at one position switch to sums per bit.
constexpr size_t kMaxMasksPerPosition = 32;

struct TVec {
  double X = 0, Y = 0, Z = 0;
  TVec& operator+=(const TVec& o) {
    X += o.X, Y += o.Y, Z += o.Z;
    return *this;
  }
};

TVec Scaled(const T3DPoint& p, double s) { return {p.X * s, p.Y * s, p.Z * s}; }

size_t WholeFaces(const TGL3DSMesh& mesh) {
  const size_t n = std::min<size_t>(mesh.FNumIndices < 0 ? 0 : mesh.FNumIndices,
                                    mesh.FIndices.size());
  return n / 3;
}

// A key that makes equal coordinates equal keys: -0 is +0, and every bit
// pattern (NaN included) is a key of its own.
struct TPositionKey {
  uint32_t Bits[3];
  bool operator==(const TPositionKey&) const = default;
};

uint32_t FloatKey(float f) {
  if (f == 0.0f) return 0;
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

TPositionKey KeyOf(const T3DPoint& p) { return {{FloatKey(p.X), FloatKey(p.Y), FloatKey(p.Z)}}; }

// For each vertex, a number shared by exactly the vertices at the same
// coordinates, counted from 0 in order of first use, into ids; returns how
// many. An open-addressing table of vertex numbers, at most half full.
size_t PositionIds(const TGL3DSMesh& mesh, size_t vertices, std::vector<uint32_t>& ids,
                   std::vector<uint32_t>& table) {
  ids.resize(vertices);
  size_t capacity = 16;
  while (capacity < 2 * vertices) capacity *= 2;
  constexpr uint32_t kEmpty = std::numeric_limits<uint32_t>::max();
  table.assign(capacity, kEmpty);
  uint32_t next = 0;
  for (size_t v = 0; v < vertices; ++v) {
    const TPositionKey key = KeyOf(mesh.FVertex[v]);
    uint64_t h = key.Bits[0] * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ key.Bits[1]) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31) ^ key.Bits[2]) * 0x94D049BB133111EBull;
    size_t slot = static_cast<size_t>(h ^ (h >> 32)) & (capacity - 1);
    while (table[slot] != kEmpty && !(KeyOf(mesh.FVertex[table[slot]]) == key))
      slot = (slot + 1) & (capacity - 1);
    if (table[slot] == kEmpty) {
      table[slot] = static_cast<uint32_t>(v);
      ids[v] = next++;
    } else {
      ids[v] = ids[table[slot]];
    }
  }
  return next;
}

// The angles of triangle abc at its three corners. Two come from their
// edges (the cross product's length is twice the area at every corner); the
// third is what is left of a half turn, as it would be but for rounding.
void CornerAngles(const T3DPoint& a, const T3DPoint& b, const T3DPoint& c, double angles[3]) {
  const double abx = double(b.X) - a.X, aby = double(b.Y) - a.Y, abz = double(b.Z) - a.Z;
  const double acx = double(c.X) - a.X, acy = double(c.Y) - a.Y, acz = double(c.Z) - a.Z;
  const double bcx = double(c.X) - b.X, bcy = double(c.Y) - b.Y, bcz = double(c.Z) - b.Z;
  const double cx = aby * acz - abz * acy, cy = abz * acx - abx * acz, cz = abx * acy - aby * acx;
  const double area2 = std::sqrt(cx * cx + cy * cy + cz * cz);
  const double atA = std::atan2(area2, abx * acx + aby * acy + abz * acz);
  const double atB = std::atan2(area2, -(abx * bcx + aby * bcy + abz * bcz));
  const double atC = std::numbers::pi - atA - atB;
  angles[0] = std::isfinite(atA) ? atA : 0.0;
  angles[1] = std::isfinite(atB) ? atB : 0.0;
  angles[2] = std::isfinite(atC) && atC > 0 ? atC : 0.0;
}

// v at unit length; false, and *out unchanged, when v has no direction.
bool Direction(const TVec& v, T3DPoint* out) {
  const double length = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
  if (!(length > 0) || !std::isfinite(length)) return false;
  *out = {static_cast<float>(v.X / length), static_cast<float>(v.Y / length),
          static_cast<float>(v.Z / length)};
  return true;
}

T3DPoint Direction(const TVec& v, const T3DPoint& otherwise) {
  T3DPoint out = otherwise;
  Direction(v, &out);
  return out;
}

void StoredNormals(const TGL3DSMesh& mesh, size_t faces, std::vector<T3DPoint>& out) {
  out.resize(3 * faces);
  const size_t vertices = std::min<size_t>(std::max(mesh.FNumVertex, 0), mesh.FVertex.size());
  for (size_t f = 0; f < faces; ++f) {
    const uint16_t* k = &mesh.FIndices[3 * f];
    T3DPoint face;
    if (k[0] < vertices && k[1] < vertices && k[2] < vertices)
      face = CalcNormalVector(mesh.FVertex[k[0]], mesh.FVertex[k[1]], mesh.FVertex[k[2]]);
    for (size_t j = 0; j < 3; ++j) {
      const size_t c = 3 * f + j;
      const bool stored = c < mesh.FNormalIndices.size() &&
                          mesh.FNormalIndices[c] < mesh.FVNormal.size();
      out[c] = stored ? mesh.FVNormal[mesh.FNormalIndices[c]] : face;
    }
  }
}

void SmoothedNormals(const TGL3DSMesh& mesh, size_t faces, TCornerNormalsWork& work,
                     std::vector<T3DPoint>& out) {
  const size_t vertices = std::min<size_t>(std::max(mesh.FNumVertex, 0), mesh.FVertex.size());
  // Each corner's face normal; the smoothed corners are then written over
  // in place (a corner's slot is read only for that corner). Every slot of
  // the three arrays a face has is set here, or read only for faces that
  // set it (the angles of the smoothed ones).
  out.resize(3 * faces);
  std::vector<uint32_t>& mask = work.Mask;
  mask.resize(faces);
  std::vector<double>& angle = work.Angle;
  angle.resize(3 * faces);
  bool anySmooth = false;
  for (size_t f = 0; f < faces; ++f) {
    const uint16_t* k = &mesh.FIndices[3 * f];
    mask[f] = 0;
    if (k[0] >= vertices || k[1] >= vertices || k[2] >= vertices) {
      out[3 * f] = out[3 * f + 1] = out[3 * f + 2] = T3DPoint{};
      continue;
    }
    const T3DPoint n =
        CalcNormalVector(mesh.FVertex[k[0]], mesh.FVertex[k[1]], mesh.FVertex[k[2]]);
    out[3 * f] = out[3 * f + 1] = out[3 * f + 2] = n;
    mask[f] = f < mesh.FSmoothingGroup.size() ? mesh.FSmoothingGroup[f] : 0;
    if (mask[f] == 0) continue;
    anySmooth = true;
    CornerAngles(mesh.FVertex[k[0]], mesh.FVertex[k[1]], mesh.FVertex[k[2]], &angle[3 * f]);
  }
  if (!anySmooth) return;

  // The smoothed corners, grouped by position in face order (counting sort).
  const std::vector<uint32_t>& position = work.Position;
  const size_t positions = PositionIds(mesh, vertices, work.Position, work.Table);
  std::vector<uint32_t>& start = work.Start;
  start.assign(positions + 1, 0);
  for (size_t f = 0; f < faces; ++f) {
    if (mask[f] == 0) continue;
    for (size_t j = 0; j < 3; ++j) ++start[position[mesh.FIndices[3 * f + j]] + 1];
  }
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<uint32_t>& corners = work.Corners;
  corners.resize(start.back());
  {
    std::vector<uint32_t>& next = work.Next;
    next.assign(start.begin(), start.end() - 1);
    for (size_t f = 0; f < faces; ++f) {
      if (mask[f] == 0) continue;
      for (size_t j = 0; j < 3; ++j)
        corners[next[position[mesh.FIndices[3 * f + j]]]++] = static_cast<uint32_t>(3 * f + j);
    }
  }

  // At each position: each corner's face normal weighted by its angle, the
  // sums per distinct mask, then each corner's sum over the masks it meets.
  // Corners of one mask meet the same masks: their direction is worked out
  // once, for the mask (`entry` says which of `sums` a corner's mask is).
  std::vector<TVec> weighted;
  std::vector<uint8_t>& entry = work.Entry;
  struct TMaskSum {
    uint32_t Mask;
    TVec Sum;
    T3DPoint Direction;
    bool HasDirection;
  };
  std::vector<TMaskSum> sums;  // per distinct mask at one position
  for (size_t p = 0; p < positions; ++p) {
    const std::span<const uint32_t> here(corners.data() + start[p], start[p + 1] - start[p]);
    weighted.resize(here.size());
    entry.resize(here.size());
    sums.clear();
    bool perBit = false;
    for (size_t i = 0; i < here.size(); ++i) {
      const size_t c = here[i];
      weighted[i] = Scaled(out[c], angle[c]);
      if (perBit) continue;
      const uint32_t m = mask[c / 3];
      auto it = std::find_if(sums.begin(), sums.end(), [m](const auto& s) { return s.Mask == m; });
      if (it != sums.end()) {
        it->Sum += weighted[i];
        entry[i] = static_cast<uint8_t>(it - sums.begin());
      } else if (sums.size() == kMaxMasksPerPosition) {
        perBit = true;
      } else {
        entry[i] = static_cast<uint8_t>(sums.size());
        sums.push_back({m, weighted[i], {}, false});
      }
    }
    if (perBit) {
      TVec bits[32];
      for (size_t i = 0; i < here.size(); ++i) {
        for (uint32_t m = mask[here[i] / 3]; m; m &= m - 1) bits[std::countr_zero(m)] += weighted[i];
      }
      for (size_t c : here) {
        TVec sum;
        for (uint32_t m = mask[c / 3]; m; m &= m - 1) sum += bits[std::countr_zero(m)];
        out[c] = Direction(sum, out[c]);
      }
      continue;
    }
    for (TMaskSum& e : sums) {
      TVec sum;
      for (const TMaskSum& other : sums) {
        if (other.Mask & e.Mask) sum += other.Sum;
      }
      e.HasDirection = Direction(sum, &e.Direction);
    }
    for (size_t i = 0; i < here.size(); ++i) {
      const TMaskSum& e = sums[entry[i]];
      if (e.HasDirection) out[here[i]] = e.Direction;
    }
  }
}

}  // namespace

bool KeepsStoredNormals(const TGLTall3DSMesh& Scene) {
  return Scene.FType == MeshMSA || Scene.FType == MeshMS3D || Scene.FType == MeshBin;
}

void CornerNormals(const TGLTall3DSMesh& Scene, const TGL3DSMesh& Mesh, TCornerNormalsWork& Work,
                   std::vector<T3DPoint>& Out) {
  const size_t faces = WholeFaces(Mesh);
  if (KeepsStoredNormals(Scene)) {
    StoredNormals(Mesh, faces, Out);
  } else {
    SmoothedNormals(Mesh, faces, Work, Out);
  }
}

std::vector<T3DPoint> CornerNormals(const TGLTall3DSMesh& Scene, const TGL3DSMesh& Mesh) {
  TCornerNormalsWork work;
  std::vector<T3DPoint> out;
  CornerNormals(Scene, Mesh, work, out);
  return out;
}
