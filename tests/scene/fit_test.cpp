// Framing a box in the view: the centre and scale stay finite wherever in
// the float range the box lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "modellib/fit.h"

namespace {

TEST(Fit, BoxesAnywhereInTheFloatRangeGetAFiniteCentreAndScale) {
  const struct {
    const char* Name;
    TSceneBounds Box;
    T3DPoint Centre;
  } cases[] = {
      {"a unit cube at the origin", {{-1, -1, -1}, {1, 1, 1}}, {0, 0, 0}},
      // (Min + Max) / 2 in float overflows here, and the model vanished.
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
