// When fog hides a whole tile: never where the tile or what it covers could
// show anything but the fog's colour, and at the distances where most tiles
// of a long view lie.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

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

// However far a tile, the depth buffer still tells it from what lies
// within the fog's reach: the depth grows with 1 / distance (coth distance
// in hyperbolic space), so what it covers lies beyond a distance that grows
// with its own.  Once hidden, a tile is hidden at every greater distance,
// which lets a frame stop at the first such tile in order of distance.
TEST_F(FogHidingTest, OnceHiddenATileIsHiddenFartherOutWhereverTheDepthBufferAllows) {
  struct Case {
    const char* name;
    GeometryKind geometry;
    double radius;
    int depthBits;
    double from;  // FogStopDistance within 1% (2 + 2 reach and what depth costs), or infinite
  } cases[] = {
      // The unit cube's beams (radius 0.87).
      {"flat, 16 bits", Flat, 0.87, 16, 3.82},
      {"flat, 24 bits", Flat, 0.87, 24, 3.77},
      // In hyperbolic space coth tends to 1: a 16-bit buffer can order a
      // small scenery's tiles however far, but not a large one's.
      {"hyperbolic small, 16 bits", Hyperbolic, 0.3, 16, 2.83},
      {"hyperbolic large, 16 bits", Hyperbolic, 0.8, 16, INFINITY},
      {"hyperbolic large, 24 bits", Hyperbolic, 0.8, 24, 4.32},
  };
  for (const Case& c : cases) {
    theGeometry = c.geometry;
    const double from = FogStopDistance(c.radius, 0, 0, c.depthBits, FogForm::PerTile);
    if (std::isinf(c.from)) {
      EXPECT_TRUE(std::isinf(from)) << c.name << ": " << from;
      EXPECT_FALSE(HiddenByFog(1e5, c.radius, 0, 0, c.depthBits, FogForm::PerTile)) << c.name;
      continue;
    }
    EXPECT_NEAR(from, c.from, 0.01 * c.from) << c.name;
    EXPECT_FALSE(HiddenByFog(from * 0.999, c.radius, 0, 0, c.depthBits, FogForm::PerTile)) << c.name;
    for (double d = from; d < 1e4; d = d * 1.1 + 0.01)
      EXPECT_TRUE(HiddenByFog(d, c.radius, 0, 0, c.depthBits, FogForm::PerTile)) << c.name << " at " << d;
    // Per vertex the covered tile's vertices must be past the reach too.
    EXPECT_GT(FogStopDistance(c.radius, 0, 0, c.depthBits, FogForm::PerVertex), from) << c.name;
  }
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

// The tiles nearest first stop where fog hides every later one: with tiles
// in no order (a lattice listed row by row, random hyperbolic ones, one not
// a number) and viewers at random places near the origin, every tile left
// out is hidden at its true distance, and most of the far ones are left out.
TEST_F(FogHidingTest, TheFogStopLeavesOutOnlyTilesFogHides) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (GeometryKind geometry : {Flat, Hyperbolic}) {
    theGeometry = geometry;
    const double radius = geometry == Flat ? 0.87 : 0.6;
    std::vector<Matrix44> tiles;
    for (int i = -12; i <= 12; i++)
      for (int j = -12; j <= 12; j++)
        for (int k = -12; k <= 12; k++) {
          Matrix44 m = IdentityMatrix();
          if (geometry == Flat) {
            m[3][0] = float(i), m[3][1] = float(j), m[3][2] = float(k);
          } else {
            // The origin moved to a random point within distance 12.
            const double x = unit(random), y = unit(random), z = unit(random);
            const double length = std::sqrt(x * x + y * y + z * z), t = 6 * (1 + unit(random));
            const double s = std::sinh(t) / length;
            m[3][0] = float(s * x), m[3][1] = float(s * y), m[3][2] = float(s * z),
            m[3][3] = float(std::cosh(t));
          }
          tiles.push_back(m);
        }
    tiles[100][3][0] = NAN;
    TileOrder order;
    order.Prepare(tiles, int(tiles.size()));
    ASSERT_EQ(order.Order().size(), tiles.size());
    EXPECT_EQ(order.Order()[0], 100) << "a tile whose distance is not a number comes first";
    for (int trial = 0; trial < 20; trial++) {
      const int depthBits = trial % 2 ? 16 : 24;
      const double stop = FogStopDistance(radius, 0, 0, depthBits, FogForm::PerTile);
      if (std::isinf(stop)) continue;
      // The viewer within distance 1 of the origin.
      double q[4] = {unit(random) / 2, unit(random) / 2, unit(random) / 2, 1};
      if (geometry == Hyperbolic) q[3] = std::sqrt(1 + q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
      const double viewer =
          geometry == Flat ? std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) : std::acosh(q[3]);
      const int first = order.FogStop(viewer, stop);
      EXPECT_LT(first, int(tiles.size()) * 3 / 4) << geometry;
      for (std::size_t n = std::size_t(first); n < tiles.size(); n++) {
        const float* t = tiles[order.Order()[n]][3];
        const double d = geometry == Flat
                             ? std::sqrt((t[0] - q[0]) * (t[0] - q[0]) + (t[1] - q[1]) * (t[1] - q[1]) +
                                         (t[2] - q[2]) * (t[2] - q[2]))
                             : std::acosh(t[3] * q[3] - t[0] * q[0] - t[1] * q[1] - t[2] * q[2]);
        ASSERT_TRUE(HiddenByFog(d, radius, 0, 0, depthBits, FogForm::PerTile))
            << geometry << ": tile " << order.Order()[n] << " at " << d << " left out";
      }
    }
  }
}

}  // namespace
}  // namespace orvex
