// Rotations and rigid transforms composed directly from the three axis
// matrices, in double precision: the tests' own computation of poses, skins
// and views, to hold the library's quaternions and float matrices against.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "modellib/skeleton/clsmatrix.h"

namespace rigid {

using TVec = std::array<double, 3>;
using TMat3 = std::array<TVec, 3>;  // [row][column]

inline constexpr TMat3 kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

inline double Radians(double degrees) {
  return degrees * std::numbers::pi / 180;
}

// The right-handed rotation by `radians` about axis 0 (X), 1 (Y) or 2 (Z).
inline TMat3 Axis(int axis, double radians) {
  TMat3 m = kIdentity;
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  const double c = std::cos(radians), s = std::sin(radians);
  m[i][i] = c, m[i][j] = -s, m[j][i] = s, m[j][j] = c;
  return m;
}

inline TMat3 operator*(const TMat3& a, const TMat3& b) {
  TMat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

inline TVec operator*(const TMat3& a, const TVec& v) {
  TVec r{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) r[i] += a[i][k] * v[k];
  return r;
}

inline TMat3 Transposed(const TMat3& a) {
  TMat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[j][i];
  return r;
}

// Rz(c) Ry(b) Rx(a) for angles (a, b, c) about X, Y, Z: the meaning of a
// bind pose's or a MilkShape key's three angles.
inline TMat3 AnglesXYZ(double a, double b, double c) {
  return Axis(2, c) * Axis(1, b) * Axis(0, a);
}

// The rotation by `radians` about the unit axis (Rodrigues' formula).
inline TMat3 AboutAxis(const TVec& u, double radians) {
  const double c = std::cos(radians), s = std::sin(radians), k = 1 - c;
  return {{{c + u[0] * u[0] * k, u[0] * u[1] * k - u[2] * s, u[0] * u[2] * k + u[1] * s},
           {u[1] * u[0] * k + u[2] * s, c + u[1] * u[1] * k, u[1] * u[2] * k - u[0] * s},
           {u[2] * u[0] * k - u[1] * s, u[2] * u[1] * k + u[0] * s, c + u[2] * u[2] * k}}};
}

// The rotation a share t of the way from a to b along the shortest turn:
// a, then t times the angle of the turn that takes a to b, about its axis.
// The turn must be less than half a revolution.
inline TMat3 Between(const TMat3& a, const TMat3& b, double t) {
  const TMat3 d = Transposed(a) * b;
  const double cosine = std::clamp((d[0][0] + d[1][1] + d[2][2] - 1) / 2, -1.0, 1.0);
  const double angle = std::acos(cosine);
  if (angle < 1e-12) return a;
  const double s = 2 * std::sin(angle);
  const TVec axis{(d[2][1] - d[1][2]) / s, (d[0][2] - d[2][0]) / s, (d[1][0] - d[0][1]) / s};
  return a * AboutAxis(axis, t * angle);
}

// p maps to R p + T.
struct TRigid {
  TMat3 R = kIdentity;
  TVec T{};
};

inline TRigid Turn(const TMat3& r) {
  return {r, {}};
}
inline TRigid Move(double x, double y, double z) {
  return {kIdentity, {x, y, z}};
}

inline TRigid operator*(const TRigid& a, const TRigid& b) {
  const TVec t = a.R * b.T;
  return {a.R * b.R, {t[0] + a.T[0], t[1] + a.T[1], t[2] + a.T[2]}};
}

inline TVec operator*(const TRigid& a, const TVec& p) {
  const TVec r = a.R * p;
  return {r[0] + a.T[0], r[1] + a.T[1], r[2] + a.T[2]};
}

inline TRigid Inverse(const TRigid& a) {
  const TMat3 r = Transposed(a.R);
  const TVec t = r * a.T;
  return {r, {-t[0], -t[1], -t[2]}};
}

// The rigid part of a CLSMatrix (stored column by column).
inline TRigid FromCLS(const CLSMatrix& m) {
  TRigid r;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) r.R[row][col] = m.m_Matrix[4 * col + row];
    r.T[row] = m.m_Matrix[12 + row];
  }
  return r;
}

// Every element of the two within `tolerance`.
inline void ExpectNear(const TRigid& got, const TRigid& want, double tolerance,
                       const std::string& what) {
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col)
      EXPECT_NEAR(got.R[row][col], want.R[row][col], tolerance)
          << what << ": rotation row " << row << " column " << col;
    EXPECT_NEAR(got.T[row], want.T[row], tolerance) << what << ": translation row " << row;
  }
}

inline void ExpectNear(const TVec& got, const TVec& want, double tolerance,
                       const std::string& what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << ": axis " << i;
}

}  // namespace rigid
