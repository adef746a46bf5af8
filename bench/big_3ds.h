// Generates large 3DS files for the loading benchmark: what a modelling
// program writes for a detailed scene. Each object is a rippled grid of about
// 20,000 vertices and 39,000 faces with texture coordinates, smoothing groups,
// two material groups, a local matrix and a keyframer pivot; objects are added
// until the file reaches the wanted size. The same size gives the same bytes.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "modellib/readers/chunks_3ds.h"
#include "tools/support/chunk_writer.h"

inline void WriteBigObject(TChunkWriter& w, int index, int side) {
  const int n = side + 1;  // vertices along an edge
  w.Begin(EDIT_OBJECT).Name("Grid" + std::to_string(index)).Begin(OBJ_TRIMESH);
  w.Begin(TRI_VERTEXL).U16(static_cast<uint16_t>(n * n));
  const float ox = static_cast<float>(index % 10) * 120.0f;
  const float oy = static_cast<float>(index / 10) * 120.0f;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const float z = 4.0f * std::sin(0.21f * static_cast<float>(i + index)) *
                      std::cos(0.17f * static_cast<float>(j));
      w.F32(ox + static_cast<float>(i) * 0.7f).F32(oy + static_cast<float>(j) * 0.7f).F32(z);
    }
  }
  w.End();
  w.Begin(TRI_MAPPINGCOORDS).U16(static_cast<uint16_t>(n * n));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      w.F32(static_cast<float>(i) / static_cast<float>(side))
          .F32(static_cast<float>(j) / static_cast<float>(side));
  w.End();
  w.Begin(TRI_MATRIX).Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, ox, oy, 0}).End();
  const int faces = 2 * side * side;
  w.Begin(TRI_FACEL1).U16(static_cast<uint16_t>(faces));
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const uint16_t a = static_cast<uint16_t>(j * n + i), b = static_cast<uint16_t>(a + 1),
                     c = static_cast<uint16_t>(a + n), d = static_cast<uint16_t>(a + n + 1);
      w.U16(a).U16(b).U16(d).U16(7);
      w.U16(a).U16(d).U16(c).U16(7);
    }
  }
  // The lower half of the grid in one material, the upper in the other.
  for (int g = 0; g < 2; ++g) {
    w.Begin(TRI_MATERIAL).Name(g == 0 ? "Stone" : "Glass").U16(static_cast<uint16_t>(faces / 2));
    for (int f = g * faces / 2; f < (g + 1) * faces / 2; ++f) w.U16(static_cast<uint16_t>(f));
    w.End();
  }
  w.Begin(TRI_SMOOTH);
  for (int f = 0; f < faces; ++f) w.U32(1u << (f % 4));
  w.End();
  w.End().End().End();  // TRI_FACEL1, OBJ_TRIMESH, EDIT_OBJECT
}

// A file of at least `bytes` bytes (objects are whole, so a little more).
inline std::string MakeBig3DS(size_t bytes) {
  constexpr int kSide = 140;  // 141 x 141 vertices, 39,200 faces
  constexpr size_t kObjectBytes = 141 * 141 * 20 + 39200 * 14 + 200;
  const int objects = static_cast<int>((bytes + kObjectBytes - 1) / kObjectBytes);
  TChunkWriter w;
  w.Reserve(static_cast<size_t>(objects) * kObjectBytes + 4096);
  w.Begin(MAIN3DS).Begin(VERS3DS).I32(3).End();
  w.Begin(EDIT3DS).Begin(OBJ_VERINFO).I32(3).End();
  for (const char* name : {"Stone", "Glass"}) {
    w.Begin(MAT_MATRIAL).NameChunk(MAT_MATNAME, name);
    w.Begin(MAT_DIFFUSE).Begin(MAT_COLOR24).U8(180).U8(170).U8(160).End().End();
    if (name[0] == 'G') w.Begin(MAT_TRANSPARENCY).Begin(INT_PERCENTAGE).U16(40).End().End();
    w.End();
  }
  w.FloatChunk(MASTER_SCALE, 1);
  for (int i = 0; i < objects; ++i) WriteBigObject(w, i, kSide);
  w.End();
  w.Begin(KEYF3DS);
  for (int i = 0; i < objects; ++i) {
    w.Begin(KEYF_OBJDES);
    w.Begin(KEYF_OBJHIERARCH).Name("Grid" + std::to_string(i)).U16(0).U16(0).U16(0xFFFF).End();
    w.Begin(KEYF_OBJPIVOT).Floats({0, 0, 0}).End();
    w.End();
  }
  w.End();
  return w.End().Take();
}
