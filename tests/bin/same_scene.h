// Compares a scene with what a ".bin" file written from it reads back as:
// every field the format carries, floats bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "modellib/scene.h"

namespace bintest {

inline std::vector<uint32_t> Bits(const TDynArray<T3DPoint>& points, size_t count) {
  std::vector<uint32_t> out;
  for (size_t k = 0; k < count && k < points.size(); ++k) {
    for (float f : {points[k].X, points[k].Y, points[k].Z})
      out.push_back(std::bit_cast<uint32_t>(f));
  }
  return out;
}

// The normal a corner is drawn with, as far as the lists hold one.
inline T3DPoint CornerNormal(const TGL3DSMesh& m, size_t k) {
  size_t n = k < m.FNormalIndices.size() ? m.FNormalIndices[k] : m.FIndices[k];
  return n < m.FVNormal.size() ? m.FVNormal[n] : T3DPoint{};
}

// cornerNormals: compare the normal of every corner too; meaningful when each
// vertex's corners share one normal (always so for meshes with per-vertex
// normals, not for every mesh with a separate normal list).
inline void ExpectReadBackAsWritten(const TGLTall3DSMesh& written, const TGLTall3DSMesh& read,
                                    bool cornerNormals) {
  ASSERT_EQ(read.FNumMeshes, written.FNumMeshes);
  ASSERT_EQ(read.FNumMaterials, written.FNumMaterials);
  for (int32_t i = 0; i < written.FNumMeshes; ++i) {
    SCOPED_TRACE("mesh " + std::to_string(i));
    const TGL3DSMesh& w = *written.FMesh[i];
    const TGL3DSMesh& r = *read.FMesh[i];
    EXPECT_EQ(r.FName, w.FName);
    ASSERT_EQ(r.FNumVertex, w.FNumVertex);
    ASSERT_EQ(r.FNumIndices, w.FNumIndices);
    const size_t V = static_cast<size_t>(w.FNumVertex), I = static_cast<size_t>(w.FNumIndices);
    EXPECT_EQ(Bits(r.FVertex, V), Bits(w.FVertex, V));
    for (size_t k = 0; k < V; ++k) {
      TGLMap m = k < w.FMapping.size() ? w.FMapping[k] : TGLMap{};
      EXPECT_EQ(std::bit_cast<uint64_t>(r.FMapping[k]), std::bit_cast<uint64_t>(m)) << k;
      EXPECT_EQ(r.FBoneID[k], k < w.FBoneID.size() ? w.FBoneID[k] : -1) << k;
    }
    EXPECT_EQ(std::vector<uint16_t>(r.FIndices.begin(), r.FIndices.begin() + I),
              std::vector<uint16_t>(w.FIndices.begin(), w.FIndices.begin() + I));
    std::vector<uint16_t> matIDs(I / 3, kNoMaterial);
    for (size_t t = 0; t < matIDs.size() && t < w.FMatID.size(); ++t) matIDs[t] = w.FMatID[t];
    EXPECT_EQ(r.FMatID, matIDs);
    if (cornerNormals) {
      for (size_t k = 0; k < I; ++k)
        EXPECT_EQ(Bits({CornerNormal(r, k)}, 1), Bits({CornerNormal(w, k)}, 1)) << "corner " << k;
    }
  }
  for (int32_t j = 0; j < written.FNumMaterials; ++j) {
    SCOPED_TRACE("material " + std::to_string(j));
    const TGL3DSMaterial& w = *written.FMaterial[j];
    const TGL3DSMaterial& r = *read.FMaterial[j];
    EXPECT_EQ(r.FName, w.FName);
    const float wc[] = {w.FAmbR, w.FAmbG,         w.FAmbB, w.FDifR, w.FDifG,
                        w.FDifB, w.FTransparency, w.FSpcR, w.FSpcG, w.FSpcB};
    const float rc[] = {r.FAmbR, r.FAmbG,         r.FAmbB, r.FDifR, r.FDifG,
                        r.FDifB, r.FTransparency, r.FSpcR, r.FSpcG, r.FSpcB};
    for (int c = 0; c < 10; ++c)
      EXPECT_EQ(std::bit_cast<uint32_t>(rc[c]), std::bit_cast<uint32_t>(wc[c])) << "colour " << c;
    // A map flag without a name has nothing to store and reads back as no map.
    const bool texture = w.FHasTextureMap && !w.FFileName.empty();
    EXPECT_EQ(r.FHasTextureMap, texture);
    EXPECT_EQ(r.FFileName, texture ? w.FFileName : "");
    const bool bump = w.FHasBumpMap && !w.FBumpMapFileName.empty();
    EXPECT_EQ(r.FHasBumpMap, bump);
    EXPECT_EQ(r.FBumpMapFileName, bump ? w.FBumpMapFileName : "");
    EXPECT_EQ(std::bit_cast<uint32_t>(r.FBumpMapStrength),
              std::bit_cast<uint32_t>(w.FBumpMapStrength));
  }
}

}  // namespace bintest
