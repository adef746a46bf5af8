/*
 * Builds the glTF side of a 3DS keyframer: a root node that turns Z-up file axes into glTF's Y-up
 * and applies the master scale, one node per keyframer node posed at the start frame, and below
 * each node that shows a mesh a pivot node holding the writer's mesh node. MeshHolderMatrix
 * carries the already-exported mesh data back into the file's object space. AddKeyframerTree needs
 * the writer to have created the mesh nodes first, since it reuses them by index. When the
 * keyframer is animated, all nodes are sampled together at chosen frames, and those samples become
 * LINEAR channels that share one time accessor.
 */
#include "modellib/writers/gltf_keyframer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "modellib/scene.h"
#include "modellib/skeleton/keyframer.h"

namespace {

// The mesh data the writer exports is the static load in glTF axes:
// g = s (C raw - Mz FPivot), where C takes the file's axes (Z up) to glTF's
// (x, y, z) -> (x, z, -y) and Mz negates Z. Its node matrix carries it back to
// the file's object space: inverse(mesh matrix) C^-1 (1/s) T(Mz FPivot).
std::vector<double> MeshHolderMatrix(const TGL3DSMesh& mesh, double s) {
  // C^-1 maps (x, y, z) -> (x, -z, y).
  double back[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
  // back * (1/s) * T(Mz FPivot)
  const double t[3] = {mesh.FPivot.X, mesh.FPivot.Y, -static_cast<double>(mesh.FPivot.Z)};
  TMat4d m;
  for (int i = 0; i < 16; ++i) m.M[i] = back[i];
  TMat4d scaleShift;
  scaleShift.M[0] = scaleShift.M[5] = scaleShift.M[10] = 1 / s;
  for (int r = 0; r < 3; ++r) scaleShift.M[12 + r] = t[r];
  m = m * scaleShift;
  // inverse(mesh matrix), the identity when it cannot be inverted.
  TMat4d a;
  const T3DPoint* cols[4] = {&mesh.LocalAxis[0], &mesh.LocalAxis[1], &mesh.LocalAxis[2],
                             &mesh.FLocalCoords};
  for (int c = 0; c < 4; ++c)
    a.M[4 * c] = cols[c]->X, a.M[4 * c + 1] = cols[c]->Y, a.M[4 * c + 2] = cols[c]->Z;
  // a is the affine [R | t] with the local axes as columns. Its inverse is [R^-1 | -R^-1 t], where
  // R^-1 comes from the cofactors of the 3x3 block and det is expanded along the first column.
  const double* x = a.M;
  const double c00 = x[5] * x[10] - x[9] * x[6], c01 = x[9] * x[2] - x[1] * x[10],
               c02 = x[1] * x[6] - x[5] * x[2];
  const double det = x[0] * c00 + x[4] * c01 + x[8] * c02;
  TMat4d inv;
  // A near-zero or non-finite determinant leaves inv as constructed.
  if (std::fabs(det) > 1e-12 && std::isfinite(det)) {
    double* b = inv.M;
    b[0] = c00 / det, b[1] = c01 / det, b[2] = c02 / det;
    b[4] = (x[8] * x[6] - x[4] * x[10]) / det;
    b[5] = (x[0] * x[10] - x[8] * x[2]) / det;
    b[6] = (x[4] * x[2] - x[0] * x[6]) / det;
    b[8] = (x[4] * x[9] - x[8] * x[5]) / det;
    b[9] = (x[8] * x[1] - x[0] * x[9]) / det;
    b[10] = (x[0] * x[5] - x[4] * x[1]) / det;
    // The inverse's translation is -(R^-1 t), taken from FLocalCoords at x[12..14].
    for (int r = 0; r < 3; ++r)
      b[12 + r] = -(b[r] * x[12] + b[4 + r] * x[13] + b[8 + r] * x[14]);
  }
  m = inv * m;
  return std::vector<double>(m.M, m.M + 16);
}

// An identity matrix is dropped from the node, which leaves glTF's default transform.
bool IsIdentity(const std::vector<double>& m) {
  static const double id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i)
    if (std::fabs(m[i] - id[i]) > 1e-12) return false;
  return true;
}

// glTF's JSON cannot hold NaN or infinity, so those become 0.
double Finite(double v) { return std::isfinite(v) ? v : 0; }

void SetTRS(tinygltf::Node& node, const T3DSLocalTRS& t) {
  node.translation = {Finite(t.T[0]), Finite(t.T[1]), Finite(t.T[2])};
  node.rotation = {Finite(t.R[0]), Finite(t.R[1]), Finite(t.R[2]), Finite(t.R[3])};
  // An all-zero quaternion, for example from non-finite input, is replaced by the identity
  // rotation.
  if (node.rotation == std::vector<double>{0, 0, 0, 0}) node.rotation = {0, 0, 0, 1};
  node.scale = {Finite(t.S[0]), Finite(t.S[1]), Finite(t.S[2])};
}

// Some tracks keep the frame inside a Key member and others on the key itself; this checks which
// at compile time. Duplicate frames merge in the set.
template <typename Track>
void AddFrames(const Track& track, std::set<double>& frames) {
  for (const auto& k : track.Keys) {
    if constexpr (requires { k.Key; })
      frames.insert(k.Key.Frame);
    else
      frames.insert(k.Frame);
  }
}

}  // namespace

// The master scale must be finite and non-zero, because the root is scaled by it and
// MeshHolderMatrix divides by it.
bool ExportsKeyframer(const TGLTall3DSMesh& scene) {
  return scene.FKeyframer && scene.FType == Mesh3DS && scene.FMasterScale != 0 &&
         std::isfinite(scene.FMasterScale);
}

int AddKeyframerTree(const TGLTall3DSMesh& scene, tinygltf::Model& model,
                     const std::vector<int>& meshNode, const TGltfAddFloats& addFloats,
                     const std::function<std::string(const std::string&)>& utf8) {
  const T3DSKeyframer& kf = *scene.FKeyframer;
  const double s = scene.FMasterScale;
  const size_t n = kf.FNodes.size();
  double first = 0, last = 0;
  kf.FrameSpan(&first, &last);
  // The file's own range start is used when it has one, and otherwise the first key frame.
  const double start = kf.HasRange ? kf.FStart : first;

  tinygltf::Node root;
  root.name = "3DS keyframer";
  // (x, y, z) -> (x, z, -y): a quarter turn about X.
  root.rotation = {-std::sqrt(0.5), 0, 0, std::sqrt(0.5)};
  root.scale = {s, s, s};
  model.nodes.push_back(root);
  const int rootIndex = static_cast<int>(model.nodes.size() - 1);

  // Every keyframer node is created before any parenting, so a parent's index exists whatever
  // order FNodes has.
  const std::vector<T3DSLocalTRS> still = NodeLocalTransforms(kf, start, false);
  std::vector<int> nodeOf(n, -1), pivotOf(n, -1);
  for (size_t i = 0; i < n; ++i) {
    const T3DSNode& k = kf.FNodes[i];
    tinygltf::Node node;
    // A node with an instance name is named "Name.InstanceName".
    node.name = utf8(k.InstanceName.empty() ? k.Name : k.Name + "." + k.InstanceName);
    SetTRS(node, still[i]);
    model.nodes.push_back(node);
    nodeOf[i] = static_cast<int>(model.nodes.size() - 1);
  }
  std::vector<bool> used(meshNode.size(), false);
  // The first use of a mesh reuses the writer's node and gives it the holder matrix. Later uses
  // push a copy of that node, so several keyframer nodes can show one glTF mesh. It returns -1
  // when the writer made no node for the mesh.
  auto holder = [&](size_t mesh) {
    const int existing = meshNode[mesh];
    if (existing < 0) return -1;
    if (!used[mesh]) {
      used[mesh] = true;
      model.nodes[static_cast<size_t>(existing)].matrix =
          MeshHolderMatrix(*scene.FMesh[mesh], s);
      if (IsIdentity(model.nodes[static_cast<size_t>(existing)].matrix))
        model.nodes[static_cast<size_t>(existing)].matrix.clear();
      return existing;
    }
    tinygltf::Node copy = model.nodes[static_cast<size_t>(existing)];
    model.nodes.push_back(copy);
    return static_cast<int>(model.nodes.size() - 1);
  };
  for (size_t i = 0; i < n; ++i) {
    const T3DSNode& k = kf.FNodes[i];
    std::vector<int>& children = k.Parent >= 0
                                     ? model.nodes[static_cast<size_t>(nodeOf[static_cast<size_t>(k.Parent)])].children
                                     : model.nodes[static_cast<size_t>(rootIndex)].children;
    children.push_back(nodeOf[i]);
    // A mesh index outside meshNode leaves the keyframer node without a mesh.
    if (k.Mesh < 0 || static_cast<size_t>(k.Mesh) >= meshNode.size()) continue;
    const int h = holder(static_cast<size_t>(k.Mesh));
    if (h < 0) continue;
    tinygltf::Node pivot;
    pivot.name = model.nodes[static_cast<size_t>(nodeOf[i])].name + " pivot";
    // Shifting by minus the pivot puts the mesh's pivot point at the keyframer node's origin.
    pivot.translation = {-Finite(k.Pivot[0]), -Finite(k.Pivot[1]), -Finite(k.Pivot[2])};
    if (NodeStateAt(k, start).Hidden) pivot.scale = {0, 0, 0};
    pivot.children.push_back(h);
    model.nodes.push_back(pivot);
    pivotOf[i] = static_cast<int>(model.nodes.size() - 1);
    model.nodes[static_cast<size_t>(nodeOf[i])].children.push_back(pivotOf[i]);
  }
  // Meshes no node shows: where the file stored them.
  for (size_t m = 0; m < meshNode.size(); ++m) {
    // Unused meshes still pass through holder, so they get their matrix before going under the
    // root.
    if (used[m] || meshNode[m] < 0) continue;
    const int h = holder(m);
    model.nodes[static_cast<size_t>(rootIndex)].children.push_back(h);
  }

  if (!kf.Animated()) return rootIndex;

  // Sample frames: every whole frame and every key, first to last; before
  // each change of a hide track, a frame just before it.
  std::set<double> frames;
  // Whole frames from ceil(first) to last: first 0.5 and last 3 give 1, 2 and 3, and the keys add
  // 0.5.
  for (double f = std::ceil(first); f <= last; f += 1) frames.insert(f);
  std::set<double> hideFrames;
  for (const T3DSNode& k : kf.FNodes) {
    AddFrames(k.Position, frames), AddFrames(k.Rotation, frames), AddFrames(k.Scale, frames);
    AddFrames(k.Roll, frames), AddFrames(k.Hide, hideFrames);
  }
  for (double f : hideFrames) {
    frames.insert(f);
    // The extra sample 0.001 frame before a hide change keeps the old visibility, so LINEAR
    // interpolation switches almost at once.
    if (f - 1e-3 >= first) frames.insert(f - 1e-3);
  }
  std::vector<double> sampleFrames;
  std::vector<float> times;
  for (double f : frames) {
    if (f < first || f > last) continue;
    const float t = static_cast<float>((f - first) / kKeyframerFramesPerSecond);
    // Times are seconds from the first frame. When rounding to float makes two frames equal, the
    // later one is dropped, since glTF needs strictly increasing input.
    if (!times.empty() && !(t > times.back())) continue;  // floats must rise strictly
    times.push_back(t);
    sampleFrames.push_back(f);
  }
  if (times.size() < 2) return rootIndex;

  // Which nodes move: a track of more than one key, or a camera whose aim
  // follows a moving target or roll.
  std::vector<bool> moves(n, false), hides(n, false);
  for (size_t i = 0; i < n; ++i) {
    const T3DSNode& k = kf.FNodes[i];
    moves[i] = k.Position.Keys.size() > 1 || k.Rotation.Keys.size() > 1 ||
               k.Scale.Keys.size() > 1 || k.Roll.Keys.size() > 1;
    // A hide channel needs the pivot node it targets, so nodes without one are not hidden.
    hides[i] = !k.Hide.Keys.empty() && pivotOf[i] >= 0;
  }
  for (size_t i = 0; i < n; ++i) {
    const T3DSNode& k = kf.FNodes[i];
    // A camera's rotation aims at its target, so a moving target makes the camera move. The
    // target's flag comes from the first pass only.
    if (k.Kind == T3DSNodeKind::Camera && k.Target >= 0 && moves[static_cast<size_t>(k.Target)])
      moves[i] = true;
  }
  std::vector<std::vector<float>> tr(n), rot(n), scl(n), hid(n);
  for (double f : sampleFrames) {
    // One call poses every node at frame f, so each output list gets exactly one element per time.
    const std::vector<T3DSLocalTRS> at = NodeLocalTransforms(kf, f, false);
    for (size_t i = 0; i < n; ++i) {
      if (hides[i])
        hid[i].insert(hid[i].end(), 3, NodeStateAt(kf.FNodes[i], f).Hidden ? 0.0f : 1.0f);
      if (!moves[i]) continue;
      const T3DSLocalTRS& t = at[i];
      for (int c = 0; c < 3; ++c) tr[i].push_back(static_cast<float>(Finite(t.T[c])));
      float q[4];
      for (int c = 0; c < 4; ++c) q[c] = static_cast<float>(Finite(t.R[c]));
      // One hemisphere from key to key, so that LINEAR takes the short way.
      if (rot[i].size() >= 4) {
        const float* p = &rot[i][rot[i].size() - 4];
        // q and -q are the same rotation. A negative dot product with the previous key means the
        // other hemisphere, so q is negated.
        if (p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + p[3] * q[3] < 0)
          for (float& c : q) c = -c;
      }
      rot[i].insert(rot[i].end(), q, q + 4);
      for (int c = 0; c < 3; ++c) scl[i].push_back(static_cast<float>(Finite(t.S[c])));
    }
  }
  tinygltf::Animation animation;
  animation.name = "3DS keyframer";
  // All samplers share this input accessor, which is written with min and max as glTF requires of
  // animation input.
  const int input = addFloats(times, TINYGLTF_TYPE_SCALAR, 1, true);
  auto channel = [&](int node, const char* path, const std::vector<float>& values, int type,
                     size_t components) {
    tinygltf::AnimationSampler sampler;
    sampler.input = input;
    sampler.output = addFloats(values, type, components, false);
    sampler.interpolation = "LINEAR";
    animation.samplers.push_back(sampler);
    tinygltf::AnimationChannel c;
    c.sampler = static_cast<int>(animation.samplers.size() - 1);
    c.target_node = node;
    c.target_path = path;
    animation.channels.push_back(c);
  };
  for (size_t i = 0; i < n; ++i) {
    if (moves[i]) {
      channel(nodeOf[i], "translation", tr[i], TINYGLTF_TYPE_VEC3, 3);
      channel(nodeOf[i], "rotation", rot[i], TINYGLTF_TYPE_VEC4, 4);
      channel(nodeOf[i], "scale", scl[i], TINYGLTF_TYPE_VEC3, 3);
    }
    // Hiding scales the pivot node, not the keyframer node, so it never clashes with that node's
    // own scale channel.
    if (hides[i]) channel(pivotOf[i], "scale", hid[i], TINYGLTF_TYPE_VEC3, 3);
  }
  // With no node moving or hiding, no animation is added.
  if (!animation.channels.empty()) model.animations.push_back(animation);
  return rootIndex;
}
