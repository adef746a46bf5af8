// A plain reading of a well-formed BVH file, independent of the library's
// reader, for checking what the reader (or modelinfo) makes of corpus files:
// bone names in file order, parents as the blocks nest, the root's channel
// names, the declared frame count and the values of the first frame line.
#pragma once

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bvhplain {

struct Expected {
  std::vector<std::string> Names;
  std::vector<std::string> Parents;
  std::vector<std::string> RootChannels;
  int Frames = 0;
  std::vector<float> FirstFrame;
};

inline std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

inline Expected ReadPlainly(const std::string& path) {
  Expected e;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::vector<int> open;  // bone index per open block, -1 for End Site
  int pending = -1;
  bool inMotion = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string first;
    words >> first;
    const std::string key = Lower(first);
    if (inMotion) {
      if (key == "frames:") {
        words >> e.Frames;
      } else if (e.FirstFrame.empty() && key != "frame" && !first.empty()) {
        std::istringstream values(line);
        float v;
        while (values >> v) e.FirstFrame.push_back(v);
      }
      continue;
    }
    if (key == "root" || key == "joint") {
      std::string name;
      std::getline(words >> std::ws, name);
      while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.pop_back();
      int parent = -1;
      for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (*it >= 0) {
          parent = *it;
          break;
        }
      e.Parents.push_back(parent >= 0 ? e.Names[parent] : "");
      e.Names.push_back(name);
      pending = int(e.Names.size()) - 1;
    } else if (key == "end") {
      pending = -1;
    } else if (key == "{") {
      open.push_back(pending);
      pending = -1;
    } else if (key == "}") {
      open.pop_back();
    } else if (key == "channels" && e.Names.size() == 1) {
      int count;
      words >> count;
      for (std::string c; words >> c;) e.RootChannels.push_back(Lower(c));
    } else if (key == "motion") {
      inMotion = true;
    }
  }
  return e;
}

// The .bvh files of the shared corpus; none when it is not there.
inline std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  const char* dir = std::getenv("CRISTALLO_CORPUS_DIR");
  if (!dir) return files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(dir) + "/bvh", ec))
    if (entry.path().extension() == ".bvh") files.push_back(entry.path().string());
  return files;
}

}  // namespace bvhplain
