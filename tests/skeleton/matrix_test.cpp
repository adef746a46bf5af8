// CLSMatrix: the rotation convention, single rounding, the affine product
// (self-product included) and the two inverse operations.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "modellib/errors.h"
#include "modellib/skeleton/clsmatrix.h"

namespace {

// Tolerance for element comparisons in ExpectNear: a swapped sign or a misplaced element fails it,
// while float rounding of sines and cosines stays within it.
constexpr float kEps = 1e-6f;

// Starts from the default matrix, which CreateAndSetters shows is the identity, and sets only the
// translation; the expected arrays below show it lands at indices 12 to 14.
CLSMatrix Translation(float x, float y, float z) {
  CLSMatrix m;
  const float t[3] = {x, y, z};
  m.SetTranslation(t);
  return m;
}

// Angles are in radians about X, Y and Z; the comparison with ReferenceRotation shows the result
// is Rz(c) Ry(b) Rx(a), so X is applied first to a column vector.
CLSMatrix Rotation(float a, float b, float c) {
  CLSMatrix m;
  const float r[3] = {a, b, c};
  m.SetRotationRadians(r);
  return m;
}

// Compares all 16 elements in storage order, so every expected array is written column-major with
// the translation at 12, 13 and 14; the index printed on failure is that storage index.
void ExpectNear(const CLSMatrix& m, const std::vector<float>& expected, const char* name) {
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(m.m_Matrix[i], expected[i], kEps) << name << " [" << i << "]";
}

// Rz(c) Ry(b) Rx(a) in double, column-major, for comparison.
std::vector<float> ReferenceRotation(double a, double b, double c) {
  // Each 3x3 array is column-major: rx's second column is (0, cos a, sin a), so a positive angle
  // turns Y toward Z, and likewise for ry and rz.
  double rx[9] = {1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a)};
  double ry[9] = {std::cos(b), 0, -std::sin(b), 0, 1, 0, std::sin(b), 0, std::cos(b)};
  double rz[9] = {std::cos(c), std::sin(c), 0, -std::sin(c), std::cos(c), 0, 0, 0, 1};
  // out = x * y, with element (row, col) at 3*col + row; out must not alias x or y, which holds
  // since zy and zyx are separate arrays.
  auto mul = [](const double* x, const double* y, double* out) {  // 3x3 column-major
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row) {
        out[3 * col + row] = 0;
        for (int k = 0; k < 3; ++k) out[3 * col + row] += x[3 * k + row] * y[3 * col + k];
      }
  };
  double zy[9], zyx[9];
  // zy = Rz Ry, then zyx = Rz Ry Rx, the order the comment above names.
  mul(rz, ry, zy);
  mul(zy, rx, zyx);
  // Embeds the 3x3 block in a 4x4 column-major matrix with zero translation and a bottom row of
  // (0, 0, 0, 1); callers write any translation into 12 to 14 themselves.
  std::vector<float> m(16, 0);
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) m[4 * col + row] = static_cast<float>(zyx[3 * col + row]);
  m[15] = 1;
  return m;
}

// Each case builds a matrix and lists all 16 expected elements; together they pin the default, the
// rotation convention, and that each setter writes only its own block.
TEST(CLSMatrix, CreateAndSetters) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* Name;
    std::function<CLSMatrix()> Build;
    std::vector<float> Expected;
  };
  // In "quarter turn about Z" the first column is (0, 1, 0) and the second (-1, 0, 0): X goes to Y
  // and Y to -X, the sense rz gives for c = pi/2.
  const std::vector<Case> cases = {
      {"create is the identity",
       [] { return CLSMatrix(); },
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"zero rotation keeps the identity",
       [] { return Rotation(0, 0, 0); },
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"quarter turn about Z",
       [&] { return Rotation(0, 0, float(pi / 2)); },
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"X first, then Y, then Z", [] { return Rotation(0.3f, -0.7f, 1.1f); },
       ReferenceRotation(0.3f, -0.7f, 1.1f)},
      {"rotation keeps translation and bottom row",
       [] {
         CLSMatrix m = Translation(4, 5, 6);
         m.m_Matrix[3] = 9;  // bottom row untouched, whatever it holds
         const float r[3] = {0.5f, 0.25f, 0.125f};
         // SetRotationRadians must write only the nine elements 0-2, 4-6 and 8-10, so the expected
         // array keeps the translation (4, 5, 6) and the 9 at index 3.
         m.SetRotationRadians(r);
         return m;
       },
       [] {
         auto e = ReferenceRotation(0.5f, 0.25f, 0.125f);
         e[12] = 4, e[13] = 5, e[14] = 6, e[3] = 9;
         return e;
       }()},
      {"translation keeps the rotation",
       [] {
         // The reverse order: the rotation is set first, and SetTranslation must leave that block
         // as it was.
         CLSMatrix m = Rotation(0, 0, 1);
         const float t[3] = {1, 2, 3};
         m.SetTranslation(t);
         return m;
       },
       [] {
         auto e = ReferenceRotation(0, 0, 1);
         e[12] = 1, e[13] = 2, e[14] = 3;
         return e;
       }()},
      {"values in, values out",
       [] {
         float v[16];
         // The values 0, 0.5, ..., 7.5 are exact in float, so the round trip through
         // SetMatrixValues, GetMatrix and SetMatrixValues can be checked element by element with
         // no transposition.
         for (int i = 0; i < 16; ++i) v[i] = float(i) * 0.5f;
         CLSMatrix m;
         m.SetMatrixValues(v);
         float out[16];
         m.GetMatrix(out);
         CLSMatrix copy;
         copy.SetMatrixValues(out);
         return copy;
       },
       {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6, 6.5f, 7, 7.5f}},
  };
  for (const Case& c : cases) ExpectNear(c.Build(), c.Expected, c.Name);
}

// EXPECT_EQ alone passes for -0.0, since it compares equal to 0.0; signbit tells the two apart,
// for both a positive and a negative zero angle about Y.
TEST(CLSMatrix, NoNegativeZeroAtIndexTwo) {
  for (float b : {0.0f, -0.0f}) {
    CLSMatrix m = Rotation(0, b, 0);
    EXPECT_EQ(m.m_Matrix[2], 0.0f);
    EXPECT_FALSE(std::signbit(m.m_Matrix[2])) << "b = " << b;
  }
}

// Each case shows that a.PostMultiply(b) makes a = a * b as affine maps: b's transform applies
// first, then a's.
TEST(CLSMatrix, PostMultiply) {
  struct Case {
    const char* Name;
    std::function<CLSMatrix()> Build;
    std::vector<float> Expected;
  };
  const std::vector<Case> cases = {
      {"translations add",
       [] {
         // Two translations: the result moves by (1, 2, 3) + (0, 5, 0) = (1, 7, 3) and the
         // rotation stays the identity.
         CLSMatrix a = Translation(1, 2, 3);
         a.PostMultiply(Translation(0, 5, 0));
         return a;
       },
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 7, 3, 1}},
      {"this rotation turns other's translation",
       [] {
         // a has no translation of its own; its quarter turn about Z takes b's (1, 0, 0) to (0, 1,
         // 0), which becomes the result's translation.
         CLSMatrix a = Rotation(0, 0, float(std::numbers::pi / 2));
         a.PostMultiply(Translation(1, 0, 0));
         return a;
       },
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}},
      {"bottom rows of both inputs are ignored",
       [] {
         CLSMatrix a = Translation(1, 2, 3);
         CLSMatrix b = Translation(0, 5, 0);
         // Junk in the bottom rows (3, 7, 11, 15) of both inputs; the expected result matches
         // "translations add" with a bottom row of (0, 0, 0, 1), so PostMultiply reads neither and
         // writes that row itself.
         for (int i : {3, 7, 11, 15}) a.m_Matrix[i] = 7, b.m_Matrix[i] = -2;
         a.PostMultiply(b);
         return a;
       },
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 7, 3, 1}},
      {"with itself it squares",
       [] {
         CLSMatrix a = Rotation(0, 0, float(std::numbers::pi / 6));
         const float t[3] = {1, 0, 0};
         a.SetTranslation(t);
         // a is both target and argument, so the product must be built from a's values before any
         // is overwritten; squaring a pi/6 turn with translation (1, 0, 0) gives a pi/3 turn and
         // translation R(1, 0, 0) + (1, 0, 0) = (1 + cos pi/6, sin pi/6, 0).
         a.PostMultiply(a);
         return a;
       },
       [] {
         auto e = ReferenceRotation(0, 0, std::numbers::pi / 3);
         e[12] = float(1 + std::cos(std::numbers::pi / 6));
         e[13] = float(std::sin(std::numbers::pi / 6));
         return e;
       }()},
  };
  for (const Case& c : cases) ExpectNear(c.Build(), c.Expected, c.Name);
}

TEST(CLSMatrix, EachElementIsRoundedOnce) {
  // (1 + 2^-12)^2 - 1 = 2^-11 + 2^-24: exact only when the product is not
  // rounded to 32 bits before the sum.
  const float e = 1.0f + std::ldexp(1.0f, -12);
  // A's row 0 is (e, -1, 0, 0) and B's column 0 is (e, 1, 0, 0), so element 0 of the product is
  // e*e - 1.
  float a[16] = {e, 0, 0, 0, -1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float b[16] = {e, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CLSMatrix A, B;
  A.SetMatrixValues(a);
  B.SetMatrixValues(b);
  A.PostMultiply(B);
  EXPECT_EQ(A.m_Matrix[0], std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24));

  CLSMatrix m;
  // InverseRotateVect multiplies by the transpose, so v[0] becomes column 0, (e, -1, 0), dotted
  // with (e, 1, 0): again e*e - 1, with the same single rounding required.
  float rot[16] = {e, -1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  m.SetMatrixValues(rot);
  float v[3] = {e, 1, 0};
  m.InverseRotateVect(v);
  EXPECT_EQ(v[0], std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24));
}

TEST(CLSMatrix, RotationBlockBitExact) {
  // The sines and cosines, and the products sb*sa and sb*ca, are rounded to
  // 32 bits before they enter the elements: computing them at full precision
  // changes the last bit of several elements of every row below (of the
  // marked ones for the two products).
  struct Case {
    float Angles[3];
    uint32_t Block[9];  // indices 0, 1, 2, 4, 5, 6, 8, 9, 10
  };
  const Case cases[] = {
      {{0x1.99999ap-4f, 0x1.99999ap-3f, 0x1.333334p-2f},
       {0x3F6FB0ED, 0x3E944A51, 0xBE4B6FF9, 0xBE8CD95D, 0x3F74D847, 0x3DC8621F, 0x3E5F9751,
        0xBD17603E, 0x3F79A4C4}},
      {{0x1p+0f, -0x1p+1f, 0x1.8p+1f},
       {0x3ED2EF57, 0xBD708B59, 0x3F68C7B7, 0x3F2E65EC, 0xBF249350, 0xBEB34A33, 0x3F1AE99E,
        0x3F43830B, 0xBE663DCA}},
      {{-0x1.666666p-1f, 0x1.ccccccp-1f, -0x1.4cccccp+0f},
       {0x3E2A454C, 0xBF195546, 0xBF48881D, 0x3F1A1B71, 0x3F30DABE, 0xBECD0810, 0x3F47EFFB,
        0xBECF570A, 0x3EF36C07}},
      {{0x1.4p+1f, 0x1.4p+0f, -0x1.51eb86p-2f},
       {0x3E98BBDE, 0xBDD142B5, 0xBF72F0A8, 0x3E8E2D87, 0xBF7123D6, 0x3E413DA0, 0xBF69C63D,
        0xBEA3BF4B, 0xBE815736}},
      {{0x1p-1f, 0x1p-1f, 0x1p-1f},  // products
       {0x3F4528A0, 0x3ED76AA5, 0xBEF57744, 0xBE6047DE, 0x3F615E64, 0x3ED76AA5, 0x3F195D3E,
        0xBE6047DD, 0x3F4528A0}},
      {{0x1.0ccccep+1f, -0x1.7851ecp+0f, 0x1.5d70a4p+1f},  // products
       {0xBDBCDEDA, 0x3D24E4CE, 0x3F7EB35D, 0x3F7D341B, 0x3DF3E712, 0x3DB1E434, 0xBDEB80D6,
        0x3F7DF814, 0xBD501431}},
  };
  // Storage indices of the 3x3 block in column order, matching the order of Block; the bottom-row
  // indices 3, 7 and 11 are left out.
  constexpr int kBlock[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
  for (const Case& c : cases) {
    CLSMatrix m;
    m.SetRotationRadians(c.Angles);
    for (int k = 0; k < 9; ++k) {
      // bit_cast compares exact bit patterns, so a one-ulp difference fails, as would -0.0 against
      // +0.0.
      EXPECT_EQ(std::bit_cast<uint32_t>(m.m_Matrix[kBlock[k]]), c.Block[k])
          << "angles " << c.Angles[0] << " " << c.Angles[1] << " " << c.Angles[2] << ", index "
          << kBlock[k];
    }
  }
}

TEST(CLSMatrix, InverseOperations) {
  const float pi = std::numbers::pi_v<float>;
  struct Case {
    const char* Name;
    CLSMatrix M;
    std::vector<float> In;
    std::function<void(const CLSMatrix&, float*)> Apply;
    std::vector<float> Expected;
  };
  // std::span(v, 3) hands each method exactly three elements; with fewer they throw RangeError,
  // per ShortArraysAreRangeErrors.
  auto translate = [](const CLSMatrix& m, float* v) { m.InverseTranslateVect(std::span(v, 3)); };
  auto rotate = [](const CLSMatrix& m, float* v) { m.InverseRotateVect(std::span(v, 3)); };
  // The translation comes off first and then the rotation, which undoes p = R q + t as R^T (p -
  // t); the other order would not return q.
  auto both = [](const CLSMatrix& m, float* v) {
    m.InverseTranslateVect(std::span(v, 3));
    m.InverseRotateVect(std::span(v, 3));
  };
  CLSMatrix turnedAndMoved = Rotation(0.4f, -1.2f, 2.0f);
  const float t[3] = {3, -4, 5};
  turnedAndMoved.SetTranslation(t);
  // p = R q + t for q = (1, 2, 3).
  const float* m = turnedAndMoved.m_Matrix;
  std::vector<float> p(3);
  // Applies the matrix to q by hand using the column-major layout: row r is m[r]*1 + m[4+r]*2 +
  // m[8+r]*3 plus m[12+r].
  for (int r = 0; r < 3; ++r) p[r] = m[r] * 1 + m[4 + r] * 2 + m[8 + r] * 3 + m[12 + r];

  // In "all three results from the input" the transpose of a quarter turn about Z maps (x, y, z)
  // to (y, -x, z), so (2, 3, 4) gives (3, -2, 4); every output must come from the original vector,
  // not from slots already overwritten.
  const std::vector<Case> cases = {
      {"translation removed", Translation(1, 7, 3), {1, 7, 3}, translate, {0, 0, 0}},
      {"translation only: rotation is the identity",
       Translation(1, 7, 3),
       {1, 7, 3},
       rotate,
       {1, 7, 3}},
      {"quarter turn about Z undone", Rotation(0, 0, pi / 2), {0, 1, 0}, rotate, {1, 0, 0}},
      {"all three results from the input", Rotation(0, 0, pi / 2), {2, 3, 4}, rotate, {3, -2, 4}},
      {"translate then rotate inverts R q + t", turnedAndMoved, p, both, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    // A copy per case, so Apply's in-place change never leaks into another case; 1e-5 allows for
    // the float trigonometry in turnedAndMoved.
    std::vector<float> v = c.In;
    c.Apply(c.M, v.data());
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(v[i], c.Expected[i], 1e-5f) << c.Name << " [" << i << "]";
  }
}

// Each call gets an array one element short: 15 of the 16 elements, or 2 of the three for vectors
// and angles.
TEST(CLSMatrix, ShortArraysAreRangeErrors) {
  CLSMatrix m = Translation(1, 2, 3);
  std::vector<float> fifteen(15, 9), two(2, 9);
  EXPECT_THROW(m.SetMatrixValues(fifteen), RangeError);
  EXPECT_THROW(m.GetMatrix(fifteen), RangeError);
  EXPECT_THROW(m.SetTranslation(two), RangeError);
  EXPECT_THROW(m.SetRotationRadians(two), RangeError);
  EXPECT_THROW(m.InverseTranslateVect(two), RangeError);
  EXPECT_THROW(m.InverseRotateVect(two), RangeError);
  // The matrix keeps its translation (1, 2, 3), so no failed call wrote part of its input before
  // throwing.
  ExpectNear(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, "unchanged");
  // The short input is also untouched, so the inverse operations throw before writing to it.
  EXPECT_EQ(two, (std::vector<float>{9, 9}));
}

}  // namespace
