// Framing a box in a turned perspective view: every corner, turned as the
// view turns it and projected by the tests' own perspective, falls inside the
// part of the view the fit may fill, and the fit is as large as it may be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "modellib/fit.h"
#include "tests/support/rigid.h"

namespace {

using namespace rigid;

struct TProjected {
  double Fill = 0;     // the largest share of the view's half-width or half-height a corner takes
  double Nearest = 0;  // the largest distance of a corner towards the viewer
};

// The corners as the viewer's camera sees them: scaled about the centre,
// turned by XRot about x after YRot about y (glRotate(XRot, x) then
// glRotate(YRot, y)), pushed Distance away along -z and projected.
TProjected Project(const TSceneBounds& box, const TFitView& view, const TViewFit& fit) {
  const TMat3 turn = Axis(0, Radians(view.XRot)) * Axis(1, Radians(view.YRot));
  const double tanY = std::tan(Radians(view.FovY / 2)), tanX = tanY * view.Aspect;
  TProjected out;
  for (int corner = 0; corner < 8; ++corner) {
    const TVec p{(corner & 1 ? box.Max.X : box.Min.X) - fit.Centre.X,
                 (corner & 2 ? box.Max.Y : box.Min.Y) - fit.Centre.Y,
                 (corner & 4 ? box.Max.Z : box.Min.Z) - fit.Centre.Z};
    const TVec v = turn * TVec{p[0] * fit.Scale, p[1] * fit.Scale, p[2] * fit.Scale};
    const double depth = view.Distance - v[2];
    out.Fill = std::max({out.Fill, std::abs(v[0]) / (depth * tanX), std::abs(v[1]) / (depth * tanY)});
    out.Nearest = std::max(out.Nearest, v[2]);
  }
  return out;
}

TEST(FitBoxToView, EveryCornerInsideTheFillAndOneOnItWhateverTheTurn) {
  // Boxes of three different sides, away from the origin; views wider and
  // narrower than tall.
  const TSceneBounds boxes[] = {
      {{-3, 1, 4}, {7, 3, 8}},        // 10 x 2 x 4
      {{100, -50, 0}, {101, 50, 2}},  // tall and thin
      {{0, 0, 0}, {0.002f, 0.001f, 0.004f}},
  };
  struct TTurn {
    float XRot, YRot;
  };
  const TTurn turns[] = {{0, 0}, {30, 0}, {0, 50}, {45, 60}, {-70, 200}, {90, 90}, {15, -120}};
  for (const TSceneBounds& box : boxes) {
    for (double aspect : {4.0 / 3.0, 0.5, 2.5}) {
      for (const TTurn& t : turns) {
        TFitView view;
        view.Aspect = aspect;
        view.XRot = t.XRot;
        view.YRot = t.YRot;
        SCOPED_TRACE("box " + std::to_string(box.Max.X - box.Min.X) + " wide, aspect " +
                     std::to_string(aspect) + ", turned " + std::to_string(t.XRot) + "," +
                     std::to_string(t.YRot));
        const TViewFit fit = FitBoxToView(box, view);
        EXPECT_NEAR(fit.Centre.X, (box.Min.X + box.Max.X) / 2, 1e-6);
        EXPECT_NEAR(fit.Centre.Y, (box.Min.Y + box.Max.Y) / 2, 1e-6);
        EXPECT_NEAR(fit.Centre.Z, (box.Min.Z + box.Max.Z) / 2, 1e-6);
        const TProjected p = Project(box, view, fit);
        EXPECT_LE(p.Fill, view.Fill * (1 + 1e-9));
        EXPECT_LE(p.Nearest, view.Distance / 2 * (1 + 1e-9));
        // As large as it may be: a corner on the fill's edge, or the nearest
        // corner at half the distance.
        EXPECT_TRUE(std::abs(p.Fill - view.Fill) < 1e-9 ||
                    std::abs(p.Nearest - view.Distance / 2) < 1e-9)
            << "fill " << p.Fill << ", nearest " << p.Nearest;
      }
    }
  }
}

TEST(FitBoxToView, ABoxSeenEndOnStopsAtHalfTheDistance) {
  // A rod along z seen along its length: its near end would otherwise come
  // up to the camera.
  const TSceneBounds rod{{-0.5f, -0.5f, -20}, {0.5f, 0.5f, 20}};
  const TViewFit fit = FitBoxToView(rod, TFitView{});
  EXPECT_NEAR(fit.Scale, 2, 1e-9);
  const TProjected p = Project(rod, TFitView{}, fit);
  EXPECT_NEAR(p.Nearest, 40, 1e-9);
  EXPECT_LT(p.Fill, 0.9);
}

TEST(FitBoxToView, ABoxOfNoSizeKeepsScaleOne) {
  const TSceneBounds point{{1, 2, 3}, {1, 2, 3}};
  const TViewFit fit = FitBoxToView(point, TFitView{});
  EXPECT_EQ(fit.Scale, 1);
  EXPECT_EQ(fit.Centre.X, 1);
  EXPECT_EQ(fit.Centre.Y, 2);
  EXPECT_EQ(fit.Centre.Z, 3);
}

// (Min + Max) / 2 in float overflowed for a box far from the origin, and the
// model vanished: the centre and scale stay finite anywhere in the range.
TEST(FitBoxToView, BoxesAnywhereInTheFloatRangeGetAFiniteCentreAndScale) {
  const struct {
    const char* Name;
    TSceneBounds Box;
    T3DPoint Centre;
  } cases[] = {
      {"a unit cube at the origin", {{-1, -1, -1}, {1, 1, 1}}, {0, 0, 0}},
      {"a cube far from the origin", {{2e38f, 2e38f, 2e38f}, {3e38f, 3e38f, 3e38f}},
       {2.5e38f, 2.5e38f, 2.5e38f}},
      {"a box spanning most of the range", {{-3e38f, -1, 0}, {3e38f, 1, 3e38f}}, {0, 0, 1.5e38f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TViewFit fit = FitBoxToView(c.Box, TFitView{});
    EXPECT_FLOAT_EQ(fit.Centre.X, c.Centre.X);
    EXPECT_FLOAT_EQ(fit.Centre.Y, c.Centre.Y);
    EXPECT_FLOAT_EQ(fit.Centre.Z, c.Centre.Z);
    EXPECT_TRUE(std::isfinite(fit.Scale) && fit.Scale > 0) << fit.Scale;
    // The box, centred and scaled, spans the view's height (less than
    // 80 units away, at 45 degrees, about 60 units).
    const double height = (double(c.Box.Max.Y) - c.Box.Min.Y) * fit.Scale;
    const double depth = (double(c.Box.Max.Z) - c.Box.Min.Z) * fit.Scale;
    const double width = (double(c.Box.Max.X) - c.Box.Min.X) * fit.Scale;
    EXPECT_GT(std::max({height, depth, width}), 10) << height << " " << depth << " " << width;
  }
}

}  // namespace
