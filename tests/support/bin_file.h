// Builds ".bin" files byte by byte, independently of the library's writer, so
// reader tests do not lean on the code they check and writer tests have a
// second opinion on the layout.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modellib/types.h"

struct TBinVertex {
  float X = 0, Y = 0, Z = 0, TU = 0, TV = 0;
  int32_t Bone = -1;
};

struct TBinMesh {
  std::string Name = "mesh";
  int32_t MeshMaterial = 0;
  std::vector<TBinVertex> Vertices;
  std::optional<int32_t> NormalCount;              // the vertex count when unset
  std::vector<T3DPoint> Normals;                   // (0, 0, 1) per vertex when empty
  std::vector<std::pair<int32_t, int32_t>> Pairs;  // vertex index, normal index
  std::vector<int32_t> FaceMaterials;              // 0 per face when empty
};

struct TBinMaterial {
  std::string Name = "material";
  float Colours[10] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 1.0f, 0.7f, 0.8f, 0.9f};
  std::string Texture;
  std::optional<int32_t> TextureLength;  // written before Texture; its size when unset
  std::string Bump;
  std::optional<int32_t> BumpLength;
  float BumpStrength = 0.5f;
};

class TBinFile {
 public:
  size_t Size() const { return FBytes.size(); }
  const std::string& Bytes() const { return FBytes; }

  TBinFile& Raw(std::string_view s) {
    FBytes.append(s);
    return *this;
  }
  TBinFile& I32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) FBytes.push_back(static_cast<char>(u >> (8 * i)));
    return *this;
  }
  TBinFile& F32(float v) { return I32(std::bit_cast<int32_t>(v)); }
  TBinFile& Str(std::string_view s) { return I32(static_cast<int32_t>(s.size())).Raw(s); }

  TBinFile& Mesh(const TBinMesh& m) {
    Str(m.Name).I32(m.MeshMaterial).I32(static_cast<int32_t>(m.Vertices.size()));
    for (const TBinVertex& v : m.Vertices)
      F32(v.X).F32(v.Y).F32(v.Z).F32(v.TU).F32(v.TV).I32(v.Bone);
    I32(m.NormalCount.value_or(static_cast<int32_t>(m.Vertices.size())));
    for (size_t k = 0; k < m.Vertices.size(); ++k) {
      T3DPoint n = m.Normals.empty() ? T3DPoint{0, 0, 1} : m.Normals[k];
      F32(n.X).F32(n.Y).F32(n.Z);
    }
    I32(static_cast<int32_t>(m.Pairs.size()));
    for (auto [v, n] : m.Pairs) I32(v).I32(n);
    for (size_t t = 0; t < m.Pairs.size() / 3; ++t)
      I32(m.FaceMaterials.empty() ? 0 : m.FaceMaterials[t]);
    return *this;
  }

  TBinFile& Material(const TBinMaterial& m) {
    Str(m.Name);
    for (float c : m.Colours) F32(c);
    I32(m.TextureLength.value_or(static_cast<int32_t>(m.Texture.size()))).Raw(m.Texture);
    I32(m.BumpLength.value_or(static_cast<int32_t>(m.Bump.size()))).Raw(m.Bump);
    return F32(m.BumpStrength);
  }

  // A whole file: the mark, the meshes, the materials.
  static TBinFile Of(const std::vector<TBinMesh>& meshes,
                     const std::vector<TBinMaterial>& materials) {
    TBinFile f;
    f.Raw("nsk").I32(static_cast<int32_t>(meshes.size()));
    for (const TBinMesh& m : meshes) f.Mesh(m);
    f.I32(static_cast<int32_t>(materials.size()));
    for (const TBinMaterial& m : materials) f.Material(m);
    return f;
  }

 private:
  std::string FBytes;
};

// One triangle with distinct corners: (0,0,0), (1,0,0), (0,1,0).
inline TBinMesh TriangleMesh(std::string name = "tri") {
  TBinMesh m;
  m.Name = std::move(name);
  m.Vertices = {{0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 1}, {0, 1, 0, 0, 1, -1}};
  m.Pairs = {{0, 0}, {1, 1}, {2, 2}};
  return m;
}
