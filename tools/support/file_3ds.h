// A 3DS model described in plain structs, and the chunk layout that writes it
// the way modelling programs do: MAIN3DS holding the version, the editor
// section (materials first, since objects name them, then the objects) and
// the keyframer section with one object node per pivot. Header-only, like
// TChunkWriter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modellib/readers/chunks_3ds.h"
#include "modellib/types.h"
#include "tools/support/chunk_writer.h"

struct T3DSFaceDesc {
  uint16_t A = 0, B = 0, C = 0;
  uint16_t Flags = 7;  // the edge-visibility bits modelling programs set
};

// The faces of one material.
struct T3DSGroupDesc {
  std::string Material;
  std::vector<uint16_t> Faces;
};

struct T3DSObjectDesc {
  std::string Name = "Object";
  std::vector<T3DPoint> Vertices;  // in the file's axes (Z up)
  std::vector<T3DSFaceDesc> Faces;
  std::vector<T3DSGroupDesc> Groups;
  std::vector<uint32_t> Smoothing;  // one mask per face, or none
  std::vector<TGLMap> Mapping;      // one pair per vertex, or none
  // Local axes X, Y, Z and origin; written when set.
  std::optional<std::vector<float>> Matrix;
};

struct T3DSMaterialDesc {
  std::string Name = "Material";
  RGB Ambient{0, 0, 0}, Diffuse{128, 128, 128}, Specular{255, 255, 255};
  std::optional<int16_t> TransparencyPercent;  // MAT_TRANSPARENCY, integer form
  bool TwoSided = false;
  std::string TextureFile;  // MAT_TEXTURE with this map file, when not empty
  // The map's U/V scale, offset and rotation (degrees), when given.
  std::optional<std::vector<float>> Mapping;
};

struct T3DSFileDesc {
  int32_t Version = OVersion;
  std::optional<float> MasterScale;
  std::vector<T3DSMaterialDesc> Materials;
  std::vector<T3DSObjectDesc> Objects;
  // Keyframer pivots, one object node each, in node order.
  std::vector<T3DPoint> Pivots;
};

inline void WriteColour(TChunkWriter& w, uint16_t id, RGB c) {
  w.Begin(id).Begin(MAT_COLOR24).U8(c.R).U8(c.G).U8(c.B).End().End();
}

inline void WriteMaterial(TChunkWriter& w, const T3DSMaterialDesc& m) {
  w.Begin(MAT_MATRIAL).NameChunk(MAT_MATNAME, m.Name);
  WriteColour(w, MAT_AMBIENT, m.Ambient);
  WriteColour(w, MAT_DIFFUSE, m.Diffuse);
  WriteColour(w, MAT_SPECULAR, m.Specular);
  if (m.TransparencyPercent) {
    w.Begin(MAT_TRANSPARENCY)
        .Begin(INT_PERCENTAGE)
        .U16(static_cast<uint16_t>(*m.TransparencyPercent))
        .End()
        .End();
  }
  if (m.TwoSided) w.Empty(MAT_TWO_SIDE);
  if (!m.TextureFile.empty()) {
    w.Begin(MAT_TEXTURE)
        .Begin(INT_PERCENTAGE)
        .U16(100)
        .End()
        .NameChunk(MAT_MAPFILE, m.TextureFile);
    if (m.Mapping && m.Mapping->size() == 5) {
      const uint16_t ids[5] = {MAT_USCALE, MAT_VSCALE, MAT_UOFF, MAT_VOFF, MAT_TEXROT};
      for (size_t i = 0; i < 5; ++i) w.FloatChunk(ids[i], (*m.Mapping)[i]);
    }
    w.End();
  }
  w.End();
}

inline void WriteObject(TChunkWriter& w, const T3DSObjectDesc& o) {
  w.Begin(EDIT_OBJECT).Name(o.Name).Begin(OBJ_TRIMESH);
  w.Begin(TRI_VERTEXL).U16(static_cast<uint16_t>(o.Vertices.size()));
  for (const T3DPoint& v : o.Vertices) w.F32(v.X).F32(v.Y).F32(v.Z);
  w.End();
  if (!o.Mapping.empty()) {
    w.Begin(TRI_MAPPINGCOORDS).U16(static_cast<uint16_t>(o.Mapping.size()));
    for (const TGLMap& m : o.Mapping) w.F32(m.TU).F32(m.TV);
    w.End();
  }
  if (o.Matrix) {
    w.Begin(TRI_MATRIX);
    for (float f : *o.Matrix) w.F32(f);
    w.End();
  }
  w.Begin(TRI_FACEL1).U16(static_cast<uint16_t>(o.Faces.size()));
  for (const T3DSFaceDesc& f : o.Faces) w.U16(f.A).U16(f.B).U16(f.C).U16(f.Flags);
  for (const T3DSGroupDesc& g : o.Groups) {
    w.Begin(TRI_MATERIAL).Name(g.Material).U16(static_cast<uint16_t>(g.Faces.size()));
    for (uint16_t f : g.Faces) w.U16(f);
    w.End();
  }
  if (!o.Smoothing.empty()) {
    w.Begin(TRI_SMOOTH);
    for (uint32_t s : o.Smoothing) w.U32(s);
    w.End();
  }
  w.End().End().End();  // TRI_FACEL1, OBJ_TRIMESH, EDIT_OBJECT
}

// An object node of the keyframer: its header (name, flags, parent: none),
// then its pivot.
inline void WriteObjectNode(TChunkWriter& w, uint16_t node, const std::string& name,
                            T3DPoint pivot) {
  w.Begin(KEYF_OBJDES);
  w.Begin(0xB030).U16(node).End();  // node id
  w.Begin(KEYF_OBJHIERARCH).Name(name).U16(0).U16(0).U16(0xFFFF).End();
  w.Begin(KEYF_OBJPIVOT).F32(pivot.X).F32(pivot.Y).F32(pivot.Z).End();
  w.End();
}

inline std::string Write3DS(const T3DSFileDesc& file) {
  TChunkWriter w;
  w.Begin(MAIN3DS);
  w.Begin(VERS3DS).I32(file.Version).End();
  w.Begin(EDIT3DS);
  w.Begin(OBJ_VERINFO).I32(3).End();
  for (const T3DSMaterialDesc& m : file.Materials) WriteMaterial(w, m);
  if (file.MasterScale) w.FloatChunk(MASTER_SCALE, *file.MasterScale);
  for (const T3DSObjectDesc& o : file.Objects) WriteObject(w, o);
  w.End();
  if (!file.Pivots.empty()) {
    w.Begin(KEYF3DS);
    for (size_t i = 0; i < file.Pivots.size(); ++i) {
      std::string name = i < file.Objects.size() ? file.Objects[i].Name : std::string("Node");
      WriteObjectNode(w, static_cast<uint16_t>(i), name, file.Pivots[i]);
    }
    w.End();
  }
  w.End();
  return w.Take();
}
