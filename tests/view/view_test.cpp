// The projection, view, light and material helpers, checked through the GL
// state they leave in a real offscreen context and by where they put points.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "glwindow/glwindow.h"
#include "glwindow/lights.h"
#include "glwindow/view.h"
#include "platform/offscreen.h"

namespace {

using Vec4 = std::array<double, 4>;
using Mat4 = std::array<float, 16>;  // column-major, as GL returns it

Mat4 Get(GLenum which) {
  Mat4 m{};
  glGetFloatv(which, m.data());
  return m;
}

// Multiplies a column-major matrix by a column vector: element (r, c) is at m[c * 4 + r], so a
// translation's x, y and z sit at m[12], m[13] and m[14].
Vec4 Apply(const Mat4& m, const Vec4& v) {
  Vec4 out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r] += m[c * 4 + r] * v[c];
  return out;
}

void ExpectNear(const Vec4& got, const Vec4& want, const std::string& what, double eps = 1e-4) {
  // The default tolerance of 1e-4 absorbs the rounding of GL's single-precision state.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], eps) << what << " [" << i << "]";
}

Vec4 GetVec(GLenum what) {
  float v[4] = {};
  glGetFloatv(what, v);
  return {v[0], v[1], v[2], v[3]};
}

class View : public ::testing::Test {
 protected:
  // Each test gets a fresh 64 x 48 context. The globals the helpers read and write keep their
  // values from one test to the next, so they are reset here. Width and Height give the 800 x 600
  // window the helpers work with, not the size of the offscreen buffer.
  void SetUp() override {
    std::string error;
    FContext = platform::CreateOffscreenContext(64, 48, &error);
    ASSERT_NE(FContext, nullptr) << error;
    Width = 800, Height = 600;
    XRot = YRot = Depth = 0;
    MSpeed = 0;
    OffX = OffY = 0;
    My = {};
  }

  // Owns the context for the length of the test; its ReadPixels gives the framebuffer at 4 bytes
  // per pixel.
  std::unique_ptr<platform::OffscreenContext> FContext;
};

TEST_F(View, OpenGL_InitSetsThePerspectiveAndTheFrameworkState) {
  glMatrixMode(GL_MODELVIEW);
  // A matrix other than the identity is set first, so finding the identity afterwards shows that
  // the call loaded it.
  glTranslatef(1, 2, 3);  // replaced by identity
  OpenGL_Init(100.0, 0.25, 0.5, 0.75, 1.0);

  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 800);
  EXPECT_EQ(viewport[3], 600);
  // The clear colour takes its alpha from the second argument and R, G, B from the last three.
  ExpectNear(GetVec(GL_COLOR_CLEAR_VALUE), {0.5, 0.75, 1.0, 0.25}, "clear colour R, G, B, A");

  // 45 degrees vertically, aspect 4:3, near 0.1, far 100: the near plane's
  // top edge and the far plane's corner land on the clip volume's faces.
  const Mat4 projection = Get(GL_PROJECTION_MATRIX);
  // tan(22.5°) ≈ 0.4142, so the near plane's top edge is at y ≈ 0.0414 and, at aspect 800 / 600,
  // its right edge is at x ≈ 0.0552.
  const double top = 0.1 * std::tan(22.5 * M_PI / 180.0);
  Vec4 nearTopRight = Apply(projection, {top * 4 / 3, top, -0.1, 1});
  ExpectNear({nearTopRight[0] / nearTopRight[3], nearTopRight[1] / nearTopRight[3],
              nearTopRight[2] / nearTopRight[3], 1},
             {1, 1, -1, 1}, "near corner");
  // After the divide by w, a depth of 1 means the point lies on the far plane.
  Vec4 farPoint = Apply(projection, {0, 0, -100, 1});
  EXPECT_NEAR(farPoint[2] / farPoint[3], 1.0, 1e-4) << "far plane at 100";

  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  const Mat4 identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(Get(GL_MODELVIEW_MATRIX), identity);

  float clearDepth = 0;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
  EXPECT_EQ(clearDepth, 1.0f) << "100 is clamped to the far value";
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLint value = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &value);
  EXPECT_EQ(value, GL_LEQUAL);
  ExpectNear(GetVec(GL_CURRENT_COLOR), {1, 1, 1, 0.5}, "current colour");
  glGetIntegerv(GL_BLEND_SRC, &value);
  EXPECT_EQ(value, GL_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_DST, &value);
  EXPECT_EQ(value, GL_ONE);
  // The blend function is set, but blending itself stays off.
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &value);
  EXPECT_EQ(value, GL_TRUE);
  for (GLenum hint :
       {GL_LINE_SMOOTH_HINT, GL_POLYGON_SMOOTH_HINT, GL_PERSPECTIVE_CORRECTION_HINT}) {
    glGetIntegerv(hint, &value);
    EXPECT_EQ(value, GL_NICEST) << hint;
  }
  EXPECT_TRUE(glIsEnabled(GL_AUTO_NORMAL));
  EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(View, OpenGL_I2DSetsAnOrthographicVolumeAndTheOffsets) {
  // Top is 2 × Height / Width (1.5 for 800 x 600, 8/3 for 600 x 800), while x spans -2 .. 2 in
  // both cases; the taller window shifts both offsets by 1.
  struct Case {
    int W, H;
    double Top;  // y range is -Top .. Top
    float OffX, OffY;
  } cases[] = {
      {800, 600, 1.5, -2.05f, -1.45f},
      {600, 800, 8.0 / 3.0, 1 - 2.05f, 1 - 1.45f},  // taller than wide: q = 1
  };
  for (const Case& c : cases) {
    Width = c.W, Height = c.H;
    OpenGL_I2D(1.0, 0.0, 0.0, 0.0);
    EXPECT_FLOAT_EQ(OffX, c.OffX);
    EXPECT_FLOAT_EQ(OffY, c.OffY);
    const Mat4 p = Get(GL_PROJECTION_MATRIX);
    // x = 2 and y = Top reach the edge of the volume in both cases, and z = -2 maps to +1 while z
    // = 2 maps to -1.
    ExpectNear(Apply(p, {2, c.Top, -2, 1}), {1, 1, 1, 1}, "corner of the volume");
    ExpectNear(Apply(p, {-2, -c.Top, 2, 1}), {-1, -1, -1, 1}, "opposite corner");
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
  }
}

TEST_F(View, SetPosXYMovesInStepsOf1Over200) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetPosXY(0, 0);
  ExpectNear(Apply(Get(GL_MODELVIEW_MATRIX), {1, 2, 3, 1}), {1, 2, 3, 1}, "identity");
  SetPosXY(100, 50);
  // 100 / 200 = 0.5 and 50 / 200 = 0.25, so the origin moves left and up to (-0.5, 0.25, 0).
  ExpectNear(Apply(Get(GL_MODELVIEW_MATRIX), {0, 0, 0, 1}), {-0.5, 0.25, 0, 1}, "left and up");
}

TEST_F(View, SetGLMouseMoveAppliesEachModesTranslationAndRotations) {
  // My is the translation the call records in the global My; Moved is where the resulting model
  // view takes Point.
  struct Case {
    int32_t Mode;
    float XRot, YRot, Depth;
    Vec4 Point, Moved;  // where the transform takes the point
    TGLVertex My;
  } cases[] = {
      // GL_M0: translate (0, 0, -D), XRot about x, then YRot about y.
      {GL_M0, 90, 0, 10, {0, 1, 0, 1}, {0, 0, -9, 1}, {0, 0, -10}},
      {GL_M0, 0, 90, 10, {0, 0, 1, 1}, {1, 0, -10, 1}, {0, 0, -10}},
      // The y rotation applies to the point first: (1,0,0) -> (0,0,-1) ->
      // about x by 90 -> (0,1,0).
      {GL_M0, 90, 90, 0, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0}},
      // GL_MX: translate (0, -D, 0), XRot about x, YRot about z.
      {GL_MX, 0, 90, 4, {1, 0, 0, 1}, {0, -3, 0, 1}, {0, -4, 0}},
      // GL_MY: translate (-D, 0, 0), XRot about -z, YRot about y.
      {GL_MY, 90, 0, 4, {1, 0, 0, 1}, {-4, -1, 0, 1}, {-4, 0, 0}},
      // GL_MZ: translate (0, 0, -D), XRot about y, YRot about x.
      {GL_MZ, 90, 0, 2, {1, 0, 0, 1}, {0, 0, -3, 1}, {0, 0, -2}},
      {GL_MZ, 0, 90, 2, {0, 1, 0, 1}, {0, 0, -1, 1}, {0, 0, -2}},
      // Any other mode changes only the speed.
      {7, 90, 90, 5, {1, 2, 3, 1}, {1, 2, 3, 1}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::string what = "mode " + std::to_string(c.Mode) + " XRot " + std::to_string(c.XRot) +
                             " YRot " + std::to_string(c.YRot);
    XRot = c.XRot, YRot = c.YRot, Depth = c.Depth;
    // My and MSpeed are cleared for each case, so the values checked come from this call alone.
    My = {};
    MSpeed = 0;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // In the first case, (0, 1, 0) turned 90° about x becomes (0, 0, 1), and moving it by (0, 0,
    // -10) gives (0, 0, -9).
    SetGLMouseMove(c.Mode, 2);
    EXPECT_EQ(MSpeed, 2) << what;
    ExpectNear(Apply(Get(GL_MODELVIEW_MATRIX), c.Point), c.Moved, what);
    EXPECT_FLOAT_EQ(My.X, c.My.X) << what;
    EXPECT_FLOAT_EQ(My.Y, c.My.Y) << what;
    EXPECT_FLOAT_EQ(My.Z, c.My.Z) << what;
  }
}

TEST_F(View, SetGLRefractiveCullsBackFacesWoundCounterClockwise) {
  // Both values are set to the opposite first, so the checks below show that the call changed each
  // of them.
  glFrontFace(GL_CW);
  glCullFace(GL_FRONT);
  SetGLRefractive();
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  GLint value = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &value);
  EXPECT_EQ(value, GL_BACK);
  glGetIntegerv(GL_FRONT_FACE, &value);
  EXPECT_EQ(value, GL_CCW);
}

TEST_F(View, LightsStartWithTheirDefaultColours) {
  // These defaults hold only if no earlier test left the arrays changed; the light test puts
  // DiffuseLight[1] back after its call.
  ExpectNear({AmbientLight[0], AmbientLight[1], AmbientLight[2], AmbientLight[3]},
             {0.5, 0.5, 0.5, 1}, "ambient");
  ExpectNear({DiffuseLight[0], DiffuseLight[1], DiffuseLight[2], DiffuseLight[3]}, {1, 1, 1, 1},
             "diffuse");
  ExpectNear({SpecularLight[0], SpecularLight[1], SpecularLight[2], SpecularLight[3]}, {1, 1, 1, 1},
             "specular");
  ExpectNear({LightPosition[0], LightPosition[1], LightPosition[2], LightPosition[3]}, {0, 0, 0, 0},
             "position");
}

Vec4 LightVec(GLenum light, GLenum what) {
  float v[4] = {};
  glGetLightfv(light, what, v);
  return {v[0], v[1], v[2], v[3]};
}

TEST_F(View, SetGLLightSwitchesOnOneLightWithTheModuleColours) {
  // Read before the call, to show afterwards that light 0 is left alone.
  const Vec4 light0Diffuse = LightVec(GL_LIGHT0, GL_DIFFUSE);
  DiffuseLight[1] = 0.25f;  // an application may change them first
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1, 0, 0);  // the position is taken in the current model view
  SetGLLight(GL_LIGHT1, 1, 2, 3, 1);
  DiffuseLight[1] = 1.0f;

  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  ExpectNear(LightVec(GL_LIGHT1, GL_AMBIENT), {0.5, 0.5, 0.5, 1}, "ambient");
  ExpectNear(LightVec(GL_LIGHT1, GL_DIFFUSE), {1, 0.25, 1, 1}, "diffuse");
  ExpectNear(LightVec(GL_LIGHT1, GL_SPECULAR), {1, 1, 1, 1}, "specular");
  // GL stores a light position transformed by the current model view, so (1, 2, 3, 1) moved by (1,
  // 0, 0) becomes (2, 2, 3, 1), while LightPosition keeps the untransformed value.
  ExpectNear(LightVec(GL_LIGHT1, GL_POSITION), {2, 2, 3, 1}, "position in eye space");
  ExpectNear({LightPosition[0], LightPosition[1], LightPosition[2], LightPosition[3]}, {1, 2, 3, 1},
             "LightPosition");
  ExpectNear(LightVec(GL_LIGHT0, GL_DIFFUSE), light0Diffuse, "light 0 untouched");
}

TEST_F(View, PutGLPointLightMovesTheLightAndDrawsOnePoint) {
  // Lighting is switched off first, so the later check shows that the call does not switch it on.
  glDisable(GL_LIGHTING);
  glColor4f(1, 1, 1, 1);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glPointSize(3.0f);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  // The viewer's light after its scene translation: w 0.1 makes it a
  // positional light at (0, 92, -80) in eye space.
  glPushMatrix();
  glTranslatef(0.0f, -8.0f, -80.0f);
  // The first float, 0, is the point size and the rest is the position (0, 10, 0, 0.1). The
  // translation by (0, -8, -80), scaled by w 0.1, takes it to (0, 9.2, -8, 0.1), and dividing by w
  // gives (0, 92, -80).
  PutGLPointLight(GL_LIGHT0, 0.0f, 0.0f, 10.0f, 0.0f, 0.1f);
  const Vec4 p = LightVec(GL_LIGHT0, GL_POSITION);
  ExpectNear({p[0] / p[3], p[1] / p[3], p[2] / p[3], 1}, {0, 92, -80, 1}, "eye-space position");
  glPopMatrix();
  ExpectNear({LightPosition[0], LightPosition[1], LightPosition[2], LightPosition[3]},
             {0, 10, 0, 0.1}, "LightPosition", 1e-6);

  // Size 0 is refused by GL: the point keeps the size it had.
  while (glGetError() != GL_NO_ERROR) {
  }
  // This point is at the origin with w 1, so under identity matrices it lands at the centre of the
  // viewport.
  PutGLPointLight(GL_LIGHT0, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  float size = 0;
  glGetFloatv(GL_POINT_SIZE, &size);
  EXPECT_EQ(size, 3.0f);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << "lighting is left as it was";
  const std::vector<uint8_t> pixels = FContext->ReadPixels();
  // 64 × 48 pixels at 4 bytes each gives 12288 bytes.
  ASSERT_EQ(pixels.size(), size_t{64 * 48 * 4});
  int lit = 0;
  // Only the red byte of each RGBA pixel is counted; the background was cleared to red 0.
  for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] == 255;
  EXPECT_EQ(lit, 9) << "one point of 3 x 3 pixels at the centre";
  // Pixel (32, 24) is the centre of the 64 x 48 buffer.
  EXPECT_EQ(pixels[(24 * 64 + 32) * 4], 255);
}

TEST_F(View, SetGLNewMatSetsTheFrontMaterialWithOpaqueComponents) {
  Vec4 backAmbient;
  {
    float v[4];
    glGetMaterialfv(GL_BACK, GL_AMBIENT, v);
    // The back ambient is read before the call, to show afterwards that only the front face
    // changed.
    backAmbient = {v[0], v[1], v[2], v[3]};
  }
  // The call takes thirteen floats: ambient, diffuse, specular and emission as R, G, B triples,
  // then the shininess; each colour's alpha reads back as 1.
  SetGLNewMat(0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.15f, 0.25f, 0.35f, 50.0f);
  const auto material = [](GLenum face, GLenum what) {
    float v[4] = {};
    glGetMaterialfv(face, what, v);
    return Vec4{v[0], v[1], v[2], v[3]};
  };
  ExpectNear(material(GL_FRONT, GL_AMBIENT), {0.1, 0.2, 0.3, 1}, "ambient");
  ExpectNear(material(GL_FRONT, GL_DIFFUSE), {0.4, 0.5, 0.6, 1}, "diffuse");
  ExpectNear(material(GL_FRONT, GL_SPECULAR), {0.7, 0.8, 0.9, 1}, "specular");
  ExpectNear(material(GL_FRONT, GL_EMISSION), {0.15, 0.25, 0.35, 1}, "emission");
  EXPECT_FLOAT_EQ(static_cast<float>(material(GL_FRONT, GL_SHININESS)[0]), 50.0f);
  ExpectNear(material(GL_BACK, GL_AMBIENT), backAmbient, "back faces keep theirs");
}

}  // namespace
