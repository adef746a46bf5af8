/*
 * Implements CLSMatrix on its column-major array: each operation that takes a span checks its
 * length with Require before writing anything, and each computed element passes through Store so
 * it is rounded to float once from a long double intermediate. PostMultiply builds its result in a
 * local array and hands it to SetMatrixValues, which is what lets other be this matrix itself.
 */
#include "modellib/skeleton/clsmatrix.h"

#include <cmath>

#include "modellib/errors.h"

namespace {

void Require(size_t have, size_t need) {
  if (have < need) throw RangeError();
}

// One rounding to 32 bits, from the extended intermediate.
float Store(long double value) {
  return static_cast<float>(value);
}

}  // namespace

void CLSMatrix::LoadIdentity() {
  for (float& e : m_Matrix) e = 0;
  m_Matrix[0] = m_Matrix[5] = m_Matrix[10] = m_Matrix[15] = 1;
}

void CLSMatrix::SetMatrixValues(std::span<const float> values) {
  Require(values.size(), 16);
  // Copied through a temporary: values may alias this matrix.
  float tmp[16];
  for (int i = 0; i < 16; ++i) tmp[i] = values[i];
  for (int i = 0; i < 16; ++i) m_Matrix[i] = tmp[i];
}

void CLSMatrix::GetMatrix(std::span<float> values) const {
  Require(values.size(), 16);
  for (int i = 0; i < 16; ++i) values[i] = m_Matrix[i];
}

void CLSMatrix::SetTranslation(std::span<const float> translation) {
  Require(translation.size(), 3);
  const float x = translation[0], y = translation[1], z = translation[2];
  m_Matrix[12] = x;
  m_Matrix[13] = y;
  m_Matrix[14] = z;
}

void CLSMatrix::SetRotationRadians(std::span<const float> angles) {
  Require(angles.size(), 3);
  const long double a = angles[0], b = angles[1], c = angles[2];
  // Sines and cosines are rounded to float before use. Example: angles (0, 0, c) give column 0 =
  // (cc, sc, 0), column 1 = (-sc, cc, 0), column 2 = (0, 0, 1), a pure Z rotation.
  const long double ca = Store(std::cos(a)), sa = Store(std::sin(a));
  const long double cb = Store(std::cos(b)), sb = Store(std::sin(b));
  const long double cc = Store(std::cos(c)), sc = Store(std::sin(c));

  float* m = m_Matrix;
  m[0] = Store(cc * cb);
  m[1] = Store(sc * cb);
  m[2] = Store(-sb);
  if (m[2] == 0) m[2] = 0.0f;  // no negative zero

  // Each of these products feeds two elements, so it is rounded once and reused.
  const long double sbsa = Store(sb * sa), sbca = Store(sb * ca);
  m[4] = Store(cc * sbsa - sc * ca);
  m[5] = Store(sc * sbsa + cc * ca);
  m[6] = Store(cb * sa);
  m[8] = Store(cc * sbca + sc * sa);
  m[9] = Store(sc * sbca - cc * sa);
  m[10] = Store(cb * ca);
}

void CLSMatrix::PostMultiply(const CLSMatrix& other) {
  const float* A = m_Matrix;
  const float* B = other.m_Matrix;
  float r[16];
  // Column k, row i of the product is row i of A's rotation block dotted with column k of B, the
  // three terms summed before the single rounding.
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < 3; ++i) {
      r[4 * k + i] = Store(static_cast<long double>(A[i]) * B[4 * k] +
                           static_cast<long double>(A[4 + i]) * B[4 * k + 1] +
                           static_cast<long double>(A[8 + i]) * B[4 * k + 2]);
    }
  }
  // The product's translation is A's rotation applied to B's translation plus A's own, so a point
  // goes through other first, then this.
  for (int i = 0; i < 3; ++i) {
    r[12 + i] =
        Store(static_cast<long double>(A[i]) * B[12] + static_cast<long double>(A[4 + i]) * B[13] +
              static_cast<long double>(A[8 + i]) * B[14] + A[12 + i]);
  }
  // The bottom row is written rather than computed, which is why neither input's bottom row is
  // read.
  r[3] = r[7] = r[11] = 0;
  r[15] = 1;
  // m_Matrix changes only here, after A and B have been read in full.
  SetMatrixValues(r);
}

void CLSMatrix::InverseTranslateVect(std::span<float> v) const {
  Require(v.size(), 3);
  v[0] = v[0] - m_Matrix[12];
  v[1] = v[1] - m_Matrix[13];
  v[2] = v[2] - m_Matrix[14];
}

void CLSMatrix::InverseRotateVect(std::span<float> v) const {
  Require(v.size(), 3);
  const long double x = v[0], y = v[1], z = v[2];
  const float* m = m_Matrix;
  // Each result dots v with one column of the rotation block, a row of its transpose; this inverts
  // the block only when it is orthonormal.
  const float r0 = Store(x * m[0] + y * m[1] + z * m[2]);
  const float r1 = Store(x * m[4] + y * m[5] + z * m[6]);
  const float r2 = Store(x * m[8] + y * m[9] + z * m[10]);
  v[0] = r0;
  v[1] = r1;
  v[2] = r2;
}
