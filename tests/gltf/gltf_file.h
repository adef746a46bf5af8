// Reading back what the glTF writer wrote, as a glTF viewer reads it: the
// GLB container, accessors, the node tree and its transforms, and the
// animation sampled at any time (linear translations, spherical-linear
// rotations, the end keys held outside the keys' range). Written from the
// format alone, so that the tests hold the written file, not the writer's
// own structures, against the library's poses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/json_value.h"
#include "tests/support/rigid.h"

struct TGltfFile {
  TJsonValue Json;
  std::string Bin;  // the GLB's binary chunk

  // Splits a GLB container; raises std::runtime_error when the bytes are not
  // one.
  static TGltfFile FromGlb(const std::string& bytes);

  // The elements of accessor `index`, each as its components in order
  // (floats and unsigned integers as they are; normalised integers are not
  // scaled).
  std::vector<std::vector<double>> Accessor(size_t index) const;

  // The parent node of every node, -1 for none.
  std::vector<int> Parents() const;

  // The local transform of a node from its translation and rotation (or its
  // matrix), optionally replaced by the animation's values at `seconds`.
  // A node with a scale other than 1 fails the test.
  rigid::TRigid Local(size_t node) const;
  rigid::TRigid LocalAt(size_t node, size_t animation, double seconds) const;

  // The node's world transform, without animation or at `seconds` of it.
  rigid::TRigid World(size_t node) const;
  rigid::TRigid WorldAt(size_t node, size_t animation, double seconds) const;

 private:
  rigid::TRigid WorldOf(size_t node, const size_t* animation, double seconds) const;
};

// A 4 x 4 matrix given column by column (an inverse bind matrix) as a rigid
// transform; a bottom row other than (0, 0, 0, 1) fails the test.
rigid::TRigid RigidFromColumns(const std::vector<double>& m);
