/*
 * Test helpers for the glTF export: loading a model by its file ending, running the glTF validator
 * under Node and reading its per-file report, and comparing an assimp import with the scene it was
 * exported from. ExpectSameAsScene groups each mesh's faces by material, in order of first use,
 * and expects one assimp mesh per group in that same order. It checks each group's positions,
 * corner normals, vertex count and base colour. Validate's Ran flag tells callers whether the
 * error counts it parsed can be relied on.
 */
#include "tests/gltf/gltf_check.h"

#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <tuple>

#include "modellib/corner_normals.h"
#include "modellib/io/text.h"
#include "modellib/scene.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/skeleton.h"
#include "tests/support/run_program.h"

// A .bvh holds only a skeleton, so one is added to the scene, and FNumSkeletons is set to match
// the vector before the file is read into it.
void LoadModel(TGLTall3DSMesh& scene, const std::string& fileName) {
  if (FileEnding(fileName) == ".bvh") {
    auto* skeleton = new TGLSkeleton(&scene);
    scene.FSkeleton.push_back(skeleton);
    scene.FNumSkeletons = static_cast<int32_t>(scene.FSkeleton.size());
    skeleton->LoadFromFile(fileName);
  } else {
    scene.LoadFromFile(fileName);
  }
}

TValidation Validate(const std::vector<std::string>& files) {
  TValidation v;
  // Without the validator module this adds a failure and returns with Ran false, so ExpectValid
  // checks nothing further.
  if (!std::filesystem::exists(GLTF_VALIDATOR_MODULE)) {
    ADD_FAILURE() << "the glTF validator is not installed at " << GLTF_VALIDATOR_MODULE
                  << "; run scripts/install-node-tools.sh";
    v.Log = "not installed";
    return v;
  }
  std::vector<std::string> args{GLTF_VALIDATE_SCRIPT, GLTF_VALIDATOR_MODULE};
  args.insert(args.end(), files.begin(), files.end());
  const TProgramRun run = RunProgram(NODE_EXECUTABLE, args);
  v.Log = run.Out + run.Err;
  v.Ran = run.Exit == 0;
  EXPECT_EQ(run.Exit, 0) << v.Log;
  std::istringstream lines(v.Log);
  std::string line, current;
  while (std::getline(lines, line)) {
    // A MISSING line counts against the last file line read; it is tested before the skip below
    // because it starts with blanks.
    if (line.rfind("  MISSING", 0) == 0 && !current.empty()) ++v.Missing[current];
    if (line.empty() || line[0] == ' ') continue;
    std::istringstream fields(line);
    std::string file;
    int errors = -1;
    // Only a line holding a name, a tab and then a number becomes a file entry, so the -1 is never
    // stored.
    if (std::getline(fields, file, '\t') && fields >> errors) {
      v.Errors[file] = errors;
      current = file;
    }
  }
  return v;
}

namespace {

// The corner positions and the normal key of one face corner, as the export
// should write them.
struct TCorner {
  T3DPoint Position;
  uint16_t Vertex;
  T3DPoint Normal;
};

T3DPoint Unit(T3DPoint p) {
  const double n = std::sqrt(double(p.X) * p.X + double(p.Y) * p.Y + double(p.Z) * p.Z);
  // Zero, tiny or non-finite lengths give NaN, which the caller reads as no usable normal; for
  // example, (3,4,0) becomes (0.6,0.8,0).
  if (!(n > 1e-12) || !std::isfinite(n)) return {NAN, NAN, NAN};
  return {float(p.X / n), float(p.Y / n), float(p.Z / n)};
}

}  // namespace

void ExpectSameAsScene(const TGLTall3DSMesh& scene, const aiScene& imported) {
  // A 3DS model's Z is negated on export, so the expected positions and normals are negated to
  // match.
  const bool mirrored = scene.FType == Mesh3DS;
  unsigned next = 0;  // assimp mesh
  for (int32_t i = 0; i < scene.FNumMeshes; ++i) {
    const TGL3DSMesh& mesh = *scene.FMesh[static_cast<size_t>(i)];
    SCOPED_TRACE("mesh " + mesh.FName);
    const std::vector<T3DPoint> positions = ModelSpaceVertices(scene, mesh);
    const std::vector<T3DPoint> cornerNormals = CornerNormals(scene, mesh);
    // A negative FNumVertex counts as zero; a face with any index at or beyond this bound is
    // skipped, as it is in the export.
    const size_t vertices = std::min<size_t>(positions.size(), size_t(std::max(mesh.FNumVertex, 0)));
    // Faces per material, in order of first use.
    std::vector<int> materials;
    std::vector<std::vector<size_t>> faces;
    for (size_t f = 0; 3 * f + 2 < mesh.FIndices.size() && 3 * f + 2 < size_t(mesh.FNumIndices); ++f) {
      const uint16_t* k = &mesh.FIndices[3 * f];
      if (k[0] >= vertices || k[1] >= vertices || k[2] >= vertices) continue;
      // A face whose material is absent or out of range falls in group -1, whose colour must be
      // opaque white.
      const int m = f < mesh.FMatID.size() && scene.HasMaterial(mesh.FMatID[f]) ? mesh.FMatID[f] : -1;
      auto at = std::find(materials.begin(), materials.end(), m);
      if (at == materials.end()) {
        materials.push_back(m);
        faces.emplace_back();
        at = materials.end() - 1;
      }
      faces[size_t(at - materials.begin())].push_back(f);
    }
    for (size_t g = 0; g < materials.size(); ++g) {
      ASSERT_LT(next, imported.mNumMeshes);
      const aiMesh& out = *imported.mMeshes[next++];
      EXPECT_EQ(out.mNumFaces, faces[g].size());
      // Each (source vertex, normal) pair should become one assimp vertex; a vertex shared by two
      // faces with different normals counts twice.
      std::set<std::tuple<uint16_t, float, float, float>> distinct;
      for (size_t t = 0; t < faces[g].size() && t < out.mNumFaces; ++t) {
        const size_t f = faces[g][t];
        const aiFace& face = out.mFaces[t];
        ASSERT_EQ(face.mNumIndices, 3u);
        for (int c = 0; c < 3; ++c) {
          const uint16_t v = mesh.FIndices[3 * f + size_t(c)];
          T3DPoint p = positions[v];
          if (mirrored) p.Z = -p.Z;
          const aiVector3D& q = out.mVertices[face.mIndices[c]];
          const double tolerance = 1e-5 * (1 + std::fabs(p.X) + std::fabs(p.Y) + std::fabs(p.Z));
          EXPECT_NEAR(q.x, p.X, tolerance);
          EXPECT_NEAR(q.y, p.Y, tolerance);
          EXPECT_NEAR(q.z, p.Z, tolerance);
          // The corner's normal as the model is shaded (CornerNormals).
          const size_t corner = 3 * f + size_t(c);
          T3DPoint n = corner < cornerNormals.size() ? Unit(cornerNormals[corner])
                                                     : T3DPoint{NAN, NAN, NAN};
          if (mirrored) n.Z = -n.Z;
          const aiVector3D& r = out.mNormals[face.mIndices[c]];
          if (std::isnan(n.X)) {
            // A corner without a usable normal gets its face's; count those
            // by the normal assimp read.
            n = {r.x, r.y, r.z};
          } else {
            EXPECT_NEAR(r.x, n.X, 1e-5);
            EXPECT_NEAR(r.y, n.Y, 1e-5);
            EXPECT_NEAR(r.z, n.Z, 1e-5);
          }
          distinct.emplace(v, n.X, n.Y, n.Z);
        }
      }
      EXPECT_EQ(out.mNumVertices, distinct.size());

      ASSERT_LT(out.mMaterialIndex, imported.mNumMaterials);
      aiColor4D colour;
      ASSERT_EQ(imported.mMaterials[out.mMaterialIndex]->Get(AI_MATKEY_BASE_COLOR, colour),
                aiReturn_SUCCESS);
      if (materials[g] < 0) {
        EXPECT_EQ(colour, aiColor4D(1, 1, 1, 1));
      } else {
        const TGL3DSMaterial& m = *scene.FMaterial[size_t(materials[g])];
        // Each diffuse channel is clamped to [0,1], and alpha comes from FTransparency, clamped
        // the same way.
        EXPECT_FLOAT_EQ(colour.r, std::clamp(m.FDifR, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(colour.g, std::clamp(m.FDifG, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(colour.b, std::clamp(m.FDifB, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(colour.a, std::clamp(m.FTransparency, 0.0f, 1.0f));
      }
    }
  }
  // Every assimp mesh must match a material group, with none left over.
  EXPECT_EQ(next, imported.mNumMeshes);
}
