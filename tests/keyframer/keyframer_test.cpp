// The 3DS keyframer: read beside the static load without changing it, and
// evaluated at any real frame. The expected poses come from an evaluation
// written here from the textbook forms (Kochanek-Bartels tangents with the
// key-spacing and continuity adjustments, the 3DS ease curve, incremental
// angle-axis keys, squad between quaternions), not from the library's code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "modellib/scene.h"
#include "modellib/skeleton/keyframer.h"
#include "modellib/skeleton/pose.h"
#include "tests/support/keyframer_3ds.h"
#include "tests/support/scene_3ds.h"

namespace {

// ---- the reference evaluation ----

struct V3 {
  double X = 0, Y = 0, Z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
V3 operator-(V3 a, V3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
V3 operator*(double s, V3 a) { return {s * a.X, s * a.Y, s * a.Z}; }

struct Q {
  double W = 1;
  V3 V;
};
Q operator*(const Q& a, const Q& b) {
  const V3 c{a.V.Y * b.V.Z - a.V.Z * b.V.Y, a.V.Z * b.V.X - a.V.X * b.V.Z,
             a.V.X * b.V.Y - a.V.Y * b.V.X};
  return {a.W * b.W - (a.V.X * b.V.X + a.V.Y * b.V.Y + a.V.Z * b.V.Z),
          a.W * b.V + b.W * a.V + c};
}
double Dot(const Q& a, const Q& b) {
  return a.W * b.W + a.V.X * b.V.X + a.V.Y * b.V.Y + a.V.Z * b.V.Z;
}
Q Inverse(const Q& q) { return {q.W, -1.0 * q.V}; }
double Norm(V3 v) { return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z); }
// Rotations in 3DS files turn clockwise about their axis (seen from its tip).
Q FromKey(double angle, V3 axis) {
  const double n = Norm(axis);
  return {std::cos(-angle / 2), (std::sin(-angle / 2) / n) * axis};
}
V3 Log(const Q& q) {
  const double s = Norm(q.V);
  return s < 1e-12 ? V3{} : (std::atan2(s, q.W) / s) * q.V;
}
Q Exp(V3 v) {
  const double a = Norm(v);
  return a < 1e-12 ? Q{} : Q{std::cos(a), (std::sin(a) / a) * v};
}
Q Slerp(const Q& a, Q b, double t) {
  if (Dot(a, b) < 0) b = {-b.W, -1.0 * b.V};
  // a (a^-1 b)^t
  return a * Exp(t * Log(Inverse(a) * b));
}
V3 Rotate(const Q& q, V3 p) {
  const Q r = q * Q{0, p} * Inverse(q);
  return r.V;
}

struct RefKey {
  double Frame = 0;
  std::vector<double> V;  // the value's components
  double T = 0, C = 0, B = 0, EaseTo = 0, EaseFrom = 0;
};

RefKey Ref(const TKeyDesc& k) {
  RefKey r;
  r.Frame = k.Frame;
  r.V.assign(k.Value.begin(), k.Value.end());
  r.T = k.Params.Tension.value_or(0), r.C = k.Params.Continuity.value_or(0);
  r.B = k.Params.Bias.value_or(0);
  r.EaseTo = k.Params.EaseTo.value_or(0), r.EaseFrom = k.Params.EaseFrom.value_or(0);
  return r;
}

// The 3DS ease curve: constant acceleration over the ease-from part of the
// segment, constant speed, constant deceleration over the ease-to part.
double EaseCurve(double s, double from, double to) {
  if (from + to == 0) return s;
  if (from + to > 1) {
    const double sum = from + to;
    from /= sum, to /= sum;
  }
  const double speed = 2 / (2 - from - to);  // the speed of the middle part
  if (s < from) return speed / 2 * s * s / from;
  if (s > 1 - to) return 1 - speed / 2 * (1 - s) * (1 - s) / to;
  return speed * (s - from / 2);
}

// Kochanek-Bartels tangents of key i (incoming "source", outgoing "dest"),
// for component differences back = P_i - P_i-1 and fore = P_i+1 - P_i.
struct Tangents {
  double In, Out;
};
Tangents KB(const RefKey& k, double back, double fore, double gapIn, double gapOut) {
  const double t = k.T, c = k.C, b = k.B;
  double in = (1 - t) * (1 - c) * (1 + b) / 2 * back + (1 - t) * (1 + c) * (1 - b) / 2 * fore;
  double out = (1 - t) * (1 + c) * (1 + b) / 2 * back + (1 - t) * (1 - c) * (1 - b) / 2 * fore;
  // Uneven key spacing, eased toward none by the continuity's size.
  const double adjIn = 2 * gapIn / (gapIn + gapOut), adjOut = 2 * gapOut / (gapIn + gapOut);
  const double ac = std::fabs(c);
  in *= adjIn + ac * (1 - adjIn);
  out *= adjOut + ac * (1 - adjOut);
  return {in, out};
}

double RefSpline(const std::vector<RefKey>& keys, size_t d, double frame) {
  const size_t n = keys.size();
  if (frame <= keys[0].Frame) {
    size_t last = 0;
    while (frame == keys[0].Frame && last + 1 < n && keys[last + 1].Frame == frame) ++last;
    return keys[last].V[d];
  }
  if (frame >= keys[n - 1].Frame) return keys[n - 1].V[d];
  size_t i = 0;
  while (!(frame < keys[i + 1].Frame)) ++i;
  auto tangent = [&](size_t k, bool out) {
    if (k == 0) return keys[1].V[d] - keys[0].V[d];
    if (k == n - 1) return keys[n - 1].V[d] - keys[n - 2].V[d];
    Tangents t = KB(keys[k], keys[k].V[d] - keys[k - 1].V[d], keys[k + 1].V[d] - keys[k].V[d],
                    keys[k].Frame - keys[k - 1].Frame, keys[k + 1].Frame - keys[k].Frame);
    return out ? t.Out : t.In;
  };
  const double s = EaseCurve((frame - keys[i].Frame) / (keys[i + 1].Frame - keys[i].Frame),
                             keys[i].EaseFrom, keys[i + 1].EaseTo);
  const double h00 = 2 * s * s * s - 3 * s * s + 1, h01 = 3 * s * s - 2 * s * s * s;
  const double h10 = s * s * s - 2 * s * s + s, h11 = s * s * s - s * s;
  return h00 * keys[i].V[d] + h01 * keys[i + 1].V[d] + h10 * tangent(i, true) +
         h11 * tangent(i + 1, false);
}

Q RefRotation(const std::vector<RefKey>& keys, double frame) {
  const size_t n = keys.size();
  std::vector<Q> q(n);
  for (size_t i = 0; i < n; ++i) {
    const Q k = FromKey(keys[i].V[0], {keys[i].V[1], keys[i].V[2], keys[i].V[3]});
    q[i] = i == 0 ? k : k * q[i - 1];
  }
  if (frame <= keys[0].Frame) {
    size_t last = 0;
    while (frame == keys[0].Frame && last + 1 < n && keys[last + 1].Frame == frame) ++last;
    return q[last];
  }
  if (frame >= keys[n - 1].Frame) return q[n - 1];
  size_t i = 0;
  while (!(frame < keys[i + 1].Frame)) ++i;
  // Inner points from the tangents of the logarithms of neighbour steps.
  auto inner = [&](size_t k, bool out) {
    if (k == 0 || k == n - 1) return q[k];
    Q prev = q[k - 1], next = q[k + 1];
    if (Dot(prev, q[k]) < 0) prev = {-prev.W, -1.0 * prev.V};
    if (Dot(next, q[k]) < 0) next = {-next.W, -1.0 * next.V};
    const V3 back = Log(Inverse(prev) * q[k]), fore = Log(Inverse(q[k]) * next);
    const double gapIn = keys[k].Frame - keys[k - 1].Frame;
    const double gapOut = keys[k + 1].Frame - keys[k].Frame;
    V3 t;
    double* tc[3] = {&t.X, &t.Y, &t.Z};
    const double bc[3] = {back.X, back.Y, back.Z}, fc[3] = {fore.X, fore.Y, fore.Z};
    for (int c = 0; c < 3; ++c) {
      const Tangents tg = KB(keys[k], bc[c], fc[c], gapIn, gapOut);
      *tc[c] = out ? tg.Out : tg.In;
    }
    return out ? q[k] * Exp(0.5 * (t - fore)) : q[k] * Exp(0.5 * (back - t));
  };
  const double s = EaseCurve((frame - keys[i].Frame) / (keys[i + 1].Frame - keys[i].Frame),
                             keys[i].EaseFrom, keys[i + 1].EaseTo);
  return Slerp(Slerp(q[i], q[i + 1], s), Slerp(inner(i, true), inner(i + 1, false), s),
               2 * s * (1 - s));
}

// A placement as a function of a point in the file's axes.
using Placement = std::function<V3(V3)>;

std::vector<RefKey> Track(const TNodeDesc& n, uint16_t id) {
  std::vector<RefKey> r;
  for (const TTrackDesc& t : n.Tracks)
    if (t.Id == id)
      for (const TKeyDesc& k : t.Keys) r.push_back(Ref(k));
  return r;
}

// world(node) p at the frame, composed through the parents (ids are indices).
V3 RefWorld(const TKeyframerDesc& kf, size_t node, double frame, V3 p) {
  for (std::optional<size_t> i = node; i;) {
    const TNodeDesc& n = kf.Nodes[*i];
    const auto pos = Track(n, kTrackPos), rot = Track(n, kTrackRot), scl = Track(n, kTrackScale);
    if (!scl.empty())
      p = {p.X * RefSpline(scl, 0, frame), p.Y * RefSpline(scl, 1, frame),
           p.Z * RefSpline(scl, 2, frame)};
    if (!rot.empty()) p = Rotate(RefRotation(rot, frame), p);
    if (!pos.empty())
      p = p + V3{RefSpline(pos, 0, frame), RefSpline(pos, 1, frame), RefSpline(pos, 2, frame)};
    i = n.Parent == 0xFFFF ? std::nullopt : std::optional<size_t>(n.Parent);
  }
  return p;
}

bool RefHidden(const TNodeDesc& n, double frame) {
  bool hidden = false;
  for (const RefKey& k : Track(n, kTrackHide))
    if (k.Frame <= frame) hidden = !hidden;
  return hidden;
}

// ---- the scene under test ----

T3DSObjectDesc Box(const std::string& name, float s) {
  T3DSObjectDesc o;
  o.Name = name;
  o.Vertices = {{-s, -s, -s}, {s, -s, -s}, {s, s, -s}, {-s, s, -s},
                {-s, -s, s},  {s, -s, s},  {s, s, s},  {-s, s, s}};
  o.Faces = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4}};
  return o;
}

// Three objects in a three-level hierarchy A > B > C, and a second instance
// of A under C. A has non-default TCB and ease on its positions, two rotation
// keys at one frame, TCB rotation keys, scale keys and a hide track; B has a
// pivot and a mesh matrix that is not the identity.
struct TAnimated {
  T3DSFileDesc File;
  TKeyframerDesc Kf;
};
TAnimated Animated() {
  TAnimated a;
  a.File.Objects = {Box("A", 1), Box("B", 2), Box("C", 0.5f)};
  a.File.Objects[1].Matrix = std::vector<float>{0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7};
  a.Kf.Range = {{0, 100}};
  TNodeDesc n0;
  n0.Id = 0, n0.Name = "A", n0.Pivot = {{0.5f, 0.25f, 0}};
  n0.Tracks = {
      {kTrackPos, {Key(0, {0, 0, 0}), Key(10, {10, 5, 0}, Tcb(0.5f, -0.3f, 0.4f, 0.3f, 0.6f)),
        Key(30, {0, 20, -4}, Tcb(-0.5f, 0.2f)), Key(35, {3, 3, 3})}},
      {kTrackRot, {Key(0, {0.3f, 0, 0, 1}), Key(10, {0.5f, 1, 0, 0}), Key(10, {0.4f, 0, 1, 0}),
        Key(20, {1.0f, 0, 1, 1}, Tcb(0.3f, 0.1f, -0.2f)), Key(40, {0.7f, 1, 1, 0})}},
      {kTrackScale, {Key(0, {1, 1, 1}), Key(20, {2, 1, 0.5f}), Key(40, {1, 1, 1})}},
      {kTrackHide, {Key(25, {}), Key(28, {})}}};
  TNodeDesc n1;
  n1.Id = 1, n1.Name = "B", n1.Parent = 0, n1.Pivot = {{1, 2, 3}};
  n1.Tracks = {{kTrackPos, {Key(0, {5, 0, 0}), Key(50, {0, 5, 0})}},
               {kTrackRot, {Key(0, {0.2f, 0, 0, 1}), Key(50, {1.5f, 0, 0, 1})}}};
  TNodeDesc n2;
  n2.Id = 2, n2.Name = "C", n2.Parent = 1;
  n2.Tracks = {{kTrackPos, {Key(0, {0, 0, 3}), Key(20, {0, 3, 3}), Key(60, {3, 3, 3})}},
               {kTrackRot, {Key(5, {0.5f, 1, 0, 0}), Key(15, {0.5f, 1, 0, 0}), Key(25, {0.5f, 1, 0, 0})}}};
  TNodeDesc n3;
  n3.Id = 3, n3.Name = "A", n3.Instance = "second", n3.Parent = 2;
  n3.Tracks = {{kTrackPos, {Key(0, {1, 1, 1})}}};
  a.Kf.Nodes = {n0, n1, n2, n3};
  return a;
}

// The inverse of an object's matrix (axes as columns, then the origin).
V3 InverseMatrix(const T3DSObjectDesc& o, V3 p) {
  if (!o.Matrix) return p;
  const std::vector<float>& m = *o.Matrix;
  const V3 x{m[0], m[1], m[2]}, y{m[3], m[4], m[5]}, z{m[6], m[7], m[8]};
  const V3 d = p - V3{m[9], m[10], m[11]};
  // The axes in these fixtures are orthonormal: the inverse is the transpose.
  return {x.X * d.X + x.Y * d.Y + x.Z * d.Z, y.X * d.X + y.Y * d.Y + y.Z * d.Z,
          z.X * d.X + z.Y * d.Y + z.Z * d.Z};
}

TEST(KeyframerPose, PlacesEveryInstanceAsAnIndependentEvaluation) {
  const TAnimated a = Animated();
  const float scale = 2;
  auto scene = Load3DSBytes(Write3DSKeyframer(a.File, a.Kf), scale);
  EXPECT_TRUE(scene->FWarnings.empty());
  ASSERT_TRUE(scene->FKeyframer);
  EXPECT_TRUE(scene->FKeyframer->Animated());
  for (double frame : {-5.0, 0.0, 2.5, 5.0, 7.25, 10.0, 12.5, 15.0, 19.9, 20.0, 22.0, 25.0, 26.5,
                       28.0, 30.0, 32.5, 35.0, 37.0, 40.0, 45.0, 55.5, 70.0, 120.0}) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const std::vector<TPlacedMesh> placed = PlacedMeshesAt(*scene, frame);
    ASSERT_EQ(placed.size(), 4u);  // one per node that shows a mesh
    for (size_t i = 0; i < placed.size(); ++i) {
      const TPlacedMesh& p = placed[i];
      ASSERT_EQ(p.Node, static_cast<int32_t>(i));
      const TNodeDesc& node = a.Kf.Nodes[i];
      const size_t object = i == 3 ? 0 : i;
      ASSERT_EQ(p.Mesh, static_cast<int32_t>(object));
      EXPECT_EQ(p.Hidden, RefHidden(node, frame));
      const T3DSObjectDesc& o = a.File.Objects[object];
      ASSERT_EQ(p.Vertices.size(), o.Vertices.size());
      const V3 pivot = node.Pivot ? V3{(*node.Pivot)[0], (*node.Pivot)[1], (*node.Pivot)[2]} : V3{};
      for (size_t v = 0; v < o.Vertices.size(); ++v) {
        const V3 stored{o.Vertices[v].X, o.Vertices[v].Y, o.Vertices[v].Z};
        const V3 w = RefWorld(a.Kf, i, frame, InverseMatrix(o, stored) - pivot);
        // Our axes: Y and Z exchanged, the caller's scale applied.
        const T3DPoint got = p.Vertices[v];
        const double tol = 1e-4 * (1 + Norm(w));
        EXPECT_NEAR(got.X, scale * w.X, tol) << "node " << i << " vertex " << v;
        EXPECT_NEAR(got.Y, scale * w.Z, tol) << "node " << i << " vertex " << v;
        EXPECT_NEAR(got.Z, scale * w.Y, tol) << "node " << i << " vertex " << v;
      }
    }
  }
}

TEST(KeyframerPose, DefaultKeysMakeASplineAndTheTrackHoldsOutsideItsKeys) {
  T3DSFileDesc file;
  file.Objects = {Triangle3DS("T")};
  TKeyframerDesc kf;
  TNodeDesc n;
  n.Name = "T";
  n.Tracks = {{kTrackPos, {Key(10, {0, 0, 0}), Key(20, {10, 0, 0}), Key(30, {10, 10, 0})}}};
  kf.Nodes = {n};
  auto scene = Load3DSBytes(Write3DSKeyframer(file, kf));
  const auto x = [&](double f) { return PlacedMeshesAt(*scene, f)[0].Vertices[0].X; };
  EXPECT_FLOAT_EQ(x(0), 0);
  EXPECT_FLOAT_EQ(x(10), 0);
  EXPECT_FLOAT_EQ(x(30), 10);
  EXPECT_FLOAT_EQ(x(99), 10);
  // Straight lines would give 5 halfway; the spline overshoots toward the
  // third key's direction less than it bends: it is not 5.
  EXPECT_GT(std::fabs(x(15) - 5), 0.1);
  EXPECT_NEAR(x(15), RefSpline({Ref(n.Tracks[0].Keys[0]), Ref(n.Tracks[0].Keys[1]),
                                Ref(n.Tracks[0].Keys[2])},
                               0, 15),
              1e-5);
}

// A camera looks along its local -Z at its target, local +Y toward the file's
// up (+Z), turned by its roll; an object that is its child moves with its
// view.
TEST(KeyframerPose, ACamerasChildFollowsItsAimAndRoll) {
  struct TRow {
    float Roll;
    V3 LocalX, LocalY;  // where the child's local X and Y axes land
  };
  const TRow rows[] = {{0, {1, 0, 0}, {0, 0, 1}}, {90, {0, 0, 1}, {-1, 0, 0}}};
  for (const TRow& row : rows) {
    SCOPED_TRACE("roll " + std::to_string(row.Roll));
    T3DSFileDesc file;
    file.Objects = {Triangle3DS("Child")};
    TKeyframerDesc kf;
    TNodeDesc camera, target, child;
    camera.Chunk = kKeyfCamera, camera.Id = 0, camera.Name = "Cam";
    camera.Tracks = {{kTrackPos, {Key(0, {0, 0, 0})}}, {kTrackRoll, {Key(0, {row.Roll})}}};
    target.Chunk = kKeyfTarget, target.Id = 1, target.Name = "Cam";
    target.Tracks = {{kTrackPos, {Key(0, {0, 10, 0})}}};
    child.Id = 2, child.Name = "Child", child.Parent = 0;
    kf.Nodes = {camera, target, child};
    auto scene = Load3DSBytes(Write3DSKeyframer(file, kf));
    const std::vector<TPlacedMesh> placed = PlacedMeshesAt(*scene, 0);
    ASSERT_EQ(placed.size(), 1u);
    // Triangle vertices (0,0,0), (1,0,0), (0,1,0); ours have Y and Z exchanged.
    const T3DPoint x = placed[0].Vertices[1], y = placed[0].Vertices[2];
    EXPECT_NEAR(x.X, row.LocalX.X, 1e-5);
    EXPECT_NEAR(x.Y, row.LocalX.Z, 1e-5);
    EXPECT_NEAR(x.Z, row.LocalX.Y, 1e-5);
    EXPECT_NEAR(y.X, row.LocalY.X, 1e-5);
    EXPECT_NEAR(y.Y, row.LocalY.Z, 1e-5);
    EXPECT_NEAR(y.Z, row.LocalY.Y, 1e-5);
  }
}

// The keyframer is a layer beside the static load: the meshes, their pivots by
// order and everything else the reader fills are the same whatever it holds.
TEST(KeyframerRead, LeavesTheStaticLoadAsItWas) {
  TAnimated a = Animated();
  T3DSFileDesc plain = a.File;
  for (const TNodeDesc& n : a.Kf.Nodes)
    plain.Pivots.push_back(n.Pivot ? T3DPoint{(*n.Pivot)[0], (*n.Pivot)[1], (*n.Pivot)[2]}
                                   : T3DPoint{});
  auto animated = Load3DSBytes(Write3DSKeyframer(a.File, a.Kf), 3);
  auto still = Load3DSBytes(Write3DS(plain), 3);
  ASSERT_EQ(animated->FNumMeshes, still->FNumMeshes);
  for (int32_t i = 0; i < still->FNumMeshes; ++i) {
    const TGL3DSMesh& m = *animated->FMesh[i];
    const TGL3DSMesh& s = *still->FMesh[i];
    EXPECT_EQ(m.FName, s.FName);
    ASSERT_EQ(m.FVertex.size(), s.FVertex.size());
    for (size_t v = 0; v < s.FVertex.size(); ++v) {
      EXPECT_EQ(m.FVertex[v].X, s.FVertex[v].X);
      EXPECT_EQ(m.FVertex[v].Y, s.FVertex[v].Y);
      EXPECT_EQ(m.FVertex[v].Z, s.FVertex[v].Z);
    }
    EXPECT_EQ(m.FPivot.X, s.FPivot.X);
    EXPECT_EQ(m.FPivot.Y, s.FPivot.Y);
    EXPECT_EQ(m.FPivot.Z, s.FPivot.Z);
  }
  EXPECT_EQ(animated->FMinimum.X, still->FMinimum.X);
  EXPECT_EQ(animated->FMaximum.Z, still->FMaximum.Z);
}

// Damage never stops the load: what is whole is kept, a warning says what was
// not, and the tree stays one that evaluates.
TEST(KeyframerRead, DamageIsWarnedAndCut) {
  struct TRow {
    const char* Name;
    std::function<void(TKeyframerDesc&)> Damage;
    std::string Warning;  // the start of the one warning expected
    std::function<void(const T3DSKeyframer&)> Check;
  };
  auto base = [] {
    TKeyframerDesc kf;
    kf.Range = {{0, 100}};
    for (uint16_t i = 0; i < 3; ++i) {
      TNodeDesc n;
      n.Id = i, n.Name = i == 2 ? "B" : "A", n.Parent = i == 0 ? 0xFFFF : i - 1;
      n.Tracks = {{kTrackPos, {Key(0, {0, 0, 0}), Key(10, {1, 2, 3})}}};
      kf.Nodes.push_back(n);
    }
    return kf;
  };
  const TRow rows[] = {
      {"parent that names no node", [](TKeyframerDesc& k) { k.Nodes[1].Parent = 9; },
       "keyframer: node \"A\" names parent 9, which no node has; it is taken as a root",
       [](const T3DSKeyframer& k) { EXPECT_EQ(k.FNodes[1].Parent, -1); }},
      {"cycle of parents", [](TKeyframerDesc& k) { k.Nodes[0].Parent = 2; },
       "keyframer: node \"", [](const T3DSKeyframer& k) {
         int roots = 0;
         for (const T3DSNode& n : k.FNodes) roots += n.Parent < 0;
         EXPECT_EQ(roots, 1);
         EXPECT_EQ(k.FOrder.size(), 3u);
       }},
      {"keys out of order",
       [](TKeyframerDesc& k) { std::swap(k.Nodes[2].Tracks[0].Keys[0], k.Nodes[2].Tracks[0].Keys[1]); },
       "keyframer: the keys of a track of node \"B\" are out of frame order",
       [](const T3DSKeyframer& k) {
         EXPECT_EQ(k.FNodes[2].Position.Keys[0].Key.Frame, 0);
         EXPECT_EQ(k.FNodes[2].Position.Keys[1].Key.Frame, 10);
       }},
      {"more keys declared than written",
       [](TKeyframerDesc& k) { k.Nodes[2].Tracks[0].DeclaredCount = 0xFFFFFFF0u; },
       "keyframer: a track of node \"B\" declares 4294967280 keys and holds 2",
       [](const T3DSKeyframer& k) { EXPECT_EQ(k.FNodes[2].Position.Keys.size(), 2u); }},
      {"node without a header", [](TKeyframerDesc& k) { k.Nodes[2].Header = false; },
       "keyframer: 1 node has no header", [](const T3DSKeyframer& k) { EXPECT_EQ(k.FNodes.size(), 2u); }},
      {"current frame in ticks", [](TKeyframerDesc& k) { k.Current = 1600; }, "",
       [](const T3DSKeyframer& k) { EXPECT_EQ(k.FCurrent, 10); }},
      {"parents by place without node ids",
       [](TKeyframerDesc& k) {
         for (TNodeDesc& n : k.Nodes) n.Id.reset();
       },
       "", [](const T3DSKeyframer& k) {
         EXPECT_EQ(k.FNodes[1].Parent, 0);
         EXPECT_EQ(k.FNodes[2].Parent, 1);
       }},
  };
  T3DSFileDesc file;
  file.Objects = {Triangle3DS("A"), Triangle3DS("B")};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TKeyframerDesc kf = base();
    row.Damage(kf);
    auto scene = Load3DSBytes(Write3DSKeyframer(file, kf));
    ASSERT_TRUE(scene->FKeyframer);
    if (row.Warning.empty()) {
      EXPECT_TRUE(scene->FWarnings.empty());
    } else {
      ASSERT_EQ(scene->FWarnings.size(), 1u);
      EXPECT_EQ(scene->FWarnings[0].substr(0, row.Warning.size()), row.Warning);
    }
    row.Check(*scene->FKeyframer);
    for (double f : {0.0, 5.0, 10.0}) (void)PlacedMeshesAt(*scene, f);
  }
}

// Every prefix of an animated file, in a buffer of exactly its size, loads
// and evaluates without reading past its end.
TEST(KeyframerRead, EveryPrefixLoadsAndEvaluates) {
  const TAnimated a = Animated();
  const std::string bytes = Write3DSKeyframer(a.File, a.Kf);
  for (size_t n = 0; n <= bytes.size(); ++n) {
    std::vector<uint8_t> exact(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    TGLTall3DSMesh scene;
    scene.FMasterScale = 1;
    try {
      scene.Load3DSFromBytes(exact);
    } catch (const std::exception&) {
      continue;  // a cut face list may name vertices that never came
    }
    for (double f : {0.0, 12.5, 30.0}) (void)PlacedMeshesAt(scene, f);
  }
}

// ---- real files (skipped without the corpus) ----

std::optional<std::filesystem::path> Corpus(const std::string& name) {
  const char* dir = std::getenv("CRISTALLO_CORPUS_DIR");
  if (!dir || !*dir) return std::nullopt;
  std::filesystem::path p = std::filesystem::path(dir) / name;
  if (!std::filesystem::exists(p)) return std::nullopt;
  return p;
}

std::unique_ptr<TGLTall3DSMesh> LoadCorpus(const std::filesystem::path& p) {
  auto scene = std::make_unique<TGLTall3DSMesh>();
  scene->FMasterScale = 1;
  scene->Load3DSFromFile(p.string());
  return scene;
}

// At the frame the file was saved at, the keyframer puts a mesh where its
// stored vertices are: the reader's vertices with the pivot added back.
void ExpectStoredVerticesAt(const std::string& file, const std::string& mesh, double frame) {
  const auto path = Corpus(file);
  if (!path) GTEST_SKIP() << "corpus file " << file << " not found";
  auto scene = LoadCorpus(*path);
  ASSERT_TRUE(scene->FKeyframer);
  ASSERT_TRUE(scene->FKeyframer->HasCurrent);
  EXPECT_EQ(scene->FKeyframer->FCurrent, frame);
  bool found = false;
  for (const TPlacedMesh& p : PlacedMeshesAt(*scene, frame)) {
    const TGL3DSMesh& m = *scene->FMesh[static_cast<size_t>(p.Mesh)];
    if (m.FName != mesh) continue;
    found = true;
    ASSERT_EQ(p.Vertices.size(), m.FVertex.size());
    for (size_t v = 0; v < p.Vertices.size(); ++v) {
      const T3DPoint s{m.FVertex[v].X + m.FPivot.X, m.FVertex[v].Y + m.FPivot.Y,
                       m.FVertex[v].Z + m.FPivot.Z};
      EXPECT_NEAR(p.Vertices[v].X, s.X, 1e-3) << v;
      EXPECT_NEAR(p.Vertices[v].Y, s.Y, 1e-3) << v;
      EXPECT_NEAR(p.Vertices[v].Z, s.Z, 1e-3) << v;
    }
  }
  EXPECT_TRUE(found) << mesh;
}

TEST(KeyframerCorpus, RotatingCubeAtItsStoredFrameIsWhereItWasStored) {
  ExpectStoredVerticesAt("3ds/RotatingCube.3DS", "Box01", 180);
}

TEST(KeyframerCorpus, TheCamerasChildAtItsStoredFrameIsWhereItWasStored) {
  ExpectStoredVerticesAt("3ds/CameraRollAnimWithChildObject.3ds", "Box02", 0);
}

// Posed boxes at frames on and between keys, as the reference player of the
// format's published library places them (its evaluation agrees with ours for
// these files: no ease, no hide, no keys before a track's first).
TEST(KeyframerCorpus, PosedBoxesMatchTheReferencePlayer) {
  struct TRow {
    const char* File;
    const char* Mesh;
    double Frame;
    V3 Min, Max;
  };
  const TRow rows[] = {
      {"3ds-anim/blitz3d_claw.3ds", "Cone01", 0, {-23.863, 17.4005, -139.462}, {123.797, 142.554, -105.357}},
      {"3ds-anim/blitz3d_claw.3ds", "Cone01", 20.5, {-10.4597, 59.9753, -139.462}, {174.373, 145.59, -105.357}},
      {"3ds-anim/blitz3d_claw.3ds", "Cone01", 41.5, {25.0797, 94.9307, -139.462}, {215.783, 148.853, -105.357}},
      {"3ds-anim/blitz3d_claw.3ds", "Cone01", 83, {144.616, -22.0682, -139.462}, {246.537, 150.342, -105.357}},
      {"3ds/RotatingCube.3DS", "Box01", 0, {-29.3447, -4.08618, -34.1813}, {37.3219, 49.2083, 29.2585}},
      {"3ds/RotatingCube.3DS", "Box01", 45.5, {-29.3447, -18.1861, -56.8071}, {37.3219, 53.5118, 16.6013}},
      {"3ds/RotatingCube.3DS", "Box01", 90, {-34.8555, -38.1729, -58.7225}, {63.7986, 60.8424, 13.794}},
      {"3ds/RotatingCube.3DS", "Box01", 250, {-46.0925, -35.5429, -40.8153}, {8.76112, 39.0875, 25.8876}},
      {"3ds-anim/blitz3d_ufo.3ds", "solid03", 50, {-3.20665, -0.228632, -3.02939}, {3.14717, 0.185526, 3.01455}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::string(row.File) + " frame " + std::to_string(row.Frame));
    const auto path = Corpus(row.File);
    if (!path) GTEST_SKIP() << "corpus file " << row.File << " not found";
    auto scene = LoadCorpus(*path);
    V3 lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
    for (const TPlacedMesh& p : PlacedMeshesAt(*scene, row.Frame)) {
      const TGL3DSMesh& m = *scene->FMesh[static_cast<size_t>(p.Mesh)];
      if (m.FName != row.Mesh || p.Hidden) continue;
      for (int32_t i = 0; i < m.FNumIndices; ++i) {
        const T3DPoint& v = p.Vertices[m.FIndices[i]];
        lo = {std::min<double>(lo.X, v.X), std::min<double>(lo.Y, v.Y), std::min<double>(lo.Z, v.Z)};
        hi = {std::max<double>(hi.X, v.X), std::max<double>(hi.Y, v.Y), std::max<double>(hi.Z, v.Z)};
      }
    }
    const double tol = 2e-3;
    EXPECT_NEAR(lo.X, row.Min.X, tol);
    EXPECT_NEAR(lo.Y, row.Min.Y, tol);
    EXPECT_NEAR(lo.Z, row.Min.Z, tol);
    EXPECT_NEAR(hi.X, row.Max.X, tol);
    EXPECT_NEAR(hi.Y, row.Max.Y, tol);
    EXPECT_NEAR(hi.Z, row.Max.Z, tol);
  }
}

}  // namespace
