// Corner normals: stored ones kept, or smoothing groups joined by position.
#include "modellib/corner_normals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// A sort key that makes equal coordinates equal keys: -0 is +0, and every
// bit pattern (NaN included) orders strictly.
struct TPositionKey {
  uint32_t Bits[3];
  auto operator<=>(const TPositionKey&) const = default;
};

uint32_t FloatKey(float f) {
  if (f == 0.0f) return 0;
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// For each vertex, a number shared by exactly the vertices at the same
// coordinates.
std::vector<uint32_t> PositionIds(const TGL3DSMesh& mesh, size_t vertices) {
  std::vector<TPositionKey> keys(vertices);
  for (size_t v = 0; v < vertices; ++v) {
    const T3DPoint& p = mesh.FVertex[v];
    keys[v] = {{FloatKey(p.X), FloatKey(p.Y), FloatKey(p.Z)}};
  }
  std::vector<uint32_t> order(vertices);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) {
    return keys[a] < keys[b] || (keys[a] == keys[b] && a < b);
  });
  std::vector<uint32_t> ids(vertices);
  uint32_t id = 0;
  for (size_t i = 0; i < vertices; ++i) {
    if (i > 0 && keys[order[i]] != keys[order[i - 1]]) ++id;
    ids[order[i]] = id;
  }
  return ids;
}

// The angle of a triangle at corner a, between its edges to b and c.
double CornerAngle(const T3DPoint& a, const T3DPoint& b, const T3DPoint& c) {
  const double ux = double(b.X) - a.X, uy = double(b.Y) - a.Y, uz = double(b.Z) - a.Z;
  const double vx = double(c.X) - a.X, vy = double(c.Y) - a.Y, vz = double(c.Z) - a.Z;
  const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  const double angle = std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz),
                                  ux * vx + uy * vy + uz * vz);
  return std::isfinite(angle) ? angle : 0.0;
}

T3DPoint Direction(const TVec& v, const T3DPoint& otherwise) {
  const double length = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
  if (!(length > 0) || !std::isfinite(length)) return otherwise;
  return {static_cast<float>(v.X / length), static_cast<float>(v.Y / length),
          static_cast<float>(v.Z / length)};
}

std::vector<T3DPoint> StoredNormals(const TGL3DSMesh& mesh, size_t faces) {
  std::vector<T3DPoint> out(3 * faces);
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
  return out;
}

std::vector<T3DPoint> SmoothedNormals(const TGL3DSMesh& mesh, size_t faces) {
  const size_t vertices = std::min<size_t>(std::max(mesh.FNumVertex, 0), mesh.FVertex.size());
  std::vector<T3DPoint> out(3 * faces);
  std::vector<uint32_t> mask(faces, 0);
  bool anySmooth = false;
  for (size_t f = 0; f < faces; ++f) {
    const uint16_t* k = &mesh.FIndices[3 * f];
    if (k[0] >= vertices || k[1] >= vertices || k[2] >= vertices) continue;
    const T3DPoint n =
        CalcNormalVector(mesh.FVertex[k[0]], mesh.FVertex[k[1]], mesh.FVertex[k[2]]);
    out[3 * f] = out[3 * f + 1] = out[3 * f + 2] = n;
    mask[f] = f < mesh.FSmoothingGroup.size() ? mesh.FSmoothingGroup[f] : 0;
    anySmooth = anySmooth || mask[f] != 0;
  }
  if (!anySmooth) return out;

  // The smoothed corners, grouped by position (counting sort).
  const std::vector<uint32_t> position = PositionIds(mesh, vertices);
  const size_t positions = vertices ? *std::max_element(position.begin(), position.end()) + 1 : 0;
  std::vector<size_t> start(positions + 1, 0);
  for (size_t f = 0; f < faces; ++f) {
    if (mask[f] == 0) continue;
    for (size_t j = 0; j < 3; ++j) ++start[position[mesh.FIndices[3 * f + j]] + 1];
  }
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<size_t> corners(start.back());
  {
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (size_t f = 0; f < faces; ++f) {
      if (mask[f] == 0) continue;
      for (size_t j = 0; j < 3; ++j) corners[next[position[mesh.FIndices[3 * f + j]]]++] = 3 * f + j;
    }
  }

  // Each corner's weighted face normal, then the sums per position.
  std::vector<TVec> weighted(3 * faces);
  for (size_t c : corners) {
    const size_t f = c / 3, j = c % 3;
    const uint16_t* k = &mesh.FIndices[3 * f];
    const double angle =
        CornerAngle(mesh.FVertex[k[j]], mesh.FVertex[k[(j + 1) % 3]], mesh.FVertex[k[(j + 2) % 3]]);
    weighted[c] = Scaled(out[c], angle);
  }
  std::vector<std::pair<uint32_t, TVec>> sums;  // per distinct mask at one position
  std::vector<T3DPoint> result = out;
  for (size_t p = 0; p < positions; ++p) {
    const std::span<const size_t> here(corners.data() + start[p], start[p + 1] - start[p]);
    sums.clear();
    bool perBit = false;
    for (size_t c : here) {
      const uint32_t m = mask[c / 3];
      auto it = std::find_if(sums.begin(), sums.end(), [m](const auto& s) { return s.first == m; });
      if (it == sums.end()) {
        if (sums.size() == kMaxMasksPerPosition) {
          perBit = true;
          break;
        }
        sums.emplace_back(m, TVec{});
      }
    }
    if (perBit) {
      TVec bits[32];
      for (size_t c : here) {
        for (uint32_t m = mask[c / 3]; m; m &= m - 1) bits[std::countr_zero(m)] += weighted[c];
      }
      for (size_t c : here) {
        TVec sum;
        for (uint32_t m = mask[c / 3]; m; m &= m - 1) sum += bits[std::countr_zero(m)];
        result[c] = Direction(sum, out[c]);
      }
      continue;
    }
    for (size_t c : here) {
      const uint32_t m = mask[c / 3];
      std::find_if(sums.begin(), sums.end(), [m](const auto& s) { return s.first == m; })->second +=
          weighted[c];
    }
    for (size_t c : here) {
      const uint32_t m = mask[c / 3];
      TVec sum;
      for (const auto& [other, s] : sums) {
        if (other & m) sum += s;
      }
      result[c] = Direction(sum, out[c]);
    }
  }
  return result;
}

}  // namespace

bool KeepsStoredNormals(const TGLTall3DSMesh& Scene) {
  return Scene.FType == MeshMSA || Scene.FType == MeshMS3D || Scene.FType == MeshBin;
}

std::vector<T3DPoint> CornerNormals(const TGLTall3DSMesh& Scene, const TGL3DSMesh& Mesh) {
  const size_t faces = WholeFaces(Mesh);
  return KeepsStoredNormals(Scene) ? StoredNormals(Mesh, faces) : SmoothedNormals(Mesh, faces);
}
