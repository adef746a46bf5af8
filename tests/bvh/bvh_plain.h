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
  // For forward kinematics: per bone its parent index (-1 for a root), its
  // OFFSET and its channel names (lower case); every frame line's values.
  std::vector<int> ParentIndex;
  std::vector<std::vector<double>> Offsets;
  std::vector<std::vector<std::string>> Channels;
  std::vector<std::vector<double>> FrameValues;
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
  bool inEndSite = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string first;
    words >> first;
    const std::string key = Lower(first);
    if (inMotion) {
      if (key == "frames:") {
        words >> e.Frames;
      } else if (key != "frame" && !first.empty()) {
        std::istringstream values(line);
        std::vector<double> frame;
        double v;
        while (values >> v) frame.push_back(v);
        if (e.FirstFrame.empty()) e.FirstFrame.assign(frame.begin(), frame.end());
        e.FrameValues.push_back(std::move(frame));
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
      e.ParentIndex.push_back(parent);
      e.Names.push_back(name);
      e.Offsets.emplace_back(3, 0.0);
      e.Channels.emplace_back();
      pending = int(e.Names.size()) - 1;
    } else if (key == "end") {
      pending = -1;
      inEndSite = true;
    } else if (key == "offset") {
      if (inEndSite) {
        inEndSite = false;
      } else if (!e.Names.empty()) {
        for (double& v : e.Offsets.back()) words >> v;
      }
    } else if (key == "{") {
      open.push_back(pending);
      pending = -1;
    } else if (key == "}") {
      open.pop_back();
    } else if (key == "channels" && !e.Names.empty()) {
      int count;
      words >> count;
      for (std::string c; words >> c;) e.Channels.back().push_back(Lower(c));
      if (e.Names.size() == 1) e.RootChannels = e.Channels.back();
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
