// The Direct3D renderer of the simple edition, pixels read back from an
// offscreen context of our layer: the red face ahead on grey with the hint,
// the spin axes in radians, the far sides in spherical space, the window's
// shape, the solids' and the frame's handling of a lost device, and a
// lasting failure shown once.
#include <gtest/gtest.h>

#include <array>
#include <numbers>

#include "d3d/d3d.h"
#include "d3d/d3d_testing.h"
#include "platform/program.h"
#include "simple/d3d/renderer.h"
#include "simple/projection.h"
#include "simple/scenery.h"
#include "tests/simple/simple_fixture.h"
#include "tests/support/egl_context.h"
#include "viewer/navigation.h"

namespace orvex::testing {
namespace {

using namespace d3d;
using Colour = std::array<int, 3>;
constexpr Colour kGrey{192, 192, 192}, kRed{255, 0, 0}, kCyan{0, 255, 255}, kGreen{0, 255, 0},
    kBlue{0, 0, 255}, kYellow{255, 255, 0};

class SimpleD3DRendererTest : public SimpleTest {
 protected:
  static constexpr int kSize = 90;
  SimpleD3DRendererTest() : gl(kSize, kSize) {}
  void SetUp() override {
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    SimpleTest::SetUp();
    Restart(kDirect3DSimple, kDirect3DEdition);
    ASSERT_EQ(D3DXInitialize(), S_OK);
    ASSERT_EQ(D3DXCreateContextOnCurrentGL(D3DX_HWLEVEL_2D, kSize, kSize, &theContext), S_OK);
    render_d3d::theDrawingFailures.Clear();
  }
  void TearDown() override {
    render_d3d::theDrawingFailures.Clear();
    ShutDownGraphics();
    d3d::testing::ResetMachine();
    SimpleTest::TearDown();
  }
  // (x, y) from the top-left corner, as Direct3D counts.
  Colour At(int x, int y) const {
    const auto p = gl.Pixel(x, kSize - 1 - y);
    return {p[0], p[1], p[2]};
  }
  Colour Centre() const { return At(kSize / 2, kSize / 2); }
  int WidthDrawn() const {
    int n = 0;
    for (int x = 0; x < kSize; x++) n += At(x, kSize / 2) != kGrey;
    return n;
  }
  // Pixels of the colour in rows [top, bottom).
  int CountIn(int top, int bottom, const Colour& colour) const {
    int n = 0;
    for (int y = top; y < bottom; y++)
      for (int x = 0; x < kSize; x++) n += At(x, y) == colour;
    return n;
  }
  EglContext gl;
};

// Flat space at the start: the cube's near face at depth 0.15 spans a third
// of the width; at spin angle 0 it is the red one (local z = -0.05).  The
// hint is in cyan a tenth of the way in, on every frame.
TEST_F(SimpleD3DRendererTest, AtTheStartTheRedFaceSpansAThirdOnGreyUnderTheHint) {
  for (GeometryKind geometry : {Flat, Spherical, Hyperbolic}) {
    SCOPED_TRACE(::testing::Message() << "geometry " << geometry);
    SelectSpace(geometry);
    DrawFrame();
    EXPECT_EQ(Centre(), kRed);
    EXPECT_NEAR(WidthDrawn(), kSize / 3, 1);
    EXPECT_EQ(At(0, kSize - 1), kGrey);
    EXPECT_EQ(At(kSize - 1, kSize - 1), kGrey);
    // The text's glyphs are 9 pixels high from a tenth of the height down.
    EXPECT_GT(CountIn(kSize / 10, kSize / 10 + 9, kCyan), 20);
    EXPECT_EQ(CountIn(0, kSize / 10, kCyan), 0);
  }
}

// The cube turns about its own y axis, the octahedron about its own x
// axis, in radians at a quarter turn every two seconds.
TEST_F(SimpleD3DRendererTest, TheCubeTurnsAboutYAndTheOctahedronAboutX) {
  struct Case {
    int object;
    double seconds;
    Colour front;
  };
  for (const Case& c :
       {Case{0, 2, kYellow}, Case{0, 4, kCyan}, Case{0, 6, kBlue}, Case{1, 0, kBlue}, Case{1, 2, kGreen}}) {
    SCOPED_TRACE(::testing::Message() << "object " << c.object << " after " << c.seconds << " s");
    Restart(kDirect3DSimple, kDirect3DEdition);
    theSceneryObjects[1 - c.object].reset();
    theSceneryObjects[c.object]->Update(c.seconds);
    DrawFrame();
    const Colour centre = Centre();
    for (int channel = 0; channel < 3; channel++) EXPECT_NEAR(centre[channel], c.front[channel], 40);
  }
}

// Turned half around: nothing in flat and hyperbolic space; in spherical
// space the back hemisphere's pass shows the octahedron's far side and,
// without it, the cube's far face (cyan).
TEST_F(SimpleD3DRendererTest, BehindTheViewerOnlySphericalSpaceShowsTheSolids) {
  for (GeometryKind geometry : {Flat, Hyperbolic, Spherical}) {
    SCOPED_TRACE(::testing::Message() << "geometry " << geometry);
    SelectSpace(geometry);
    SteerPlacement(0, static_cast<float>(std::numbers::pi), 0);
    DrawFrame();
    if (geometry != Spherical) {
      EXPECT_EQ(WidthDrawn(), 0);
      continue;
    }
    EXPECT_GT(Centre()[2], 200);
    theSceneryObjects[1].reset();
    DrawFrame();
    EXPECT_EQ(Centre(), kCyan);
    EXPECT_NEAR(WidthDrawn(), kSize / 3, 1);
  }
}

TEST_F(SimpleD3DRendererTest, SizeMessageSetsTheAspectOfTheThreeMatrices) {
  ResizeGraphics(600, 300);
  EXPECT_EQ(theSimpleProjections[kWholeSpace][1][1], 2.0f);
  EXPECT_EQ(theSimpleProjections[kFrontHemisphere][1][1], 2.0f);
  EXPECT_EQ(theSimpleProjections[kBackHemisphere][1][1], -2.0f);
  EXPECT_EQ(theSimpleProjections[kBackHemisphere][2][2], -0.75f);
}

// A lost device met inside a solid's drawing is not the user's problem:
// the solid shows no box and lets go of the device, the frame is abandoned
// and the device rebuilt, without a box either.
TEST_F(SimpleD3DRendererTest, ALostDeviceInASolidEndsTheFrameWithoutABox) {
  d3d::testing::LoseAllContexts();
  for (auto& object : theSceneryObjects) {
    try {
      object->Draw();
      ADD_FAILURE() << "the loss did not reach the frame";
    } catch (render_d3d::DeviceLost* lost) {
      EXPECT_STREQ(lost->GetErrorText(), "DDERR_SURFACELOST");
      delete lost;
    }
  }
  DrawFrame();
  EXPECT_TRUE(backend->boxes.empty());
}

// Drawing outside a scene fails at every draw: one box per solid while the
// failure lasts, shown again after a frame in which the solid drew.
TEST_F(SimpleD3DRendererTest, ALastingFailureIsOneBoxUntilItStops) {
  const auto failingFrames = [](int frames) {
    for (int i = 0; i < frames; i++) {
      for (auto& object : theSceneryObjects) object->Draw();
      render_d3d::theDrawingFailures.EndFrame();
    }
  };
  failingFrames(3);
  ASSERT_EQ(backend->boxes.size(), 2u);
  EXPECT_EQ(backend->boxes[0].caption, "Rendering Error in SceneryObjectCube");
  EXPECT_EQ(backend->boxes[0].text, "D3DERR_SCENE_NOT_IN_SCENE");
  EXPECT_EQ(backend->boxes[1].caption, "Rendering Error in SceneryObjectOctahedron");
  DrawFrame();  // drawn in a scene: the failure has stopped
  EXPECT_EQ(Centre(), kRed);
  failingFrames(2);
  EXPECT_EQ(backend->boxes.size(), 4u);
}

}  // namespace
}  // namespace orvex::testing
