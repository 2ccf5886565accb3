// Frame composition, pixels read back: fog, the clear or the backdrop,
// stereo channels, culling by parity and the hemisphere passes.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "platform/program.h"
#include "render_gl/draw_frame.h"
#include "render_gl/spinning_earth.h"
#include "render_gl/textures.h"
#include "space/space.h"
#include "tests/render_gl/gl_fixture.h"
#include "viewer/navigation.h"
#include "viewer/options.h"
#include "viewer/projection.h"

namespace orvex {
namespace {

using FrameTest = testing::GLTest;
constexpr int kCentre = testing::GLTest::kSize / 2;

Matrix44 MirrorX() {
  Matrix44 m = IdentityMatrix();
  m[0][0] = -1;
  return m;
}

Matrix44 Product(const Matrix44& a, const Matrix44& b) {
  Matrix44 r;
  MatrixProduct(r, a, b);
  return r;
}

// A flat tile's globe, untextured, in the colour its fog gives.
TEST_F(FrameTest, FlatTileBrightnessFollowsFog) {
  struct Case {
    float distance;
    int fog;
    int expected;
  };
  for (const Case c :
       {Case{1.75f, 1, 128}, Case{1.75f, 0, 255}, Case{1.2f, 1, 255}, Case{2.0f, 1, 0}, Case{2.5f, 0, 255}}) {
    SCOPED_TRACE(::testing::Message() << "distance " << c.distance << " fog " << c.fog);
    SetTiles({FlatTranslationZ(-c.distance)}, {0});
    theFogFlag = c.fog;
    DrawFrame();
    const auto centre = gl_.Pixel(kCentre, kCentre);
    for (int channel = 0; channel < 3; channel++) EXPECT_NEAR(centre[channel], c.expected, 1);
    EXPECT_EQ(gl_.Pixel(0, 0)[0], 0);  // cleared to black around it
  }
}

// With fog the texture is modulated by the fog colour; without, it replaces it.
TEST_F(FrameTest, EarthTextureModulatedUnderFogAndShownUnchangedWithout) {
  UploadTexture(kEarthColorTexture, 200, 100, 40);
  SetTiles({FlatTranslationZ(-1.75f)}, {0});
  DrawFrame();
  auto centre = gl_.Pixel(kCentre, kCentre);
  EXPECT_NEAR(centre[0], 100, 2);
  EXPECT_NEAR(centre[1], 50, 2);
  EXPECT_NEAR(centre[2], 20, 2);
  theFogFlag = 0;
  DrawFrame();
  centre = gl_.Pixel(kCentre, kCentre);
  EXPECT_NEAR(centre[0], 200, 1);
  EXPECT_NEAR(centre[1], 100, 1);
  EXPECT_NEAR(centre[2], 40, 1);
}

TEST_F(FrameTest, StereoPutsTheLeftEyeInRedAndTheRightInGreenAndBlueWithTheGreyEarth) {
  UploadTexture(kEarthColorTexture, 0, 0, 255);
  UploadTexture(kEarthGreyTexture, 150);
  for (int pass = 0; pass < 3; pass++) {
    theProjections[1][pass] = Projection(kZoom, -0.5f);  // left eye: left half
    theProjections[2][pass] = Projection(kZoom, 0.5f);   // right eye: right half
  }
  SetTiles({FlatTranslationZ(-1.2f)}, {0});
  theFogFlag = 0;
  theStereoFlag = 1;
  DrawFrame();
  const auto left = gl_.Pixel(kSize / 4, kCentre);
  const auto right = gl_.Pixel(3 * kSize / 4, kCentre);
  EXPECT_NEAR(left[0], 150, 1);
  EXPECT_EQ(left[1], 0);
  EXPECT_EQ(left[2], 0);
  EXPECT_EQ(right[0], 0);
  EXPECT_NEAR(right[1], 150, 1);
  EXPECT_NEAR(right[2], 150, 1);
  EXPECT_EQ(gl_.Pixel(kCentre, kCentre), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));  // neither eye

  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
  GLint cull = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &cull);
  EXPECT_EQ(cull, GL_BACK);

  // The single view uses the colour texture in eye 0's projection.
  theStereoFlag = 0;
  DrawFrame();
  EXPECT_EQ(gl_.Pixel(kCentre, kCentre), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

// The globe is seen from outside whatever the orientations: the face culled
// follows the tile's parity against the viewer's.  Seen from the wrong
// side, the visible surface would be the far hemisphere, deeper.
TEST_F(FrameTest, CulledFaceFollowsTileAndViewParity) {
  const Matrix44 tile = FlatTranslationZ(-1.75f);
  SetTiles({tile}, {0});
  DrawFrame();
  const float nearDepth = gl_.Depth(kCentre, kCentre);
  ASSERT_LT(nearDepth, 1.0f);

  struct Case {
    bool mirrorTile;
    int tileParity;
    bool mirrorView;
    int viewParity;
    bool seenFromOutside;
  };
  for (const Case c :
       {Case{true, 1, false, 0, true}, Case{true, 1, true, 1, true}, Case{false, 0, true, 1, true},
        Case{true, 0, false, 0, false}, Case{false, 1, false, 0, false}}) {
    SCOPED_TRACE(::testing::Message() << "tile " << c.mirrorTile << "/" << c.tileParity << " view "
                                      << c.mirrorView << "/" << c.viewParity);
    SetTiles({c.mirrorTile ? Product(MirrorX(), tile) : tile}, {c.tileParity});
    thePlacement = c.mirrorView ? MirrorX() : IdentityMatrix();
    theViewParity = c.viewParity;
    DrawFrame();
    const float depth = gl_.Depth(kCentre, kCentre);
    if (c.seenFromOutside) {
      EXPECT_NEAR(depth, nearDepth, 2e-5);
    } else {
      EXPECT_GT(depth, nearDepth + 5e-5);
    }
  }
}

TEST_F(FrameTest, SphericalSingleViewShowsTheBackdropAtOneTenthUnderFog) {
  // Top row bright, bottom row dark: the image's first row lands at the top.
  const unsigned char texels[8] = {250, 250, 0, 0, 0, 0, 0, 0};  // rows padded to 4 bytes
  glBindTexture(GL_TEXTURE_2D, kSpaceshipTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 2, 2, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  theGeometry = Spherical;

  struct Case {
    int fog, stereo;
    int top, bottom;
  };
  for (const Case c : {Case{1, 0, 25, 0}, Case{0, 0, 250, 0}, Case{1, 1, 0, 0}, Case{0, 1, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << "fog " << c.fog << " stereo " << c.stereo);
    theFogFlag = c.fog;
    theStereoFlag = c.stereo;
    DrawFrame();
    const auto top = gl_.Pixel(kCentre, kSize - 2);
    const auto bottom = gl_.Pixel(kCentre, 1);
    for (int channel = 0; channel < 3; channel++) {
      EXPECT_NEAR(top[channel], c.top, 1);
      EXPECT_NEAR(bottom[channel], c.bottom, 1);
    }
  }
}

// Back Hemisphere draws passes 1 and 2 in a spherical space and pass 0
// everywhere else; the hand-made projections put each pass at its own place.
TEST_F(FrameTest, BackHemispherePassesOnlyInSphericalSpace) {
  // Smaller: a spherical globe at 1.2 looks larger than a flat one.
  theProjections[0][0] = Projection(kZoom / 2, 0);
  theProjections[0][1] = Projection(kZoom / 2, -0.5f);
  theProjections[0][2] = Projection(kZoom / 2, 0.5f);
  UploadTexture(kSpaceshipTexture, 0);  // a black backdrop
  theFogFlag = 0;
  theBackHemisphereFlag = 1;
  struct Case {
    GeometryKind geometry;
    int backHemisphere;
    bool centre, sides;
  };
  for (const Case c : {Case{Flat, 1, true, false}, Case{Hyperbolic, 1, true, false},
                       Case{Spherical, 0, true, false}, Case{Spherical, 1, false, true}}) {
    SCOPED_TRACE(::testing::Message()
                 << "geometry " << c.geometry << " back hemisphere " << c.backHemisphere);
    theGeometry = c.geometry;
    theBackHemisphereFlag = c.backHemisphere;
    Matrix44 tile;
    MatrixTranslation(tile, 2, -1.2, c.geometry);
    SetTiles({tile}, {0});
    DrawFrame();
    EXPECT_EQ(gl_.Pixel(kCentre, kCentre)[0] > 100, c.centre);
    EXPECT_EQ(gl_.Pixel(kSize / 4, kCentre)[0] > 100, c.sides);
    EXPECT_EQ(gl_.Pixel(3 * kSize / 4, kCentre)[0] > 100, c.sides);
  }
}

TEST_F(FrameTest, NothingDrawnWithoutAWindowOrWhileMinimizedAndEachFrameIsPresented) {
  platform::theDeviceContext = platform::GetDC(platform::RecordingBackend::FakeWindow());
  ASSERT_NE(platform::theDeviceContext, nullptr);
  auto swaps = [this] {
    return std::count(backend_->glCalls.begin(), backend_->glCalls.end(), "SwapBuffers");
  };
  SetTiles({FlatTranslationZ(-1.2f)}, {0});

  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  platform::theWindowIsMinimized = 1;
  DrawFrame();
  platform::theMainWindow = nullptr;
  platform::theWindowIsMinimized = 0;
  DrawFrame();
  EXPECT_EQ(gl_.Pixel(0, 0), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(swaps(), 0);

  platform::theMainWindow = platform::RecordingBackend::FakeWindow();
  DrawFrame();
  EXPECT_EQ(swaps(), 1);
  EXPECT_EQ(gl_.Pixel(0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(gl_.Pixel(kCentre, kCentre)[0], 255);
}

// No space yet: a black frame; with the Earth off, nothing in the tiles.
TEST_F(FrameTest, EmptyTileListAndHiddenEarthDrawOnlyTheClear) {
  DrawFrame();
  EXPECT_EQ(gl_.Pixel(kCentre, kCentre), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  SetTiles({FlatTranslationZ(-1.2f)}, {0});
  theEarthFlag = 0;
  DrawFrame();
  EXPECT_EQ(gl_.Pixel(kCentre, kCentre), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

}  // namespace
}  // namespace orvex
