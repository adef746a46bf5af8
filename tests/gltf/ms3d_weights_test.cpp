// A MilkShape 3D binary model in glTF: a vertex that follows four bones keeps
// all four with their weights (JOINTS_0, WEIGHTS_0), and the animation runs at
// the file's own frame rate. Checked by the validator and by assimp's import.
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "modellib/scene.h"
#include "modellib/writers/gltf_writer.h"
#include "tests/gltf/gltf_check.h"
#include "tests/support/ms3d_file.h"
#include "tests/support/scratch_dir.h"

namespace {

struct AiRelease {
  void operator()(const aiScene* s) const { aiReleaseImport(s); }
};

TEST(GltfExportMs3d, FourWeightedBonesAndTheFilesFrameRate) {
  ms3d::Model m;
  m.Vertices = {{1, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 1, -1}};
  m.Triangles = {ms3d::Triangle{}};
  m.Groups = {{"Skin", {0}, -1}};
  m.FramesPerSecond = 10;
  for (const char* name : {"a", "b", "c", "d"}) {
    ms3d::Joint joint;
    joint.Name = name;
    m.Joints.push_back(joint);
  }
  m.Joints[1].TranslationKeys = {{0.1f, 0, 0, 0}, {0.5f, 0, 1, 0}};
  m.Trailing = true;
  m.VertexExtra = {{{1, 2, 3}, {40, 30, 20}}, {}, {}};

  TScratchDir dir;
  TGLTall3DSMesh scene;
  scene.LoadFromFile(dir.Write("four.ms3d", ms3d::Bytes(m)));
  std::vector<std::string> files;
  for (bool binary : {false, true}) {
    files.push_back(dir.File(binary ? "four.glb" : "four.gltf"));
    SaveGltfToFile(scene, files.back(), {.Binary = binary});
  }
  const TValidation v = Validate(files);
  for (const std::string& f : files) {
    if (!v.Ran) break;
    EXPECT_EQ(v.Errors.at(f), 0) << v.Log;
  }

  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    std::unique_ptr<const aiScene, AiRelease> imported(aiImportFile(f.c_str(), 0));
    ASSERT_TRUE(imported) << aiGetErrorString();
    const aiMesh& mesh = *imported->mMeshes[0];
    // Weights by vertex position: x = 1 is vertex 0, y = 1 vertex 1, z = 1 vertex 2.
    std::map<int, std::map<std::string, float>> weights;
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
      const aiBone& bone = *mesh.mBones[b];
      for (unsigned w = 0; w < bone.mNumWeights; ++w) {
        const aiVector3D& p = mesh.mVertices[bone.mWeights[w].mVertexId];
        const int vertex = p.x > 0.5f ? 0 : p.y > 0.5f ? 1 : 2;
        if (bone.mWeights[w].mWeight > 0) weights[vertex][bone.mName.C_Str()] += bone.mWeights[w].mWeight;
      }
    }
    ASSERT_EQ(weights[0].size(), 4u);
    EXPECT_NEAR(weights[0]["a"], 0.4f, 1e-6);
    EXPECT_NEAR(weights[0]["b"], 0.3f, 1e-6);
    EXPECT_NEAR(weights[0]["c"], 0.2f, 1e-6);
    EXPECT_NEAR(weights[0]["d"], 0.1f, 1e-6);
    EXPECT_EQ(weights[1], (std::map<std::string, float>{{"b", 1.0f}}));
    EXPECT_EQ(weights[2], (std::map<std::string, float>{{"unbound", 1.0f}}));

    // Keys at 0.1 s and 0.5 s: 0.4 s apart at the file's 10 frames a second.
    ASSERT_EQ(imported->mNumAnimations, 1u);
    const aiAnimation& animation = *imported->mAnimations[0];
    const double ticks = animation.mTicksPerSecond > 0 ? animation.mTicksPerSecond : 1;
    bool found = false;
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
      const aiNodeAnim& channel = *animation.mChannels[c];
      if (std::string(channel.mNodeName.C_Str()) != "b") continue;
      found = true;
      ASSERT_EQ(channel.mNumPositionKeys, 2u);
      EXPECT_NEAR((channel.mPositionKeys[1].mTime - channel.mPositionKeys[0].mTime) / ticks, 0.4,
                  1e-6);
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
