// When fog hides a whole tile: never where the tile or what it covers could
// show anything but the fog's colour, and at the distances where most tiles
// of a long view lie.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/matrix.h"
#include "viewer/options.h"
#include "viewer/projection.h"
#include "viewer/viewer.h"
#include "viewer/visibility.h"

namespace orvex {
namespace {

class FogHidingTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetViewerState(kOpenGLEdition); }
  void TearDown() override {
    ResetViewerState(kOpenGLEdition);
    theGeometry = Flat;
  }
};

TEST_F(FogHidingTest, NeverWithoutFogInSphericalSpaceInTheHemispherePassesOrWithoutADepthBuffer) {
  theGeometry = Flat;
  ASSERT_TRUE(theFogFlag);
  ASSERT_TRUE(HiddenByFog(20, 0.5, 0, 0, 16, FogForm::PerTile));
  struct Case {
    const char* name;
    GeometryKind geometry;
    int fog, pass, depthBits;
    double distance, radius;
  } cases[] = {
      {"fog off", Flat, 0, 0, 16, 20, 0.5},
      {"spherical", Spherical, 1, 0, 16, 3, 0.01},
      {"front hemisphere pass", Flat, 1, 1, 16, 20, 0.5},
      {"back hemisphere pass", Flat, 1, 2, 16, 20, 0.5},
      {"no depth buffer", Flat, 1, 0, 0, 20, 0.5},
      {"distance not a number", Flat, 1, 0, 16, NAN, 0.5},
      {"radius not a number", Flat, 1, 0, 16, 20, NAN},
      {"radius infinite", Flat, 1, 0, 16, 20, INFINITY},
      {"hyperbolic radius at the sphere at infinity", Hyperbolic, 1, 0, 16, 3, 1.0},
      {"unknown geometry", GeometryKind(7), 1, 0, 16, 20, 0.5},
  };
  for (const Case& c : cases) {
    theGeometry = c.geometry;
    theFogFlag = c.fog;
    EXPECT_FALSE(HiddenByFog(c.distance, c.radius, 0, c.pass, c.depthBits, FogForm::PerTile)) << c.name;
  }
}

// A tile nearer than the fog's reach plus two radii may cover a tile that
// fog has not blacked out, so it is drawn, whatever the depth buffer.
TEST_F(FogHidingTest, ATileThatMayCoverAVisibleOneIsDrawn) {
  for (GeometryKind geometry : {Flat, Hyperbolic}) {
    theGeometry = geometry;
    for (double radius : {0.0, 0.05, 0.3, 0.87}) {
      const double reach = geometry == Flat ? radius : std::atanh(radius);
      for (int bits : {16, 24, 32}) {
        EXPECT_FALSE(HiddenByFog(2 + 2 * reach, radius, 0, 0, bits, FogForm::PerTile)) << geometry << radius;
        // With fog per vertex the domain's vertices count as a third radius.
        EXPECT_FALSE(HiddenByFog(2 + 3 * reach, radius, 0, 0, bits, FogForm::PerVertex))
            << geometry << radius;
      }
    }
  }
}

TEST_F(FogHidingTest, MostTilesOfALongViewAreHiddenAsFarAsTheDepthBufferTellsThemApart) {
  theGeometry = Flat;
  // The unit cube's beams (radius 0.87) on a 16-bit depth buffer.
  EXPECT_TRUE(HiddenByFog(5, 0.87, 0, 0, 16, FogForm::PerTile));
  EXPECT_TRUE(HiddenByFog(5.5, 0.87, 0, 0, 16, FogForm::PerVertex));
  EXPECT_TRUE(HiddenByFog(30, 0.87, 0, 0, 16, FogForm::PerTile));
  // Far off a 16-bit buffer no longer orders tiles a few units apart ...
  EXPECT_FALSE(HiddenByFog(150, 0.87, 0, 0, 16, FogForm::PerTile));
  // ... where a 24-bit one still does.
  EXPECT_TRUE(HiddenByFog(150, 0.87, 0, 0, 24, FogForm::PerTile));

  // In hyperbolic space depth resolution is lost exponentially: a 16-bit
  // buffer cannot order tiles 4 away, a 24-bit one can, but not at 9.
  theGeometry = Hyperbolic;
  EXPECT_FALSE(HiddenByFog(4, 0.3, 0, 0, 16, FogForm::PerTile));
  EXPECT_TRUE(HiddenByFog(4, 0.3, 0, 0, 24, FogForm::PerTile));
  EXPECT_FALSE(HiddenByFog(9, 0.3, 0, 0, 24, FogForm::PerTile));
}

TEST_F(FogHidingTest, EachStereoEyeStandsHalfTheEyeSeparationFromTheViewer) {
  theGeometry = Flat;
  theEyeSeparation = 200;  // 0.25 intrinsic units either side with the unit of 400 cm
  const double distance = 2 + 2 * 0.5 * 1.01 + 0.2;
  EXPECT_TRUE(HiddenByFog(distance, 0.5, 0, 0, 24, FogForm::PerTile));
  EXPECT_FALSE(HiddenByFog(distance, 0.5, 1, 0, 24, FogForm::PerTile));
  EXPECT_FALSE(HiddenByFog(distance, 0.5, 2, 0, 24, FogForm::PerTile));
  EXPECT_TRUE(HiddenByFog(distance + 0.5, 0.5, 1, 0, 24, FogForm::PerTile));
}

}  // namespace
}  // namespace orvex
