// The OpenGL renderer, pixels read back from an offscreen context: the grey
// background, which face of the cube shows from where, the octahedron's
// blended colours, the window's shape, and the two passes of spherical
// space.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numbers>

#include "platform/program.h"
#include "platform/recording_backend.h"
#include "simple/gl/renderer.h"
#include "simple/projection.h"
#include "simple/scenery.h"
#include "tests/simple/simple_fixture.h"
#include "tests/support/egl_context.h"
#include "viewer/navigation.h"

namespace orvex::testing {
namespace {

using Colour = std::array<int, 3>;
constexpr Colour kGrey{191, 191, 191}, kRed{255, 0, 0}, kCyan{0, 255, 255}, kGreen{0, 255, 0},
    kMagenta{255, 0, 255}, kBlue{0, 0, 255}, kYellow{255, 255, 0};
constexpr double kHalfTurn = std::numbers::pi;

class SimpleGLRendererTest : public SimpleTest {
 protected:
  static constexpr int kSize = 90;
  explicit SimpleGLRendererTest(int width = kSize) : gl(width, kSize) {}
  void SetUp() override {
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    SimpleTest::SetUp();
  }
  Colour At(const EglContext& context, int x, int y) const {
    const auto p = context.Pixel(x, y);
    return {p[0], p[1], p[2]};
  }
  Colour At(int x, int y) const { return At(gl, x, y); }
  Colour Centre() const { return At(kSize / 2, kSize / 2); }
  // Columns of the middle row that are not background.
  int WidthDrawn(const EglContext& context) const {
    int n = 0;
    for (int x = 0; x < context.Width(); x++) n += At(context, x, context.Height() / 2) != kGrey;
    return n;
  }
  int HeightDrawn(const EglContext& context) const {
    int n = 0;
    for (int y = 0; y < context.Height(); y++) n += At(context, context.Width() / 2, y) != kGrey;
    return n;
  }
  EglContext gl;
};

// An 800 x 400 window in small: twice as wide as high.
class SimpleWideGLRendererTest : public SimpleGLRendererTest {
 protected:
  SimpleWideGLRendererTest() : SimpleGLRendererTest(2 * kSize) {}
};

TEST_F(SimpleGLRendererTest, AtTheStartTheCubesCyanFaceFillsAThirdOfTheWindowOnGrey) {
  DrawFrame();
  EXPECT_EQ(Centre(), kCyan);
  EXPECT_EQ(At(0, 0), kGrey);
  EXPECT_EQ(At(kSize - 1, kSize - 1), kGrey);
  // The near face at distance 0.15 spans x/z = +-1/3: 30 of 90 pixels.
  EXPECT_NEAR(WidthDrawn(gl), kSize / 3, 1);
  EXPECT_NEAR(HeightDrawn(gl), kSize / 3, 1);
}

// Nothing is drawn without a window or while it is minimized.
TEST_F(SimpleGLRendererTest, NoFrameWithoutAWindowOrWhileMinimized) {
  for (int minimized : {0, 1}) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    platform::theMainWindow = minimized ? platform::RecordingBackend::FakeWindow() : nullptr;
    platform::theWindowIsMinimized = minimized;
    DrawFrame();
    EXPECT_EQ(At(0, 0), (Colour{0, 0, 0})) << "minimized " << minimized;
  }
}

// The cube's faces by side: +z toward the viewer at spin angle 0, and the
// others turned to the front by the spin (about y) or by turning the
// cube's placement about x.
TEST_F(SimpleGLRendererTest, EachFaceHasItsColourOnItsSide) {
  struct Case {
    double spinSeconds;  // at 45 degrees a second
    int axis;
    double angle;
    Colour front;
  };
  for (const Case& c :
       {Case{0, 0, 0, kCyan}, Case{2, 0, 0, kBlue}, Case{4, 0, 0, kRed}, Case{6, 0, 0, kYellow},
        Case{0, 0, kHalfTurn / 2, kMagenta}, Case{0, 0, -kHalfTurn / 2, kGreen}}) {
    SCOPED_TRACE(::testing::Message() << "spin " << c.spinSeconds * 45 << ", turn " << c.angle);
    Restart(kOpenGLSimple);
    theSceneryObjects[0]->Update(c.spinSeconds);
    theSceneryObjects[0]->SetPlacement(Product(Rotation(c.axis, c.angle), Translation(2, -0.2, Flat)));
    DrawFrame();
    EXPECT_EQ(Centre(), c.front);
  }
}

// Behind the cube: blue toward the viewer at its apex, red and green
// vertices at the sides and the colours blended between.
TEST_F(SimpleGLRendererTest, TheOctahedronBlendsItsVertexColours) {
  theSceneryObjects[0].reset();
  DrawFrame();
  const Colour apex = Centre();
  EXPECT_GT(apex[2], 200);
  EXPECT_LT(apex[0], 30);
  EXPECT_LT(apex[1], 30);
  // Half way out to the +x vertex (0.07 at distance 0.4: 0.175 of the
  // half-width): red and blue mixed.
  const Colour between = At(kSize / 2 + static_cast<int>(0.0875 * kSize / 2), kSize / 2);
  EXPECT_GT(between[0], 60);
  EXPECT_GT(between[2], 60);
  EXPECT_LT(between[1], 30);
}

// An 800 x 400 window: the horizontal field of view stays 90 degrees, so
// the picture is undistorted and twice as large as in a 400 x 400 one.
TEST_F(SimpleWideGLRendererTest, AWideWindowShowsTheSolidsLargerAndUndistorted) {
  SetProjectionAspect(2 * kSize, kSize);
  DrawFrame();
  EXPECT_NEAR(WidthDrawn(gl), 2 * kSize / 3, 1);
  EXPECT_NEAR(HeightDrawn(gl), 2 * kSize / 3, 1);
}

// Turned half around, the solids lie behind the viewer.  Flat and
// hyperbolic space show nothing there.  In spherical space the lines of
// sight meet again beyond the antipodal point, and the back hemisphere's
// pass shows the solids from their far sides: first the octahedron (its
// blue -z vertex ahead), and without it the cube's red face, as large as
// its near face looks from the front.
TEST_F(SimpleGLRendererTest, BehindTheViewerOnlySphericalSpaceShowsTheSolids) {
  for (GeometryKind geometry : {Flat, Hyperbolic, Spherical}) {
    SCOPED_TRACE(::testing::Message() << "geometry " << geometry);
    SelectSpace(geometry);
    SteerPlacement(0, static_cast<float>(kHalfTurn), 0);
    DrawFrame();
    if (geometry != Spherical) {
      EXPECT_EQ(WidthDrawn(gl), 0);
      continue;
    }
    const Colour apex = Centre();
    EXPECT_GT(apex[2], 200);
    EXPECT_LT(apex[0], 30);
    theSceneryObjects[1].reset();
    DrawFrame();
    EXPECT_EQ(Centre(), kRed);
    EXPECT_NEAR(WidthDrawn(gl), kSize / 3, 1);
  }
}

// The back pass shows each point where its antipodal point would be: both
// screen axes reversed, in a resized window too.  A cube behind the viewer,
// up and to the right, appears down and to the left.
TEST_F(SimpleWideGLRendererTest, TheBackPassReversesBothScreenAxes) {
  SetProjectionAspect(2 * kSize, kSize);
  SelectSpace(Spherical);
  theSceneryObjects[1].reset();
  // Behind the viewer (eye z = +0.2), up and to the right: its antipode is
  // ahead, down and to the left.
  Matrix44 place = Translation(2, 0.2, Spherical);
  place = Product(Translation(0, 0.06, Spherical), place);
  place = Product(Translation(1, 0.03, Spherical), place);
  theSceneryObjects[0]->SetPlacement(place);
  DrawFrame();
  // The antipode (-x, -y) at distance ~0.2: left of and below the centre.
  const int x = kSize - static_cast<int>(0.3 * kSize), y = kSize / 2 - static_cast<int>(0.3 * kSize / 2);
  EXPECT_NE(At(x, y), kGrey);
  EXPECT_EQ(At(2 * kSize - 1 - x, kSize - 1 - y), kGrey);
}

}  // namespace
}  // namespace orvex::testing
