// Normals per face corner as the modelling program shaded the model: the
// smooth look that the per-vertex normals of the loaders (one face's normal
// per vertex) do not give. Computed on demand from the scene as loaded; the
// scene itself is not changed.
#pragma once

#include <cstdint>
#include <vector>

#include "modellib/types.h"

class TGLTall3DSMesh;
class TGL3DSMesh;

// Three normals per whole face of Mesh, in face order (entry 3f + j is corner
// j of face f). Mesh must be one of Scene's meshes (Scene's FType says which
// rule applies):
// - Files that store normals (MilkShape, .bin) keep them: the normal that
//   FNormalIndices names for the corner, as stored; a corner without one in
//   range takes its face's normal.
// - Otherwise (3DS) by smoothing groups: a face whose mask is 0, or that has
//   none (an object without a smoothing chunk, or past its end), has its face
//   normal at all three corners. Any other corner takes the normalised sum of
//   the normals of the mesh's faces that have a corner at the same position
//   (equal coordinates, whatever the vertex index: vertices split at texture
//   seams still join) and share at least one bit with its face's mask, each
//   weighted by the face's angle at that corner. Where more than 32 different
//   masks meet at one position (nothing a modelling program writes), a face
//   counts once for every bit it shares, which keeps the cost linear.
// A corner whose sum has no direction, or whose face names a vertex out of
// range, takes the face's normal (zero for such a face).
std::vector<T3DPoint> CornerNormals(const TGLTall3DSMesh& Scene, const TGL3DSMesh& Mesh);

// The working memory of CornerNormals. A program that makes the normals of
// many meshes in turn (an export) passes the same one to every call and so
// does not ask the system for fresh memory, and fault it in, for each mesh.
struct TCornerNormalsWork {
  std::vector<uint32_t> Mask, Position, Table, Start, Corners, Next;
  std::vector<double> Angle;
  std::vector<uint8_t> Entry;
};

// CornerNormals into Out (its old contents replaced), with Work's memory.
void CornerNormals(const TGLTall3DSMesh& Scene, const TGL3DSMesh& Mesh, TCornerNormalsWork& Work,
                   std::vector<T3DPoint>& Out);

// True when Scene's meshes carry normals that CornerNormals keeps as stored.
bool KeepsStoredNormals(const TGLTall3DSMesh& Scene);
