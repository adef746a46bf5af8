// MilkShape 3D models built in code, written as binary ".ms3d" bytes and as
// the MilkShape ASCII text of the same model, so that tests can load both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ms3d {

struct Vertex {
  float X = 0, Y = 0, Z = 0;
  int8_t Bone = -1;
};

struct Triangle {
  uint16_t V[3] = {0, 1, 2};
  float Normal[3][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  float S[3] = {0, 1, 0};
  float T[3] = {0, 0, 1};
  uint8_t Smoothing = 1;
  uint8_t Group = 0;  // not trusted by the reader
};

struct Group {
  std::string Name = "Group";
  std::vector<uint16_t> Triangles;
  int8_t Material = -1;
};

struct Material {
  std::string Name = "Mat";
  float Ambient[4] = {0.2f, 0.2f, 0.2f, 1};
  float Diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
  float Specular[4] = {0, 0, 0, 1};
  float Emissive[4] = {0, 0, 0, 1};
  float Shininess = 0;
  float Transparency = 1;
  std::string Texture;
  std::string AlphaMap;
};

struct Key {
  float Time = 0;  // seconds
  float X = 0, Y = 0, Z = 0;
};

struct Joint {
  std::string Name = "joint";
  std::string Parent;
  float Rotation[3] = {0, 0, 0};
  float Position[3] = {0, 0, 0};
  std::vector<Key> RotationKeys;
  std::vector<Key> TranslationKeys;
};

// Vertex extra data: three more bones (-1 none) and three weights in percent.
struct Influences {
  int8_t Bones[3] = {-1, -1, -1};
  uint8_t Weights[3] = {0, 0, 0};
};

struct Model {
  int32_t Version = 4;
  std::vector<Vertex> Vertices;
  std::vector<Triangle> Triangles;
  std::vector<Group> Groups;
  std::vector<Material> Materials;
  float FramesPerSecond = 25;
  float CurrentTime = 1;
  int32_t TotalFrames = 30;
  std::vector<Joint> Joints;
  // Optional blocks, written when Trailing is set.
  bool Trailing = false;
  std::string GroupComment;  // on group 0 when not empty
  std::string ModelComment;
  int32_t WeightSubVersion = 2;
  std::vector<Influences> VertexExtra;  // one per vertex, or none
};

inline void Put(std::string& s, const void* p, size_t n) {
  s.append(static_cast<const char*>(p), n);
}
inline void U8(std::string& s, uint8_t v) { s.push_back(static_cast<char>(v)); }
inline void U16(std::string& s, uint16_t v) { U8(s, v & 0xFF), U8(s, uint8_t(v >> 8)); }
inline void I32(std::string& s, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  U16(s, uint16_t(u & 0xFFFF)), U16(s, uint16_t(u >> 16));
}
inline void F32(std::string& s, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  I32(s, static_cast<int32_t>(u));
}
// A fixed-size name field, zero-filled; a name of the whole size has no zero.
inline void Name(std::string& s, const std::string& name, size_t size) {
  std::string field = name.substr(0, size);
  field.resize(size, '\0');
  s += field;
}

// The bytes up to and including the joints (the part every file has).
inline std::string Core(const Model& m) {
  std::string s = "MS3D000000";
  I32(s, m.Version);
  U16(s, uint16_t(m.Vertices.size()));
  for (const Vertex& v : m.Vertices) {
    U8(s, 0);
    F32(s, v.X), F32(s, v.Y), F32(s, v.Z);
    U8(s, uint8_t(v.Bone));
    U8(s, 1);
  }
  U16(s, uint16_t(m.Triangles.size()));
  for (const Triangle& t : m.Triangles) {
    U16(s, 0);
    for (uint16_t v : t.V) U16(s, v);
    for (const auto& n : t.Normal)
      for (float f : n) F32(s, f);
    for (float f : t.S) F32(s, f);
    for (float f : t.T) F32(s, f);
    U8(s, t.Smoothing);
    U8(s, t.Group);
  }
  U16(s, uint16_t(m.Groups.size()));
  for (const Group& g : m.Groups) {
    U8(s, 0);
    Name(s, g.Name, 32);
    U16(s, uint16_t(g.Triangles.size()));
    for (uint16_t t : g.Triangles) U16(s, t);
    U8(s, uint8_t(g.Material));
  }
  U16(s, uint16_t(m.Materials.size()));
  for (const Material& mat : m.Materials) {
    Name(s, mat.Name, 32);
    for (const float* c : {mat.Ambient, mat.Diffuse, mat.Specular, mat.Emissive})
      for (int i = 0; i < 4; ++i) F32(s, c[i]);
    F32(s, mat.Shininess);
    F32(s, mat.Transparency);
    U8(s, 0);
    Name(s, mat.Texture, 128);
    Name(s, mat.AlphaMap, 128);
  }
  F32(s, m.FramesPerSecond);
  F32(s, m.CurrentTime);
  I32(s, m.TotalFrames);
  U16(s, uint16_t(m.Joints.size()));
  for (const Joint& j : m.Joints) {
    U8(s, 8);
    Name(s, j.Name, 32);
    Name(s, j.Parent, 32);
    for (float f : j.Rotation) F32(s, f);
    for (float f : j.Position) F32(s, f);
    U16(s, uint16_t(j.RotationKeys.size()));
    U16(s, uint16_t(j.TranslationKeys.size()));
    for (const auto* keys : {&j.RotationKeys, &j.TranslationKeys}) {
      for (const Key& k : *keys) F32(s, k.Time), F32(s, k.X), F32(s, k.Y), F32(s, k.Z);
    }
  }
  return s;
}

inline std::string Bytes(const Model& m) {
  std::string s = Core(m);
  if (!m.Trailing) return s;
  I32(s, 1);  // comments
  I32(s, m.GroupComment.empty() ? 0 : 1);
  if (!m.GroupComment.empty()) {
    I32(s, 0);
    I32(s, int32_t(m.GroupComment.size()));
    s += m.GroupComment;
  }
  I32(s, 0);  // material comments
  I32(s, 0);  // joint comments
  I32(s, m.ModelComment.empty() ? 0 : 1);
  if (!m.ModelComment.empty()) {
    I32(s, 0);
    I32(s, int32_t(m.ModelComment.size()));
    s += m.ModelComment;
  }
  if (m.VertexExtra.empty()) return s;
  I32(s, m.WeightSubVersion);
  for (const Influences& e : m.VertexExtra) {
    for (int8_t b : e.Bones) U8(s, uint8_t(b));
    for (uint8_t w : e.Weights) U8(s, w);
    for (int k = 1; k < m.WeightSubVersion; ++k) I32(s, 0);
  }
  I32(s, 1);  // joint colours
  for (size_t j = 0; j < m.Joints.size(); ++j) F32(s, 1), F32(s, 0.5f), F32(s, 0);
  I32(s, 1);  // model extras: joint size, transparency mode, alpha reference
  F32(s, 1), I32(s, 0), F32(s, 0.5f);
  return s;
}

inline std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(v));
  return text;
}

// The same model as MilkShape ASCII text, as the modeller exports it: per
// group the vertices its triangles use (in file order; each vertex's texture
// coordinate is that of its first corner), the distinct normals in order of
// first use, key times as frames (time x frame rate).
inline std::string AsciiText(const Model& m) {
  std::string t = "// MilkShape 3D ASCII\n\nFrames: " + std::to_string(m.TotalFrames) +
                  "\nFrame: " + std::to_string(int(m.CurrentTime)) + "\n\n";
  t += "Meshes: " + std::to_string(m.Groups.size()) + "\n";
  for (const Group& g : m.Groups) {
    t += "\"" + g.Name + "\" 0 " + std::to_string(int(g.Material)) + "\n";
    std::map<uint16_t, std::pair<float, float>> used;  // file vertex -> first s, t
    std::vector<std::string> normals;
    std::map<std::string, size_t> normalIndex;
    std::vector<std::string> triangles;
    for (uint16_t ti : g.Triangles) {
      const Triangle& tri = m.Triangles[ti];
      for (int j = 0; j < 3; ++j) used.try_emplace(tri.V[j], tri.S[j], tri.T[j]);
    }
    std::map<uint16_t, size_t> local;
    for (const auto& [v, st] : used) local.emplace(v, local.size());
    for (uint16_t ti : g.Triangles) {
      const Triangle& tri = m.Triangles[ti];
      std::string line = "0";
      for (int j = 0; j < 3; ++j) line += " " + std::to_string(local[tri.V[j]]);
      for (int j = 0; j < 3; ++j) {
        const std::string n = Number(tri.Normal[j][0]) + " " + Number(tri.Normal[j][1]) + " " +
                              Number(tri.Normal[j][2]);
        auto it = normalIndex.try_emplace(n, normals.size()).first;
        if (it->second == normals.size()) normals.push_back(n);
        line += " " + std::to_string(it->second);
      }
      triangles.push_back(line + " " + std::to_string(tri.Smoothing));
    }
    t += std::to_string(used.size()) + "\n";
    for (const auto& [v, st] : used) {
      const Vertex& x = m.Vertices[v];
      t += "0 " + Number(x.X) + " " + Number(x.Y) + " " + Number(x.Z) + " " + Number(st.first) +
           " " + Number(st.second) + " " + std::to_string(int(x.Bone)) + "\n";
    }
    t += std::to_string(normals.size()) + "\n";
    for (const std::string& n : normals) t += n + "\n";
    t += std::to_string(triangles.size()) + "\n";
    for (const std::string& line : triangles) t += line + "\n";
  }
  t += "\nMaterials: " + std::to_string(m.Materials.size()) + "\n";
  for (const Material& mat : m.Materials) {
    auto colour = [](const float* c) {
      return Number(c[0]) + " " + Number(c[1]) + " " + Number(c[2]) + " " + Number(c[3]) + "\n";
    };
    t += "\"" + mat.Name + "\"\n" + colour(mat.Ambient) + colour(mat.Diffuse) +
         colour(mat.Specular) + colour(mat.Emissive) + Number(mat.Shininess) + "\n" +
         Number(mat.Transparency) + "\n\"" + mat.Texture + "\"\n\"" + mat.AlphaMap + "\"\n";
  }
  t += "\nBones: " + std::to_string(m.Joints.size()) + "\n";
  for (const Joint& j : m.Joints) {
    t += "\"" + j.Name + "\"\n\"" + j.Parent + "\"\n8 " + Number(j.Position[0]) + " " +
         Number(j.Position[1]) + " " + Number(j.Position[2]) + " " + Number(j.Rotation[0]) + " " +
         Number(j.Rotation[1]) + " " + Number(j.Rotation[2]) + "\n";
    for (const auto* keys : {&j.TranslationKeys, &j.RotationKeys}) {
      t += std::to_string(keys->size()) + "\n";
      for (const Key& k : *keys) {
        t += Number(k.Time * m.FramesPerSecond) + " " + Number(k.X) + " " + Number(k.Y) + " " +
             Number(k.Z) + "\n";
      }
    }
  }
  return t + "GroupComments: 0\nMaterialComments: 0\nBoneComments: 0\nModelComment: 0\n";
}

// A small skinned model: two groups (one without material) over six
// vertices, two materials, a parent joint and a child listed first, with
// rotation and translation keys a whole number of frames apart.
inline Model Skinned() {
  Model m;
  m.Vertices = {{0, 0, 0, 1},  {1, 0, 0, 1},  {0, 1, 0, 0},
                {2, 2, 0, 0},  {3, 2, 0, -1}, {2, 3, 1, 0}};
  Triangle a;
  a.V[0] = 0, a.V[1] = 1, a.V[2] = 2;
  Triangle b = a;
  b.V[0] = 2, b.V[1] = 1, b.V[2] = 3;
  b.Normal[1][0] = 0.5f, b.Normal[1][2] = 0.75f;
  b.S[0] = 0, b.T[0] = 1;  // vertex 2's coordinate in triangle a
  b.S[1] = 1, b.T[1] = 0;  // vertex 1's
  b.S[2] = 0.25f, b.T[2] = 0.125f;
  b.Smoothing = 3;
  Triangle c = a;
  c.V[0] = 3, c.V[1] = 4, c.V[2] = 5;
  c.Group = 1;
  m.Triangles = {a, b, c};
  m.Groups = {{"Body", {0, 1}, 1}, {"Loose", {2}, -1}};
  Material shiny;
  shiny.Name = "Shiny";
  shiny.Ambient[0] = 0, shiny.Ambient[1] = 0.5f;
  shiny.Diffuse[3] = 0.5f;
  shiny.Specular[0] = 0.25f;
  shiny.Transparency = 0.75f;
  shiny.Texture = "skin.bmp";
  shiny.AlphaMap = "skin_alpha.bmp";
  m.Materials = {Material{}, shiny};
  Joint child;
  child.Name = "forearm";
  child.Parent = "arm";
  child.Position[0] = 1;
  child.Rotation[2] = 0.5f;
  child.RotationKeys = {{0.04f, 0, 0, 0}, {0.4f, 0, 0, 1}};
  child.TranslationKeys = {{0.04f, 0, 0, 0}};
  Joint root;
  root.Name = "arm";
  root.Position[1] = 2;
  root.Rotation[0] = 0.25f;
  root.TranslationKeys = {{0.04f, 0, 0, 0}, {0.2f, 1, 0, 0}, {0.8f, 0, 2, 0}};
  m.Joints = {child, root};
  return m;
}

}  // namespace ms3d
