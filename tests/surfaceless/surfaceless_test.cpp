// The surfaceless EGL maker behind the offscreen context: it draws and reads
// back with no X connection at all, several contexts may live at once and
// go in any order (they share one EGL display), and an impossible size fails
// with a reason.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/egl/surfaceless.h"
#include "platform/offscreen.h"

namespace {

std::unique_ptr<platform::OffscreenContext> Make(int width, int height, std::string* error) {
  return platform::CreateOffscreenContext(width, height, error, platform::MakeSurfacelessOffscreen);
}

// Clears the current context to the colour and reads the picture back.
std::vector<std::uint8_t> Cleared(platform::OffscreenContext& context, float r, float g, float b) {
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return context.ReadPixels();
}

bool AllPixels(const std::vector<std::uint8_t>& rgba, std::uint8_t r, std::uint8_t g,
               std::uint8_t b) {
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    if (rgba[i] != r || rgba[i + 1] != g || rgba[i + 2] != b) return false;
  return !rgba.empty();
}

TEST(SurfacelessOffscreen, ContextsDrawAndOutliveEachOther) {
  std::string error;
  std::unique_ptr<platform::OffscreenContext> first = Make(64, 32, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_STREQ(first->Kind(), "surfaceless pbuffer");
  const std::vector<std::uint8_t> red = Cleared(*first, 1, 0, 0);
  ASSERT_EQ(red.size(), 64u * 32u * 4u);
  EXPECT_TRUE(AllPixels(red, 255, 0, 0));
  // The immediate-mode calls of the compatibility profile work.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(0, 1, 0);
  glBegin(GL_QUADS);
  glVertex2f(-1, -1), glVertex2f(0, -1), glVertex2f(0, 1), glVertex2f(-1, 1);
  glEnd();
  const std::vector<std::uint8_t> half = first->ReadPixels();
  ASSERT_EQ(half.size(), red.size());
  EXPECT_EQ(half[0], 0);  // left: the quad
  EXPECT_EQ(half[1], 255);
  EXPECT_EQ(half[63 * 4], 255);  // right: the clear colour
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  std::unique_ptr<platform::OffscreenContext> second = Make(16, 16, &error);
  ASSERT_TRUE(second) << error;
  // The first goes while the second lives: the shared display stays.
  first.reset();
  ASSERT_TRUE(second->MakeCurrent());
  EXPECT_TRUE(AllPixels(Cleared(*second, 0, 0, 1), 0, 0, 255));
  second.reset();

  // After the last one, another can still be made.
  std::unique_ptr<platform::OffscreenContext> again = Make(8, 8, &error);
  ASSERT_TRUE(again) << error;
  EXPECT_TRUE(AllPixels(Cleared(*again, 0, 1, 0), 0, 255, 0));
  again.reset();

  error.clear();
  EXPECT_FALSE(Make(1 << 20, 8, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
