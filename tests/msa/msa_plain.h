// A plain reading of the counts a well-formed MilkShape 3D ASCII file
// declares, independent of the library's reader: per mesh its name and its
// vertex and triangle counts, the material count and the bone names.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace msaplain {

struct MeshCounts {
  std::string Name;
  int Vertices = 0;
  int Triangles = 0;
};

struct Declared {
  std::vector<MeshCounts> Meshes;
  int Materials = 0;
  std::vector<std::string> Bones;
};

inline std::string Unquoted(std::string s) {
  std::string out;
  for (char c : s)
    if (c != '"') out += c;
  return out;
}

inline Declared ReadDeclared(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  Declared d;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.rfind("Meshes: ", 0) == 0) {
      const int meshes = std::atoi(l.c_str() + 8);
      for (int m = 0; m < meshes; ++m) {
        MeshCounts c;
        const std::string& meshLine = lines[++i];
        c.Name = Unquoted(meshLine.substr(0, meshLine.find(' ')));
        c.Vertices = std::atoi(lines[++i].c_str());
        i += c.Vertices;
        const int normals = std::atoi(lines[++i].c_str());
        i += normals;
        c.Triangles = std::atoi(lines[++i].c_str());
        i += c.Triangles;
        d.Meshes.push_back(c);
      }
    } else if (l.rfind("Materials: ", 0) == 0) {
      d.Materials = std::atoi(l.c_str() + 11);
      i += 9 * d.Materials;
    } else if (l.rfind("Bones: ", 0) == 0) {
      const int bones = std::atoi(l.c_str() + 7);
      for (int b = 0; b < bones; ++b) {
        d.Bones.push_back(Unquoted(lines[++i]));
        i += 2;
        i += std::atoi(lines[++i].c_str());
        i += std::atoi(lines[++i].c_str());
      }
    }
  }
  return d;
}

// The .txt files of the shared corpus; none when it is not there.
inline std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  const char* dir = std::getenv("CRISTALLO_CORPUS_DIR");
  if (!dir) return files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(dir) + "/msa", ec))
    if (entry.path().extension() == ".txt") files.push_back(entry.path().string());
  return files;
}

}  // namespace msaplain
