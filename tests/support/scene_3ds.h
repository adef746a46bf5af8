// What the 3DS tests share: loading 3DS bytes into a fresh scene and the model
// descriptions they build files from (the writer itself is
// tools/support/chunk_writer.h, which the tools use too).
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "modellib/scene.h"
#include "tools/support/chunk_writer.h"
#include "tools/support/file_3ds.h"

// Readable values in test failures.
inline void PrintTo(const T3DPoint& p, std::ostream* os) {
  *os << "(" << p.X << ", " << p.Y << ", " << p.Z << ")";
}
inline void PrintTo(const TGLMap& m, std::ostream* os) {
  *os << "(" << m.TU << ", " << m.TV << ")";
}

// A new scene with the given master scale, loaded from the bytes through
// Load3DSFromStream. Errors propagate; the scene is lost with them, so tests
// that look at a partial load use Load3DSInto.
std::unique_ptr<TGLTall3DSMesh> Load3DSBytes(const std::string& bytes, float scale = 1.0f);
void Load3DSInto(TGLTall3DSMesh& scene, const std::string& bytes);

// A one-triangle object: vertices (0,0,0), (1,0,0), (0,1,0) in file axes.
T3DSObjectDesc Triangle3DS(const std::string& name = "Tri",
                           const std::string& material = std::string());

// A file that uses every kind of chunk the reader handles: two materials (one
// transparent and two-sided, one textured), a bump-mapped third, two objects
// with groups, smoothing, mapping and matrix, keyframer pivots, then a light.
std::string Rich3DS();
