// The glTF export of models built in code and of the corpus: the Khronos
// validator finds no error in any, assimp reads back the meshes, counts and
// colours, and BVH motions move their joints as assimp's own BVH import does.
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/export_input.h"
#include "modellib/errors.h"
#include "modellib/io/text.h"
#include "modellib/scene.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/skeleton.h"
#include "modellib/writers/gltf_writer.h"
#include "tests/gltf/gltf_check.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/json_value.h"
#include "tests/support/msa_text.h"
#include "tests/support/scene_3ds.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

struct AiRelease {
  void operator()(const aiScene* s) const { aiReleaseImport(s); }
};
using TAiScene = std::unique_ptr<const aiScene, AiRelease>;

TAiScene Import(const std::string& file) {
  TAiScene scene(aiImportFile(file.c_str(), 0));
  EXPECT_TRUE(scene) << file << ": " << aiGetErrorString();
  return scene;
}

// A skinned MilkShape model: two bones, a mesh with a vertex on each bone and
// one on none, a second mesh without material; an opaque material and a
// transparent textured one.
std::string SkinnedMilkShape() {
  msa::Mesh body;
  body.Line = "\"Body\" 0 1";
  body.Vertices = {"0 0 0 0 0 0 0", "0 1 0 2 0 1 1", "0 1 1 0 1 1 -1", "0 0 2 0 0.5 0.5 1"};
  body.Normals = {"0 0 1", "1 0 0", "0 0 0"};  // the last is no direction at all
  body.Triangles = {"0 0 1 2 0 0 0 1", "0 1 3 2 1 1 2 1"};
  msa::Mesh bare;
  bare.Line = "\"Bare\" 0 -1";
  msa::Material opaque;
  opaque.Name = "\"Opaque\"";
  opaque.Diffuse = "0.25 0.5 0.75 1";
  msa::Material glass;
  glass.Name = "\"Glass\"";
  glass.Diffuse = "0.1 0.2 0.3 0.4";
  glass.Texture = "\".\\maps\\glass tile\xE8.bmp\"";  // backslashes, a blank, a 1252 letter
  msa::Bone root;
  root.Name = "\"root\"";
  root.Pose = "8 0 0 0 0 0 0.5";
  root.RotationKeys = {"1 0 0 0", "11 0 0 1.5"};
  msa::Bone arm;
  arm.Name = "\"arm\"";
  arm.Parent = "\"root\"";
  arm.Pose = "8 0 1 0 0.3 0 0";
  arm.PositionKeys = {"1 0 0 0", "6 0 0.5 0"};
  return msa::kHead + msa::Meshes({body, bare}) + msa::Materials({opaque, glass}) +
         msa::Bones({root, arm}) + msa::kTail;
}

const char kTwoBoneBvh[] =
    "HIERARCHY\nROOT hips\n{\n  OFFSET 0 10 0\n"
    "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
    "  JOINT spine\n  {\n    OFFSET 0 5 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
    "    End Site\n    {\n      OFFSET 0 3 0\n    }\n  }\n}\n"
    "MOTION\nFrames: 3\nFrame Time: 0.04\n"
    "0 10 0 0 0 0 0 0 0\n"
    "1 10 0 30 0 0 20 40 60\n"
    "2 11 0 60 10 0 -20 -40 170\n";

// The JSON of a .gltf file.
TJsonValue GltfJson(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return TJsonValue::Parse(
      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Exports the file as .gltf and .glb beside itself; the scene stays loaded.
std::vector<std::string> ExportBoth(const TGLTall3DSMesh& scene, const fs::path& dir,
                                    const std::string& stem, const std::string& model = {}) {
  std::vector<std::string> files;
  for (bool binary : {false, true}) {
    TGltfOptions options;
    options.Binary = binary;
    options.ModelFile = model;
    files.push_back((dir / (stem + (binary ? ".glb" : ".gltf"))).string());
    SaveGltfToFile(scene, files.back(), options);
  }
  return files;
}

void ExpectValid(const std::vector<std::string>& files) {
  const TValidation v = Validate(files);
  if (!v.Ran) return;
  for (const std::string& f : files) {
    ASSERT_EQ(v.Errors.count(f), 1u) << f << "\n" << v.Log;
    EXPECT_EQ(v.Errors.at(f), 0) << f << "\n" << v.Log;
    EXPECT_EQ(v.Missing.count(f), 0u) << f << ": an image it names is not there\n" << v.Log;
  }
}

const aiNode* FindNode(const aiNode* node, const std::string& name) {
  if (name == node->mName.C_Str()) return node;
  for (unsigned i = 0; i < node->mNumChildren; ++i) {
    if (const aiNode* found = FindNode(node->mChildren[i], name)) return found;
  }
  return nullptr;
}

TEST(GltfExport, ModelsBuiltInCode) {
  TScratchDir dir;
  const std::string files[] = {dir.Write("rich.3ds", Rich3DS()),
                               dir.Write("skinned.txt", SkinnedMilkShape()),
                               dir.Write("two.bvh", kTwoBoneBvh)};
  std::vector<std::string> exports;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    TGLTall3DSMesh scene;
    LoadModel(scene, file);
    const std::vector<std::string> written =
        ExportBoth(scene, dir.Path(), fs::path(file).filename().string());
    for (const std::string& out : written) {
      SCOPED_TRACE(out);
      TAiScene imported = Import(out);
      if (!imported) continue;
      ExpectSameAsScene(scene, *imported);
    }
    exports.insert(exports.end(), written.begin(), written.end());
  }
  ExpectValid(exports);
}

// Seven meshes of 5,000 smoothed faces each (one smoothing group, groups by
// quarter, a bit per face).
std::string Ripples3DS() {
  T3DSFileDesc file;
  file.Materials = {T3DSMaterialDesc{}};
  file.Materials[0].Name = "Stone";
  constexpr int kSide = 50;  // 5,000 faces a mesh
  for (int m = 0; m < 7; ++m) {
    T3DSObjectDesc o;
    o.Name = "Ripple" + std::to_string(m);
    for (int j = 0; j <= kSide; ++j) {
      for (int i = 0; i <= kSide; ++i) {
        const float z = std::sin(0.3f * static_cast<float>(i + m)) * std::cos(0.2f * static_cast<float>(j));
        o.Vertices.push_back({static_cast<float>(i), static_cast<float>(j + 60 * m), z});
      }
    }
    T3DSGroupDesc group;
    group.Material = "Stone";
    for (int j = 0; j < kSide; ++j) {
      for (int i = 0; i < kSide; ++i) {
        const auto a = static_cast<uint16_t>(j * (kSide + 1) + i);
        const auto b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + kSide + 1),
                   d = static_cast<uint16_t>(c + 1);
        o.Faces.push_back({a, b, d});
        o.Faces.push_back({a, d, c});
      }
    }
    for (size_t f = 0; f < o.Faces.size(); ++f) {
      group.Faces.push_back(static_cast<uint16_t>(f));
      // Meshes of one group, of groups by quarter and of a bit per face.
      o.Smoothing.push_back(m % 3 == 0 ? 1u : m % 3 == 1 ? 1u << (f * 4 / o.Faces.size()) : 1u << (f % 4));
    }
    o.Groups = {group};
    file.Objects.push_back(o);
  }
  return Write3DS(file);
}

// A model of several meshes of thousands of smoothed faces each: the writer
// keeps some meshes' normals and indices from its first pass to its second,
// makes the others again, and makes the next meshes' normals while it writes
// one; every corner must still get the normal of its own mesh and face.
TEST(GltfExport, ManyLargeSmoothMeshesKeepEachCornersNormal) {
  TScratchDir dir;
  const std::string model = dir.Write("ripples.3ds", Ripples3DS());
  TGLTall3DSMesh scene;
  LoadModel(scene, model);
  const std::vector<std::string> written = ExportBoth(scene, dir.Path(), "ripples");
  for (const std::string& out : written) {
    SCOPED_TRACE(out);
    TAiScene imported = Import(out);
    ASSERT_TRUE(imported);
    ExpectSameAsScene(scene, *imported);
  }
  ExpectValid(written);
}

// A program that loads a model only to write it gives up the arrays the
// export does not read, and the export keeps that much more of its work
// between its passes: not a byte of the output changes.
TEST(GltfExport, ArraysGivenUpChangeNoByte) {
  TScratchDir dir;
  const std::string files[] = {dir.Write("rich.3ds", Rich3DS()),
                               dir.Write("skinned.txt", SkinnedMilkShape()),
                               dir.Write("ripples.3ds", Ripples3DS())};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    TGLTall3DSMesh scene;
    LoadModel(scene, file);
    std::string before[2];
    for (bool binary : {false, true}) {
      TGltfOptions options;
      options.Binary = binary;
      before[binary] = SaveGltfToBytes(scene, options);
    }
    const bool smoothed = scene.FType == Mesh3DS;
    const size_t given = ReleaseArraysGltfDoesNotRead(scene);
    EXPECT_GT(given, 0u);
    for (const TGL3DSMesh* mesh : scene.FMesh) {
      EXPECT_TRUE(mesh->FaceNormal.empty());
      // Stored normals are what a MilkShape model's export writes.
      EXPECT_EQ(mesh->FVNormal.empty(), smoothed);
    }
    for (bool binary : {false, true}) {
      TGltfOptions options;
      options.Binary = binary;
      options.GivenUpBytes = given;
      EXPECT_TRUE(SaveGltfToBytes(scene, options) == before[binary]) << "binary " << binary;
    }
  }
}

// Models whose export used to be invalid with exit 0: each now gives a file
// the validator accepts (and assimp reads), holding what the row says.
TEST(GltfExport, EdgeModelsGiveValidFiles) {
  TScratchDir dir;
  T3DSFileDesc materialsOnly;
  materialsOnly.Materials = {T3DSMaterialDesc{}};
  T3DSObjectDesc faceless;
  faceless.Vertices = {{0, 0, 0}, {1, 0, 0}};
  T3DSFileDesc facelessOnly;
  facelessOnly.Objects = {faceless};
  // Texture names that leave no path once the drive and slashes are gone.
  T3DSFileDesc noPaths;
  noPaths.Objects = {Triangle3DS("A", "drive"), Triangle3DS("B", "slashes"),
                     Triangle3DS("C", "slash")};
  for (const auto& [name, texture] : {std::pair{"drive", "C:"}, std::pair{"slashes", "\\\\"},
                                      std::pair{"slash", "/"}}) {
    T3DSMaterialDesc m;
    m.Name = name;
    m.TextureFile = texture;
    noPaths.Materials.push_back(m);
  }
  // MilkShape keys at fractional frames, two of them in whole frame 8.
  msa::Bone wing;
  wing.Name = "\"wing\"";
  wing.PositionKeys = {"0.735294 0 0 0", "7.6 1 0 0", "8.088235 2 0 0", "9 3 0 0"};
  const struct {
    const char* Name;
    std::string File;
    std::function<void(const TJsonValue&)> Check;
  } cases[] = {
      {"materials only", dir.Write("materials.3ds", Write3DS(materialsOnly)),
       [](const TJsonValue& j) {
         EXPECT_EQ(j["scenes"][0]["name"].Text, "empty");
         EXPECT_EQ(j["materials"].Size(), 1u);
       }},
      {"faceless objects only", dir.Write("faceless.3ds", Write3DS(facelessOnly)),
       [](const TJsonValue& j) { EXPECT_EQ(j["scenes"][0]["name"].Text, "empty"); }},
      {"texture names without a path", dir.Write("nopaths.3ds", Write3DS(noPaths)),
       [](const TJsonValue& j) {
         EXPECT_EQ(j["materials"].Size(), 3u);
         for (const auto& [key, value] : j.Members) EXPECT_NE(key, "images");
       }},
      {"fractional MilkShape key frames",
       dir.Write("bat.txt", msa::kHead + msa::Bones({wing}) + msa::kTail),
       [](const TJsonValue& j) {
         const TJsonValue& a = j["animations"][0];
         ASSERT_EQ(a["channels"].Size(), 1u);
         const TJsonValue& times = j["accessors"][size_t(a["samplers"][0]["input"].AsNumber())];
         EXPECT_EQ(times["count"].AsNumber(), 4);  // both keys of frame 8 kept
         EXPECT_NEAR(times["max"][0].AsNumber(), (9 - 0.735294) / 24, 1e-6);
       }},
      {"an animation named after a UTF-8 file name",
       dir.Write("marché.bvh", kTwoBoneBvh),
       [](const TJsonValue& j) { EXPECT_EQ(j["animations"][0]["name"].Text, "marché.bvh"); }},
  };
  std::vector<std::string> exports;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TGLTall3DSMesh scene;
    LoadModel(scene, c.File);
    const std::vector<std::string> written =
        ExportBoth(scene, dir.Path(), fs::path(c.File).filename().string());
    c.Check(GltfJson(written[0]));
    for (const std::string& out : written) EXPECT_TRUE(Import(out)) << out;
    exports.insert(exports.end(), written.begin(), written.end());
  }
  ExpectValid(exports);
}

// The export fuzz target's seeds (the readers' own seeds), loaded as it
// loads them and exported: every file it starts from is valid glTF.
TEST(GltfExport, FuzzSeedsGiveValidFiles) {
  const char* source = std::getenv("CRISTALLO_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "CRISTALLO_SOURCE_DIR is set by the test command";
  TScratchDir dir;
  std::vector<std::string> exports;
  for (const char* reader : {"3ds", "msa", "bin", "ms3d", "bvh"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(source) / "fuzz/seeds" / reader)) {
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      TGLTall3DSMesh scene;
      try {
        LoadExportInput(scene, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
      } catch (const ModelError&) {
        // A seed with damage on purpose: what loaded is written.
      }
      const std::string stem = std::string(reader) + "_" + entry.path().filename().string();
      const std::vector<std::string> written = ExportBoth(scene, dir.Path(), stem);
      exports.insert(exports.end(), written.begin(), written.end());
    }
  }
  EXPECT_GE(exports.size(), 20u);
  ExpectValid(exports);
}

// What cannot be written validly is refused, with a message, and no file:
// key times beyond glTF's floats (a BVH Frame Time of 1e38), a .glb whose
// data outgrows its 32-bit lengths.
TEST(GltfExport, WhatCannotBeValidIsRefused) {
  TScratchDir dir;
  std::string bvh = "HIERARCHY\nROOT hips\n{\n OFFSET 0 0 0\n CHANNELS 3 Zrotation Xrotation "
                    "Yrotation\n}\nMOTION\nFrames: 5\nFrame Time: 1e38\n";
  for (int i = 0; i < 5; ++i) bvh += "0 0 " + std::to_string(i) + "\n";
  TGLTall3DSMesh scene;
  LoadModel(scene, dir.Write("long.bvh", bvh));
  const std::string out = dir.File("long.gltf");
  try {
    SaveGltfToFile(scene, out);
    ADD_FAILURE() << "written";
  } catch (const ModelError& e) {
    EXPECT_EQ(e.TypeName(), "FormatError");
    EXPECT_EQ(e.Message(),
              "the animation of \"long.bvh\" lasts longer than glTF's key times can hold (its last "
              "key at frame 5, 1e+38 seconds a frame)");
  }
  EXPECT_FALSE(fs::exists(out));

  constexpr uint64_t k4G = uint64_t{1} << 32;
  const struct {
    uint64_t Json, Binary;
    bool Holds;
  } sizes[] = {
      {1000, 1000000, true},
      {1000, k4G - 1100, true},  // 12 + 8 + 1000 + 8 + (4 GiB - 1100) bytes
      {1000, k4G - 1000, false},
      {1000, k4G, false},
      {k4G, 0, false},
  };
  for (const auto& c : sizes)
    EXPECT_EQ(GlbHolds(c.Json, c.Binary), c.Holds) << c.Json << " + " << c.Binary;
}

TEST(GltfExport, SkinsBindEachVertexToItsBone) {
  TScratchDir dir;
  const std::string file = dir.Write("skinned.txt", SkinnedMilkShape());
  TGLTall3DSMesh scene;
  LoadModel(scene, file);
  const std::string out = (dir.Path() / "skinned.glb").string();
  SaveGltfToFile(scene, out, {.Binary = true});
  TAiScene imported = Import(out);
  ASSERT_TRUE(imported);
  // Body's one material gives one assimp mesh; its vertices follow the first
  // appearance of each (vertex, normal) corner.
  const aiMesh& body = *imported->mMeshes[0];
  ASSERT_EQ(std::string(body.mName.C_Str()), "Body");
  const TGL3DSMesh& mesh = *scene.FMesh[0];
  const TGLSkeleton& skeleton = *scene.FSkeleton[0];
  std::map<unsigned, std::string> boneOf;  // assimp vertex -> bone name
  for (unsigned b = 0; b < body.mNumBones; ++b) {
    for (unsigned w = 0; w < body.mBones[b]->mNumWeights; ++w) {
      const aiVertexWeight& weight = body.mBones[b]->mWeights[w];
      if (weight.mWeight > 0) {
        EXPECT_FLOAT_EQ(weight.mWeight, 1.0f);
        boneOf[weight.mVertexId] = body.mBones[b]->mName.C_Str();
      }
    }
  }
  for (unsigned t = 0; t < body.mNumFaces; ++t) {
    for (int c = 0; c < 3; ++c) {
      const unsigned v = body.mFaces[t].mIndices[c];
      const int32_t bone = mesh.FBoneID[mesh.FIndices[3 * t + size_t(c)]];
      EXPECT_EQ(boneOf[v], bone < 0 ? "unbound" : skeleton.FBone[size_t(bone)]->FName);
    }
  }
  // The texture, named in Windows-1252 by a relative Windows path, is found
  // under its UTF-8 name and goes beside the .gltf as a PNG, its name a
  // relative URI reference.
  fs::create_directories(dir.Path() / "maps");
  bmpwriter::Format bmp;
  dir.Write("maps/glass tile\xC3\xA8.bmp",
            bmpwriter::Encode(bmpwriter::Make(2, 2, [](int, int) { return 0x336699u; }), bmp));
  const std::string gltf = (dir.Path() / "skinned.gltf").string();
  TGltfOptions options;
  options.ModelFile = file;
  SaveGltfToFile(scene, gltf, options);
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "skinned.glass tile\xC3\xA8.png"));
  TAiScene text = Import(gltf);
  ASSERT_TRUE(text);
  aiString path;
  bool found = false;
  for (unsigned m = 0; m < text->mNumMaterials && !found; ++m) {
    found = text->mMaterials[m]->GetTexture(aiTextureType_DIFFUSE, 0, &path) == aiReturn_SUCCESS;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(std::string(path.C_Str()), "skinned.glass%20tile%C3%A8.png");
}

// ---- the corpus

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  const char* dir = std::getenv("CRISTALLO_CORPUS_DIR");
  if (!dir || !*dir || !fs::is_directory(dir)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().string();
    if (!entry.is_regular_file() || name.size() < 4) continue;
    const std::string ending = FileEnding(name);
    if (ending == ".3ds" || ending == ".txt" || ending == ".bvh") files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(GltfExport, Corpus) {
  const std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus (CRISTALLO_CORPUS_DIR)";
  TScratchDir dir;
  std::vector<std::string> exports;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    TGLTall3DSMesh scene;
    LoadModel(scene, file);
    // A text file that is no model (a set's notes on where it came from):
    // modelconv writes nothing for it.
    if (scene.FMesh.empty() && scene.FMaterial.empty() && scene.FSkeleton.empty()) continue;
    const std::string stem = fs::path(file).parent_path().filename().string() + "_" +
                             fs::path(file).filename().string();
    const std::vector<std::string> written = ExportBoth(scene, dir.Path(), stem, file);
    for (const std::string& out : written) {
      SCOPED_TRACE(out);
      TAiScene imported = Import(out);
      if (imported) ExpectSameAsScene(scene, *imported);
    }
    exports.insert(exports.end(), written.begin(), written.end());
  }
  ExpectValid(exports);
}

// World positions of named nodes of an assimp scene at a time in seconds,
// from its first animation: each animated node takes the key nearest to the
// time (the files compared have a key at every frame), the others their own
// transformation.
std::map<std::string, aiVector3D> JointPositions(const aiScene& scene, double seconds) {
  std::map<std::string, const aiNodeAnim*> channels;
  double ticks = seconds;
  if (scene.mNumAnimations > 0) {
    const aiAnimation& a = *scene.mAnimations[0];
    ticks = seconds * (a.mTicksPerSecond > 0 ? a.mTicksPerSecond : 1);
    for (unsigned c = 0; c < a.mNumChannels; ++c) channels[a.mChannels[c]->mNodeName.C_Str()] = a.mChannels[c];
  }
  auto nearest = [&](const auto* keys, unsigned count) {
    unsigned best = 0;
    for (unsigned k = 1; k < count; ++k) {
      if (std::fabs(keys[k].mTime - ticks) < std::fabs(keys[best].mTime - ticks)) best = k;
    }
    return keys[best].mValue;
  };
  std::map<std::string, aiVector3D> out;
  auto walk = [&](auto&& self, const aiNode* node, const aiMatrix4x4& parent) -> void {
    aiMatrix4x4 local = node->mTransformation;
    auto it = channels.find(node->mName.C_Str());
    if (it != channels.end()) {
      aiVector3D scale, position;
      aiQuaternion rotation;
      local.Decompose(scale, rotation, position);
      const aiNodeAnim& c = *it->second;
      if (c.mNumPositionKeys) position = nearest(c.mPositionKeys, c.mNumPositionKeys);
      if (c.mNumRotationKeys) rotation = nearest(c.mRotationKeys, c.mNumRotationKeys);
      local = aiMatrix4x4(aiVector3D(1, 1, 1), rotation, position);
    }
    const aiMatrix4x4 world = parent * local;
    out[node->mName.C_Str()] = aiVector3D(world.a4, world.b4, world.c4);
    for (unsigned i = 0; i < node->mNumChildren; ++i) self(self, node->mChildren[i], world);
  };
  walk(walk, scene.mRootNode, aiMatrix4x4());
  return out;
}

TEST(GltfExport, BvhJointsMoveAsAssimpReadsTheMotion) {
  TScratchDir dir;
  std::vector<std::string> files = {dir.Write("two.bvh", kTwoBoneBvh)};
  for (const std::string& f : CorpusFiles()) {
    if (FileEnding(f) == ".bvh") files.push_back(f);
  }
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    TGLTall3DSMesh scene;
    LoadModel(scene, file);
    const TGLSkeleton& skeleton = *scene.FSkeleton[0];
    const std::string out = (dir.Path() / "motion.glb").string();
    SaveGltfToFile(scene, out, {.Binary = true});
    TAiScene fromGlb = Import(out);
    TAiScene fromBvh = Import(file);
    ASSERT_TRUE(fromGlb && fromBvh);
    ASSERT_GT(skeleton.FNumFrames, 0);

    // The skeleton's size: the extent of its joints in the bind pose.
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (const CLSMatrix& m : BindPose(skeleton)) {
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], m.m_Matrix[12 + a]);
        hi[a] = std::max(hi[a], m.m_Matrix[12 + a]);
      }
    }
    const double size = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
    const double tolerance = 1e-3 * size;

    const int32_t n = skeleton.FNumFrames;
    for (int32_t k : {0, n / 3, 2 * n / 3, n - 1}) {
      SCOPED_TRACE("frame line " + std::to_string(k));
      const double seconds = k * skeleton.FFrameTime;
      // assimp times a BVH motion in frames, at 1 / Frame Time ticks a second.
      const auto bvh = JointPositions(*fromBvh, seconds);
      const auto glb = JointPositions(*fromGlb, seconds);
      const std::vector<CLSMatrix> pose = PoseAt(skeleton, k + 1);
      for (size_t b = 0; b < skeleton.FBone.size(); ++b) {
        const std::string& name = skeleton.FBone[b]->FName;
        ASSERT_EQ(bvh.count(name), 1u) << name;
        ASSERT_EQ(glb.count(name), 1u) << name;
        const aiVector3D& want = bvh.at(name);
        const aiVector3D& got = glb.at(name);
        const float* ours = &pose[b].m_Matrix[12];
        EXPECT_LE((got - want).Length(), tolerance) << name;
        EXPECT_LE((aiVector3D(ours[0], ours[1], ours[2]) - want).Length(), tolerance) << name;
      }
    }
  }
}

}  // namespace
