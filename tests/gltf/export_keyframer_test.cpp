// The glTF export of 3DS keyframers: the validator finds no error, and the
// file read back and evaluated at a frame (its LINEAR keys, its node tree)
// puts every mesh where the library's own pose puts it.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "modellib/scene.h"
#include "modellib/skeleton/keyframer.h"
#include "modellib/skeleton/pose.h"
#include "modellib/writers/gltf_writer.h"
#include "tests/gltf/gltf_check.h"
#include "tests/support/keyframer_3ds.h"
#include "tests/support/scene_3ds.h"
#include "tests/support/scratch_dir.h"

namespace {

using TMat = std::array<double, 16>;  // column by column

// Column-major 4 x 4 product a·b: entry (row, c) sums a(row, k)·b(k, c). Mul(parent, local)
// therefore applies local first and then parent.
TMat Mul(const TMat& a, const TMat& b) {
  TMat r{};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) r[4 * c + row] += a[4 * k + row] * b[4 * c + k];
  return r;
}

// Builds T·R·S from a quaternion (x, y, z, w) in column-major order, as glTF composes a node's
// TRS. The quaternion is used as given, not normalised. For example, q = (0, 0, 0, 1), s = (2, 2,
// 2) and t = (1, 2, 3) give a diagonal of 2 with (1, 2, 3) in m[12..14].
TMat Trs(const std::vector<double>& t, const std::vector<double>& q, const std::vector<double>& s) {
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  TMat m = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),     0,
            2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),     0,
            2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y), 0,
            t[0],                    t[1],                    t[2],                    1};
  // Scaling column c by s[c] equals R·diag(s), so scale acts before rotation.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) m[4 * c + r] *= s[c];
  return m;
}

// Copies count × components values from the buffer, starting at the view's offset plus the
// accessor's offset, taking the data as packed floats.
std::vector<float> Floats(const tinygltf::Model& m, int accessor) {
  const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(accessor)];
  const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
  const unsigned char* p = m.buffers[static_cast<size_t>(v.buffer)].data.data() + v.byteOffset +
                           a.byteOffset;
  // A VEC4 rotation output with 4 keys, for example, gives 4 × 4 = 16 floats.
  const size_t n = a.count * static_cast<size_t>(tinygltf::GetNumComponentsInType(
                                  static_cast<uint32_t>(a.type)));
  std::vector<float> out(n);
  std::memcpy(out.data(), p, n * sizeof(float));
  return out;
}

// The value of a LINEAR channel at time t (sampled exactly at its keys here).
std::vector<double> Sample(const tinygltf::Model& m, const tinygltf::AnimationSampler& s,
                           size_t components, double t) {
  const std::vector<float> in = Floats(m, s.input), out = Floats(m, s.output);
  size_t i = 0;
  while (i + 1 < in.size() && in[i + 1] <= t) ++i;
  double u = 0;
  // u stays 0 before the first key, exactly on a key and from the last key on, so those samples
  // return the key's own output.
  if (i + 1 < in.size() && t > in[i]) u = (t - in[i]) / (in[i + 1] - in[i]);
  std::vector<double> v(components);
  // Components are blended linearly one by one, rotations included, so a quaternion between keys
  // is not renormalised.
  for (size_t c = 0; c < components; ++c) {
    const double a = out[i * components + c];
    const double b = i + 1 < in.size() ? out[(i + 1) * components + c] : a;
    v[c] = a + u * (b - a);
  }
  return v;
}

// World boxes of every glTF mesh at time t, over its nodes that are not
// scaled to nothing.
std::map<std::string, std::pair<TMat, TMat>> Boxes(const tinygltf::Model& m, double t) {
  // Keyed by (node, path); a later channel on the same node and path overwrites an earlier one.
  std::map<std::pair<int, std::string>, std::vector<double>> animated;
  for (const tinygltf::Animation& a : m.animations)
    for (const tinygltf::AnimationChannel& c : a.channels)
      animated[{c.target_node, c.target_path}] =
          Sample(m, a.samplers[static_cast<size_t>(c.sampler)], c.target_path == "rotation" ? 4 : 3, t);
  // Boxes are keyed by mesh name, so every node showing the same mesh (an instance) widens one
  // shared box.
  std::map<std::string, std::pair<TMat, TMat>> boxes;  // min in [0..2], max in [0..2]
  std::function<void(int, const TMat&)> visit = [&](int index, const TMat& parent) {
    const tinygltf::Node& n = m.nodes[static_cast<size_t>(index)];
    TMat local;
    // A node's matrix takes precedence over its TRS and over any animation. glTF stores it
    // column-major, like TMat, so it is copied as is.
    if (!n.matrix.empty()) {
      std::copy(n.matrix.begin(), n.matrix.end(), local.begin());
    } else {
      // An animated value at t replaces the node's static value or the identity default.
      auto get = [&](const char* path, std::vector<double> fallback) {
        auto it = animated.find({index, path});
        if (it != animated.end()) return it->second;
        return fallback;
      };
      local = Trs(get("translation", n.translation.empty() ? std::vector<double>{0, 0, 0} : n.translation),
                  get("rotation", n.rotation.empty() ? std::vector<double>{0, 0, 0, 1} : n.rotation),
                  get("scale", n.scale.empty() ? std::vector<double>{1, 1, 1} : n.scale));
    }
    const TMat world = Mul(parent, local);
    // Determinant of the world matrix's 3 × 3 part. It is near zero when some scale on the path is
    // zero.
    const double det = world[0] * (world[5] * world[10] - world[9] * world[6]) -
                       world[4] * (world[1] * world[10] - world[9] * world[2]) +
                       world[8] * (world[1] * world[6] - world[5] * world[2]);
    // A node scaled to nothing adds no box. Its mesh is left out of the map unless another node
    // shows it.
    if (n.mesh >= 0 && std::fabs(det) > 1e-12) {
      const tinygltf::Mesh& mesh = m.meshes[static_cast<size_t>(n.mesh)];
      auto [it, fresh] = boxes.try_emplace(mesh.name);
      if (fresh) it->second = {TMat{1e30, 1e30, 1e30}, TMat{-1e30, -1e30, -1e30}};
      for (const tinygltf::Primitive& p : mesh.primitives) {
        const std::vector<float> pos = Floats(m, p.attributes.at("POSITION"));
        // Steps one position (x, y, z) at a time; the bound ignores a trailing partial triple.
        for (size_t v = 0; v + 2 < pos.size(); v += 3) {
          for (int r = 0; r < 3; ++r) {
            // Row r of world applied to (x, y, z, 1).
            const double w = world[r] * pos[v] + world[4 + r] * pos[v + 1] +
                             world[8 + r] * pos[v + 2] + world[12 + r];
            it->second.first[r] = std::min(it->second.first[r], w);
            it->second.second[r] = std::max(it->second.second[r], w);
          }
        }
      }
    }
    // Children are placed under this node's world matrix.
    for (int c : n.children) visit(c, world);
  };
  const TMat identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Only the first scene's root nodes are walked.
  for (int root : m.scenes[0].nodes) visit(root, identity);
  return boxes;
}

// Exports the scene, validates it, reads it back and compares the boxes at
// each frame with the library's poses (glTF's Z is our -Z).
void ExpectExportMatchesPoses(const TGLTall3DSMesh& scene, const std::vector<double>& frames) {
  TScratchDir dir;
  const std::string file = dir.File("anim.gltf");
  SaveGltfToFile(scene, file);
  // Validator results are checked only when it ran; otherwise just the read-back comparison is
  // made.
  const TValidation v = Validate({file});
  if (v.Ran) {
    ASSERT_EQ(v.Errors.count(file), 1u) << v.Log;
    EXPECT_EQ(v.Errors.at(file), 0) << v.Log;
  }
  tinygltf::Model m;
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  ASSERT_TRUE(loader.LoadASCIIFromFile(&m, &err, &warn, file)) << err;
  double first = 0, last = 0;
  // Key times count from the first frame of the span, so frame = first maps to time 0.
  scene.FKeyframer->FrameSpan(&first, &last);
  // An animated scene must export exactly one animation; a still one may export any number.
  if (scene.FKeyframer->Animated()) {
    ASSERT_EQ(m.animations.size(), 1u);
  }
  for (double frame : frames) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    // The key times are floats: the frame's time as one, so that a sample
    // falls on its key exactly.
    const auto boxes = Boxes(m, static_cast<float>((frame - first) / kKeyframerFramesPerSecond));
    std::map<std::string, std::pair<T3DPoint, T3DPoint>> ours;
    for (const TPlacedMesh& p : PlacedMeshesAt(scene, frame)) {
      const TGL3DSMesh& mesh = *scene.FMesh[static_cast<size_t>(p.Mesh)];
      // Hidden meshes are skipped here, just as Boxes skips nodes scaled to nothing.
      if (p.Hidden || mesh.FNumIndices < 3) continue;  // glTF has no mesh without faces
      auto [it, fresh] = ours.try_emplace(mesh.FName);
      if (fresh) it->second = {{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
      // Only vertices reached by an index widen the box.
      for (int32_t i = 0; i < mesh.FNumIndices; ++i) {
        const T3DPoint& v = p.Vertices[mesh.FIndices[i]];
        // Z is negated to match glTF's axis before the box is taken.
        const T3DPoint g{v.X, v.Y, -v.Z};
        it->second.first = {std::min(it->second.first.X, g.X), std::min(it->second.first.Y, g.Y),
                            std::min(it->second.first.Z, g.Z)};
        it->second.second = {std::max(it->second.second.X, g.X), std::max(it->second.second.Y, g.Y),
                             std::max(it->second.second.Z, g.Z)};
      }
    }
    // Equal counts mean a mesh shown on one side and absent on the other fails here, before any
    // names are compared.
    ASSERT_EQ(boxes.size(), ours.size());
    for (const auto& [name, box] : ours) {
      ASSERT_EQ(boxes.count(name), 1u) << name;
      const auto& got = boxes.at(name);
      // The tolerance grows with the X and Y extent. A 10 × 4 box gives size 15 and tol = 1e-4 ·
      // 15 + 1e-4 = 0.0016.
      const double size = 1 + std::fabs(box.second.X - box.first.X) + std::fabs(box.second.Y - box.first.Y);
      const double tol = 1e-4 * size + 1e-4;
      EXPECT_NEAR(got.first[0], box.first.X, tol) << name;
      EXPECT_NEAR(got.first[1], box.first.Y, tol) << name;
      EXPECT_NEAR(got.first[2], box.first.Z, tol) << name;
      EXPECT_NEAR(got.second[0], box.second.X, tol) << name;
      EXPECT_NEAR(got.second[1], box.second.Y, tol) << name;
      EXPECT_NEAR(got.second[2], box.second.Z, tol) << name;
    }
  }
}

// Six corners of a cube of half-side s around the origin, with four faces that together use all
// six.
T3DSObjectDesc Box(const std::string& name, float s) {
  T3DSObjectDesc o;
  o.Name = name;
  o.Vertices = {{-s, -s, -s}, {s, -s, -s}, {s, s, -s}, {-s, s, -s}, {-s, -s, s}, {s, -s, s}};
  o.Faces = {{0, 1, 2}, {0, 2, 3}, {4, 5, 1}, {0, 4, 1}};
  return o;
}

// A hierarchy of three with pivots, a mesh matrix, TCB keys, an instance and
// a hide track, at scale 2.
TEST(GltfKeyframer, ReadBackAtAFrameItPlacesEveryMeshAsThePose) {
  T3DSFileDesc file;
  file.Objects = {Box("A", 1), Box("B", 2), Box("C", 0.5f)};
  // B gets a mesh matrix that is not the identity, so the export has to account for it just as the
  // pose does.
  file.Objects[1].Matrix = std::vector<float>{0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7};
  TKeyframerDesc kf;
  kf.Range = {{0, 40}};
  TNodeDesc a, b, c, a2;
  a.Id = 0, a.Name = "A", a.Pivot = {{0.5f, 0.25f, 0}};
  // Two rotation keys share frame 10, and the position key at 10 carries TCB values, so the export
  // must reproduce a curved path and a sudden turn.
  a.Tracks = {{kTrackPos, {Key(0, {0, 0, 0}), Key(10, {10, 5, 0}, Tcb(0.5f, -0.3f, 0.4f, 0.3f, 0.6f)),
                           Key(30, {0, 20, -4})}},
              {kTrackRot, {Key(0, {0.3f, 0, 0, 1}), Key(10, {0.5f, 1, 0, 0}), Key(10, {0.4f, 0, 1, 0}),
                           Key(30, {2.5f, 0, 1, 1})}},
              {kTrackScale, {Key(0, {1, 1, 1}), Key(20, {2, 1, 0.5f})}},
              {kTrackHide, {Key(12, {}), Key(16, {})}}};
  b.Id = 1, b.Name = "B", b.Parent = 0, b.Pivot = {{1, 2, 3}};
  b.Tracks = {{kTrackRot, {Key(0, {0.2f, 0, 0, 1}), Key(40, {3.0f, 0, 0, 1})}}};
  c.Id = 2, c.Name = "C", c.Parent = 1;
  c.Tracks = {{kTrackPos, {Key(0, {0, 0, 3}), Key(20, {0, 3, 3})}}};
  // A second node showing mesh A, under C, so A's box in Boxes is the union of both placements.
  a2.Id = 3, a2.Name = "A", a2.Instance = "copy", a2.Parent = 2;
  kf.Nodes = {a, b, c, a2};
  auto scene = Load3DSBytes(Write3DSKeyframer(file, kf), 2);
  scene->FType = Mesh3DS;  // as the file entry sets it: the writer's 3DS axes
  // The frames cover the keys (0, 10, 30, 40), points between keys (5, 21) and the hide span (13,
  // 16).
  ExpectExportMatchesPoses(*scene, {0, 5, 10, 13, 16, 21, 30, 40});
}

TEST(GltfKeyframer, CorpusFilesReadBackAsTheirPoses) {
  const char* dir = std::getenv("CRISTALLO_CORPUS_DIR");
  // Without a corpus folder the test is skipped; listed files that are absent are passed over one
  // by one.
  if (!dir || !*dir) GTEST_SKIP() << "no corpus (CRISTALLO_CORPUS_DIR)";
  const std::map<std::string, std::vector<double>> files = {
      {"3ds-anim/blitz3d_claw.3ds", {0, 20, 41, 83}},
      {"3ds-anim/blitz3d_ufo.3ds", {0}},
      {"3ds/RotatingCube.3DS", {0, 45, 90, 180}},
      {"3ds/CameraRollAnimWithChildObject.3ds", {0, 60, 119, 200}},
      {"3ds/TargetCameraAnim.3ds", {0, 100}}};
  for (const auto& [name, frames] : files) {
    SCOPED_TRACE(name);
    const std::filesystem::path p = std::filesystem::path(dir) / name;
    if (!std::filesystem::exists(p)) continue;
    TGLTall3DSMesh scene;
    // Master scale 1 leaves the file's units unchanged.
    scene.FMasterScale = 1;
    scene.Load3DSFromFile(p.string());
    // Every listed corpus file must yield a keyframer; a file without one fails the test.
    ASSERT_TRUE(scene.FKeyframer);
    ExpectExportMatchesPoses(scene, frames);
  }
}

}  // namespace
