// CLSMatrix: the 4 x 4 affine matrix of the skeleton code.
//
// Storage is column by column, as OpenGL keeps it: the element in row r and
// column c is m_Matrix[4c + r], so 0-2, 4-6 and 8-10 hold the rotation block,
// 12-14 the translation and 3, 7, 11, 15 the bottom row, which is (0, 0, 0, 1)
// for every matrix the library builds. Vectors are columns: p maps to R p + t.
//
// Every stored element is computed at extended precision and rounded to a
// 32-bit float once, when it is stored. Array arguments shorter than an
// operation needs raise RangeError before anything changes.
#pragma once

#include <span>

class CLSMatrix {
 public:
  // The identity.
  CLSMatrix() { LoadIdentity(); }

  float m_Matrix[16];

  void LoadIdentity();
  // Copies values[0..15] into the matrix; values needs 16 entries.
  void SetMatrixValues(std::span<const float> values);
  // Copies the matrix into values[0..15]; values needs 16 places.
  void GetMatrix(std::span<float> values) const;
  // Sets the translation column (12..14) from translation[0..2]; nothing
  // else changes.
  void SetTranslation(std::span<const float> translation);
  // Sets the rotation block to Rz(c) Ry(b) Rx(a) for the angles (a, b, c) in
  // radians about X, Y, Z: a vector is turned about X first, then Y, then Z.
  // The translation and bottom row do not change; element 2 is never -0.
  void SetRotationRadians(std::span<const float> angles);
  // this := this x other, both taken as affine (their bottom rows are not
  // read; the result's is (0, 0, 0, 1)). other may be this matrix itself.
  void PostMultiply(const CLSMatrix& other);
  // v[0..2] -= translation.
  void InverseTranslateVect(std::span<float> v) const;
  // v[0..2] := transpose(rotation block) v: undoes a pure rotation.
  void InverseRotateVect(std::span<float> v) const;
};
