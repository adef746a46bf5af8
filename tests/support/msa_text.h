// MilkShape 3D ASCII texts built in code, section by section.
#pragma once

#include <string>
#include <vector>

namespace msa {

// Appends a newline to each line, so an empty list gives an empty string and every section's text
// ends ready for the next to be appended.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// One mesh section: the name line, then the vertex, normal and triangle lists, each preceded by
// its own count line. The defaults give three vertices, one normal and one triangle.
struct Mesh {
  std::string Line = "\"Tri\" 0 0";  // name, flags, material index
  std::vector<std::string> Vertices = {"0 0 0 0 0 0 -1", "0 1 0 0 1 0 -1", "0 0 0 1 1 1 -1"};
  std::vector<std::string> Normals = {"0 0 1"};
  std::vector<std::string> Triangles = {"0 0 1 2 0 0 0 1"};

  // With the defaults this gives nine lines: the name line, "3", three vertex lines, "1", one
  // normal line, "1", one triangle line.
  std::string Text() const {
    std::string t = Line + "\n" + std::to_string(Vertices.size()) + "\n" + Lines(Vertices);
    t += std::to_string(Normals.size()) + "\n" + Lines(Normals);
    return t + std::to_string(Triangles.size()) + "\n" + Lines(Triangles);
  }
};

// Writes the "Meshes:" header with a count taken from the vector, so it always matches the entries
// that follow. Materials and Bones build their sections the same way.
inline std::string Meshes(const std::vector<Mesh>& meshes) {
  std::string t = "Meshes: " + std::to_string(meshes.size()) + "\n";
  for (const Mesh& m : meshes) t += m.Text();
  return t;
}

struct Material {
  std::string Name = "\"Mat\"";
  std::string Ambient = "0.2 0.2 0.2 1";
  std::string Diffuse = "0.8 0.8 0.8 1";
  std::string Specular = "0 0 0 1";
  std::string Strength = "1.000000";
  std::string Texture = "\"\"";
  std::string AlphaMap = "\"\"";

  // Always nine lines. The fifth and sixth are fixed here and cannot be set through a field.
  std::string Text() const {
    return Lines({Name, Ambient, Diffuse, Specular, "0 0 0 1", "0", Strength, Texture, AlphaMap});
  }
};

inline std::string Materials(const std::vector<Material>& materials) {
  std::string t = "Materials: " + std::to_string(materials.size()) + "\n";
  for (const Material& m : materials) t += m.Text();
  return t;
}

struct Bone {
  std::string Name = "\"joint\"";
  std::string Parent = "\"\"";
  std::string Pose = "8 0 0 0 0 0 0";  // flags, translation, rotation
  std::vector<std::string> PositionKeys;
  std::vector<std::string> RotationKeys;

  // The name, parent and pose lines, then the position-key count and keys, then the rotation-key
  // count and keys. With no keys, both counts are "0".
  std::string Text() const {
    return Lines({Name, Parent, Pose}) + std::to_string(PositionKeys.size()) + "\n" +
           Lines(PositionKeys) + std::to_string(RotationKeys.size()) + "\n" + Lines(RotationKeys);
  }
};

inline std::string Bones(const std::vector<Bone>& bones) {
  std::string t = "Bones: " + std::to_string(bones.size()) + "\n";
  for (const Bone& b : bones) t += b.Text();
  return t;
}

// What a file as written by the modeller has around the sections.
inline const std::string kHead = "// MilkShape 3D ASCII\n\nFrames: 30\nFrame: 1\n\n";
// Closes a text with a zero count for each of the three comment sections.
inline const std::string kTail = "GroupComments: 0\nMaterialComments: 0\nModelComment: 0\n";

}  // namespace msa
