// The scene placed at a frame, by its keyframer or its skeleton.
#include <algorithm>
#include <cmath>

#include "modellib/scene.h"
#include "modellib/skeleton/keyframer.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/skeleton.h"

namespace {

// The count is clamped to both the declared FNumMeshes (a negative count is read as zero) and the
// real size of FMesh, so callers never index past the vector. For example, FNumMeshes 5 with 3
// entries gives 3.
size_t MeshCount(const TGLTall3DSMesh& scene) {
  return std::min<size_t>(static_cast<size_t>(std::max(scene.FNumMeshes, 0)), scene.FMesh.size());
}

size_t VertexCount(const TGL3DSMesh& mesh) {
  return std::min<size_t>(static_cast<size_t>(std::max(mesh.FNumVertex, 0)), mesh.FVertex.size());
}

// The inverse of the mesh's own matrix (0x4160: X, Y, Z axes and origin as
// columns); the identity when the mesh has none that can be inverted.
TMat4d InverseMeshMatrix(const TGL3DSMesh& mesh) {
  // Column c fills M[4c] to M[4c+2], so the three axes and the origin become the columns of an
  // affine matrix; the rest keeps TMat4d's default.
  TMat4d m;
  const T3DPoint* cols[4] = {&mesh.LocalAxis[0], &mesh.LocalAxis[1], &mesh.LocalAxis[2],
                             &mesh.FLocalCoords};
  for (int c = 0; c < 4; ++c) {
    m.M[4 * c] = cols[c]->X, m.M[4 * c + 1] = cols[c]->Y, m.M[4 * c + 2] = cols[c]->Z;
  }
  // The 3 x 3 block is inverted by its cofactors over the determinant, and the inverse translation
  // is then minus that inverse applied to the origin column.
  const double* a = m.M;
  // Cofactors of the 3 x 3 block.
  const double c00 = a[5] * a[10] - a[9] * a[6], c01 = a[9] * a[2] - a[1] * a[10],
               c02 = a[1] * a[6] - a[5] * a[2];
  const double det = a[0] * c00 + a[4] * c01 + a[8] * c02;
  // The negated comparison also catches a NaN determinant, since every comparison with NaN is
  // false.
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return TMat4d{};
  TMat4d r;
  double* b = r.M;
  b[0] = c00 / det, b[1] = c01 / det, b[2] = c02 / det;
  b[4] = (a[8] * a[6] - a[4] * a[10]) / det;
  b[5] = (a[0] * a[10] - a[8] * a[2]) / det;
  b[6] = (a[4] * a[2] - a[0] * a[6]) / det;
  b[8] = (a[4] * a[9] - a[8] * a[5]) / det;
  b[9] = (a[8] * a[1] - a[0] * a[9]) / det;
  b[10] = (a[0] * a[5] - a[4] * a[1]) / det;
  // Row r of the inverse block dotted with the origin (a[12..14]) gives the translation term.
  for (int row = 0; row < 3; ++row)
    b[12 + row] = -(b[row] * a[12] + b[4 + row] * a[13] + b[8 + row] * a[14]);
  return r;
}

// The mesh's vertices as the file stored them (file axes), undoing the
// reader's exchange of Y and Z, pivot and scale, then carried by m into the
// scene's axes and scale.
void Place(const TGLTall3DSMesh& scene, const TGL3DSMesh& mesh, const TMat4d& m,
           std::vector<T3DPoint>& out) {
  const double s = scene.FMasterScale;
  const size_t n = VertexCount(mesh);
  out.resize(n);
  const T3DPoint& p = mesh.FPivot;
  for (size_t i = 0; i < n; ++i) {
    const T3DPoint& v = mesh.FVertex[i];
    // A scale of 0 leaves every vertex at the origin whatever it was.
    const double x = s != 0 ? v.X / s : 0, y = s != 0 ? v.Y / s : 0, z = s != 0 ? v.Z / s : 0;
    const double file[3] = {x + p.X, z + p.Z, y + p.Y};
    double w[3];
    m.Apply(file, w);
    // Y and Z are exchanged back and the scale reapplied after m, so with an identity m the
    // example returns to (2, 6, 4).
    out[i] = {static_cast<float>(s * w[0]), static_cast<float>(s * w[2]),
              static_cast<float>(s * w[1])};
  }
}

}  // namespace

// There are two paths. With a keyframer, each node that names an existing mesh is visited with its
// own placement, and meshes no node names are visited afterwards unmoved. Otherwise every mesh is
// skinned by the first skeleton's pose or copied as stored. p and its vertex buffer are reused
// between visits, so visit must copy anything it keeps.
void ForEachPlacedMesh(const TGLTall3DSMesh& scene, double frame,
                       const std::function<void(const TPlacedMesh&)>& visit) {
  const size_t meshes = MeshCount(scene);
  TPlacedMesh p;
  if (scene.FKeyframer) {
    const T3DSKeyframer& kf = *scene.FKeyframer;
    std::vector<bool> hidden;
    // world and hidden are read at the node's index i in FNodes.
    const std::vector<TMat4d> world = NodeWorldMatrices(kf, frame, &hidden);
    std::vector<bool> shown(meshes, false);
    for (size_t i = 0; i < kf.FNodes.size(); ++i) {
      const T3DSNode& node = kf.FNodes[i];
      if (node.Mesh < 0 || static_cast<size_t>(node.Mesh) >= meshes) continue;
      const TGL3DSMesh* mesh = scene.FMesh[static_cast<size_t>(node.Mesh)];
      if (!mesh) continue;
      // A mesh named by several nodes is visited once per node, and the flag keeps it out of the
      // second loop.
      shown[static_cast<size_t>(node.Mesh)] = true;
      TMat4d pivot;
      pivot.M[12] = -node.Pivot[0], pivot.M[13] = -node.Pivot[1], pivot.M[14] = -node.Pivot[2];
      p.Mesh = node.Mesh;
      p.Node = static_cast<int32_t>(i);
      p.Hidden = hidden[i];
      // The product undoes the mesh's own matrix, shifts by the negated node pivot, then applies
      // the node's world matrix.
      Place(scene, *mesh, world[i] * pivot * InverseMeshMatrix(*mesh), p.Vertices);
      visit(p);
    }
    for (size_t i = 0; i < meshes; ++i) {
      if (shown[i] || !scene.FMesh[i]) continue;
      p.Mesh = static_cast<int32_t>(i);
      p.Node = -1;
      p.Hidden = false;
      // An identity matrix leaves only the unscale, swap and rescale round trip.
      Place(scene, *scene.FMesh[i], TMat4d{}, p.Vertices);
      visit(p);
    }
    return;
  }
  const TGLSkeleton* skeleton = SkinSkeleton(scene);
  std::vector<CLSMatrix> pose;
  // The pose is computed once here and shared by every mesh.
  if (skeleton) pose = PoseAt(*skeleton, frame);
  for (size_t i = 0; i < meshes; ++i) {
    const TGL3DSMesh* mesh = scene.FMesh[i];
    if (!mesh) continue;
    p.Mesh = static_cast<int32_t>(i);
    p.Node = -1;
    p.Hidden = false;
    if (skeleton)
      p.Vertices = SkinnedVertices(scene, *mesh, pose);
    else
      p.Vertices.assign(mesh->FVertex.begin(),
                        mesh->FVertex.begin() + static_cast<std::ptrdiff_t>(VertexCount(*mesh)));
    visit(p);
  }
}

// Each visited placement is copied, because ForEachPlacedMesh reuses its buffer.
std::vector<TPlacedMesh> PlacedMeshesAt(const TGLTall3DSMesh& scene, double frame) {
  std::vector<TPlacedMesh> placed;
  ForEachPlacedMesh(scene, frame, [&](const TPlacedMesh& p) { placed.push_back(p); });
  return placed;
}

// A keyframer that is animated wins outright. Otherwise the key ranges of all skeletons with b > a
// are joined: ranges [0, 10] and [5, 30] give 0 to 30. A skeleton whose range has b == a does not
// count. Unanimated scenes report 0 to 0, and either pointer may be null.
bool SceneAnimated(const TGLTall3DSMesh& scene, double* first, double* last) {
  double lo = 0, hi = 0;
  bool animated = false;
  if (scene.FKeyframer && scene.FKeyframer->Animated()) {
    scene.FKeyframer->FrameSpan(&lo, &hi);
    animated = true;
  } else {
    for (const TGLSkeleton* s : scene.FSkeleton) {
      double a, b;
      if (s && KeyFrameRange(*s, &a, &b) && b > a) {
        lo = animated ? std::min(lo, a) : a;
        hi = animated ? std::max(hi, b) : b;
        animated = true;
      }
    }
  }
  if (first) *first = lo;
  if (last) *last = hi;
  return animated;
}
