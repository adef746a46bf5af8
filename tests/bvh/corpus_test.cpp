// Every BVH file of the shared corpus, checked against a plain reading of the
// same file done here: bone names and parents as the blocks nest, one key per
// declared frame for every bone, and the root's first keys equal to the first
// frame line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/bvh/bvh_test_support.h"

namespace {

struct Expected {
  std::vector<std::string> Names;
  std::vector<std::string> Parents;
  std::vector<std::string> RootChannels;
  int Frames = 0;
  std::vector<float> FirstFrame;
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

Expected ReadPlainly(const std::string& path) {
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

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  const char* dir = std::getenv("CRISTALLO_CORPUS_DIR");
  if (!dir) return files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(dir) + "/bvh", ec))
    if (entry.path().extension() == ".bvh") files.push_back(entry.path().string());
  return files;
}

TEST(BvhCorpus, EveryFileLoadsAsItReads) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const Expected e = ReadPlainly(path);
    ASSERT_FALSE(e.Names.empty());
    ASSERT_GT(e.Frames, 0);

    TLoadedBvh bvh;
    bvh.Skeleton->LoadFromFile(path);
    const TGLSkeleton& s = *bvh.Skeleton;
    EXPECT_EQ(bvh.Scene->FType, Mesh3DSBVH);
    ASSERT_EQ(s.FBone.size(), e.Names.size());
    EXPECT_EQ(s.FNumFrames, e.Frames);
    for (size_t i = 0; i < e.Names.size(); ++i) {
      const TGL3DSBone& bone = *s.FBone[i];
      EXPECT_EQ(bone.FName, e.Names[i]);
      EXPECT_EQ(bone.FParentName, e.Parents[i]) << bone.FName;
      EXPECT_EQ(bone.FParent ? bone.FParent->FName : "", e.Parents[i]) << bone.FName;
      EXPECT_EQ(bone.FTranslateFrame.size(), size_t(e.Frames)) << bone.FName;
      EXPECT_EQ(bone.FRotateFrame.size(), size_t(e.Frames)) << bone.FName;
      EXPECT_EQ(bone.FRotateFrame.back().Time, e.Frames) << bone.FName;
    }

    // The root's values of the first frame line, placed by channel name.
    const TGL3DSBone& root = *s.FBone[0];
    ASSERT_LE(e.RootChannels.size(), e.FirstFrame.size());
    for (size_t k = 0; k < e.RootChannels.size(); ++k) {
      const std::string& c = e.RootChannels[k];
      const T3DPoint& p = c.find("position") != c.npos ? root.FTranslateFrame[0].BVH_Value
                                                       : root.FRotateFrame[0].BVH_Value;
      const float got = c[0] == 'x' ? p.X : c[0] == 'y' ? p.Y : p.Z;
      EXPECT_FLOAT_EQ(got, e.FirstFrame[k]) << c;
    }
    EXPECT_EQ(root.FTranslateFrame[0].Time, 1);
    EXPECT_EQ(root.FRotateFrame[0].Time, 1);
  }
}

}  // namespace
