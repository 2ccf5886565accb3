// The view volume of one eye and pass, in both clip depth conventions:
// balls just inside and just outside each clip plane, touching one, of no
// size, around the eye, not finite, behind the eye of a spherical space;
// and, for random placements, tiles, eyes and radii in every geometry,
// never a tile left out of which a point reaches the inside of the clip
// volume through the same single-precision transforms the graphics
// library applies.
#include "viewer/visibility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/projection.h"

namespace orvex::testing {
namespace {

struct Convention {
  const char* name;
  const CoreEdition* edition;
  ClipDepth depth;
  float forward;  // the sign of eye z along the line of sight
};
const Convention kConventions[] = {{"OpenGL", &kOpenGLEdition, ClipDepth::MinusOneToOne, -1},
                                   {"Direct3D", &kDirect3DEdition, ClipDepth::ZeroToOne, 1}};

class ViewVolumeTest : public ViewerTest {
 protected:
  // The edition's projections for geometry and a square window: the mono
  // view sees |x| <= f and |y| <= f at a distance f ahead, from f = 0.01.
  static void Use(const Convention& convention, GeometryKind geometry, float eyeSeparation = 5) {
    Reset(*convention.edition);
    theGeometry = geometry;
    theEyeSeparation = eyeSeparation;
    BuildProjections();
  }

  // A flat tile whose origin is at (x, y) and a distance f ahead of the eye
  // (the view being the identity).
  static Matrix44 Ahead(const Convention& convention, double x, double y, double f) {
    Matrix44 m = IdentityMatrix();
    m[3][0] = float(x);
    m[3][1] = float(y);
    m[3][2] = float(convention.forward * f);
    return m;
  }
};

TEST_F(ViewVolumeTest, BallsAtTheClipPlanesOfTheSingleView) {
  const double r = 0.05, root2 = std::sqrt(2.0);
  struct Case {
    std::string name;
    double x, y, f, radius;
    bool mayShow;
  };
  std::vector<Case> cases = {
      {"straight ahead", 0, 0, 1, r, true},
      {"far ahead: no far plane", 0, 0, 1e6, r, true},
      {"behind", 0, 0, -1, r, false},
      {"around the eye", 0, 0, 0, r, true},
      {"a large ball behind, reaching forward", 0, 0, -1, 1.5, true},
      {"a point on the right plane", 1, 0, 1, 0, true},
      {"a point just beyond the right plane", 1.001, 0, 1, 0, false},
      {"a point just beyond the near plane", 0, 0, 0.009, 0, false},
      {"a point just inside the near plane", 0, 0, 0.011, 0, true},
  };
  // Each side plane (|x| <= f, |y| <= f) and the near plane (f >= 0.01), the
  // ball beyond it by a thousandth, touching it, or into it by a thousandth.
  for (const double margin : {1e-3, 0.0, -1e-3}) {
    const std::string by = margin > 0 ? " beyond " : margin == 0 ? " touching " : " into ";
    const double side = 1 + root2 * (r + margin);
    cases.push_back({"right" + by, side, 0, 1, r, margin <= 0});
    cases.push_back({"left" + by, -side, 0, 1, r, margin <= 0});
    cases.push_back({"top" + by, 0, side, 1, r, margin <= 0});
    cases.push_back({"bottom" + by, 0, -side, 1, r, margin <= 0});
    cases.push_back({"near" + by, 0, 0, 0.01 - r - margin, r, margin <= 0});
  }
  for (const Convention& convention : kConventions) {
    Use(convention, Flat);
    const ViewVolume volume(IdentityMatrix(), theProjections[0][0], convention.depth);
    for (const Case& c : cases)
      EXPECT_EQ(volume.MayShow(Ahead(convention, c.x, c.y, c.f), c.radius), c.mayShow)
          << convention.name << ": " << c.name;
  }
}

// Whatever is not a number or infinite leaves the tile drawn, even one
// behind the eye.
TEST_F(ViewVolumeTest, WhatIsNotFiniteIsDrawn) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (const Convention& convention : kConventions) {
    SCOPED_TRACE(convention.name);
    Use(convention, Flat);
    const Matrix44 behind = Ahead(convention, 0, 0, -1);
    const ViewVolume volume(IdentityMatrix(), theProjections[0][0], convention.depth);
    ASSERT_FALSE(volume.MayShow(behind, 0.05));
    for (const float bad : {nan, inf, -inf})
      for (const auto& [row, column] : {std::pair{3, 2}, std::pair{0, 0}, std::pair{1, 3}}) {
        Matrix44 tile = behind;
        tile[row][column] = bad;
        EXPECT_TRUE(volume.MayShow(tile, 0.05)) << bad << " at " << row << ", " << column;
        EXPECT_TRUE(volume.MayShow(tile, 0)) << bad << " at " << row << ", " << column << ", radius 0";
      }
    EXPECT_TRUE(volume.MayShow(behind, double(nan)));
    EXPECT_TRUE(volume.MayShow(behind, double(inf)));

    for (const float bad : {nan, inf}) {
      Matrix44 view = IdentityMatrix(), projection = theProjections[0][0];
      view[2][2] = bad;
      projection[3][2] = bad;
      EXPECT_TRUE(ViewVolume(view, theProjections[0][0], convention.depth).MayShow(behind, 0.05)) << bad;
      EXPECT_TRUE(ViewVolume(IdentityMatrix(), projection, convention.depth).MayShow(behind, 0.05)) << bad;
    }
  }
}

// In a spherical space pass 0 and the front pass see what lies ahead; the
// back pass, whose projection is negated, sees what lies behind the eye and
// beyond the antipode ahead.
TEST_F(ViewVolumeTest, BehindTheEyeOnlyTheBackHemisphereShows) {
  struct Case {
    const char* name;
    double t;  // distance along the line of sight
    bool pass[3];
  };
  const Case cases[] = {
      {"ahead", 1, {true, true, false}},
      {"behind", -1, {false, false, true}},
      {"just behind", -0.3, {false, false, true}},
      {"beyond the antipode", 3.14159265 + 1, {false, false, true}},
      {"short of the antipode", 3.14159265 - 1, {true, true, false}},
  };
  for (const Convention& convention : kConventions) {
    Use(convention, Spherical);
    for (const Case& c : cases)
      for (int pass = 0; pass < 3; pass++) {
        const ViewVolume volume(IdentityMatrix(), theProjections[0][pass], convention.depth);
        EXPECT_EQ(volume.MayShow(Translation(2, convention.forward * c.t, Spherical), 0.05), c.pass[pass])
            << convention.name << ": " << c.name << " in pass " << pass;
      }
  }
}

// A random rotation (not uniformly distributed; any will do).
Matrix44 RandomRotation(std::mt19937& random) {
  std::uniform_real_distribution<double> angle(-3.14159265, 3.14159265);
  return Product(Product(Rotation(0, angle(random)), Rotation(1, angle(random))), Rotation(2, angle(random)));
}

// A random isometry moving the origin by distance.
Matrix44 RandomIsometry(std::mt19937& random, double distance, GeometryKind geometry) {
  return Product(Product(RandomRotation(random), Translation(2, distance, geometry)), RandomRotation(random));
}

// Strictly inside every clip plane.
bool InsideClipVolume(const float (&c)[4], ClipDepth depth) {
  const bool zInside =
      depth == ClipDepth::MinusOneToOne ? -c[3] < c[2] && c[2] < c[3] : 0 < c[2] && c[2] < c[3];
  return -c[3] < c[0] && c[0] < c[3] && -c[3] < c[1] && c[1] < c[3] && zInside;
}

// v (a row vector) times m, in single precision.
void Transform(float (&out)[4], const float (&v)[4], const Matrix44& m) {
  for (int j = 0; j < 4; j++) out[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j];
}

// Points that lie on one of the six clip planes to within the rounding of
// single-precision matrices, inside the other five, for random views, every
// eye and pass and both conventions: each touches the view volume and is
// drawn, on whichever side rounding puts it.
TEST_F(ViewVolumeTest, PointsOnAClipPlaneAreDrawn) {
  std::mt19937 random(61);
  std::uniform_real_distribution<double> inside(-0.99, 0.99);
  for (const Convention& convention : kConventions)
    for (const GeometryKind geometry : {Spherical, Flat, Hyperbolic}) {
      Use(convention, geometry, 150);
      for (int eye = 0; eye < 3; eye++)
        for (int pass = 0; pass < 3; pass++)
          for (int plane = 0; plane < 6; plane++)
            for (int n = 0; n < 8; n++) {
              const Matrix44 view = RandomIsometry(random, 1.5 * (inside(random) + 1), geometry);
              Matrix44 toEye, toClip;
              ASSERT_TRUE(MatrixInverse(toEye, view));
              ASSERT_TRUE(MatrixInverse(toClip, theProjections[eye][pass]));
              // A clip point with w = 1 on the plane: x, y = -1 or 1, or z = the near or far value.
              double clip[4] = {inside(random), inside(random), inside(random), 1};
              if (convention.depth == ClipDepth::ZeroToOne) clip[2] = (clip[2] + 1) / 2;
              const double bound = plane % 2 ? 1 : -1;
              clip[plane / 2] =
                  plane / 2 == 2 && convention.depth == ClipDepth::ZeroToOne ? (bound + 1) / 2 : bound;
              double eyePoint[4] = {0, 0, 0, 0}, world[4] = {0, 0, 0, 0};
              for (int j = 0; j < 4; j++)
                for (int i = 0; i < 4; i++) eyePoint[j] += clip[i] * toClip[i][j];
              for (int j = 0; j < 4; j++)
                for (int i = 0; i < 4; i++) world[j] += eyePoint[i] * toEye[i][j];
              Matrix44 tile = IdentityMatrix();
              for (int j = 0; j < 4; j++) tile[3][j] = float(world[j]);
              EXPECT_TRUE(ViewVolume(view, theProjections[eye][pass], convention.depth).MayShow(tile, 0))
                  << convention.name << " geometry " << geometry << " eye " << eye << " pass " << pass
                  << " plane " << plane;
            }
    }
}

// For each geometry, both conventions and every eye and pass it draws, with
// the eyes wide apart: tiles about the eye at random distances, each ball's
// centre and points of its surface carried to clip space as the graphics
// library carries a vertex (tile times view as the modelview, then the
// projection).  A tile with a point strictly inside the clip volume must
// be drawn.
TEST_F(ViewVolumeTest, NoTileWithAPointInsideIsLeftOut) {
  constexpr int kTiles = 1000, kDirections = 32;
  std::mt19937 random(16);
  std::uniform_real_distribution<double> unit(0, 1);
  std::normal_distribution<double> normal;
  for (const Convention& convention : kConventions)
    for (const GeometryKind geometry : {Spherical, Flat, Hyperbolic}) {
      SCOPED_TRACE(::testing::Message() << convention.name << " geometry " << geometry);
      Use(convention, geometry, 150);
      const double farthest = geometry == Spherical ? 2 * 3.14159265 : geometry == Flat ? 6 : 3;
      int shown = 0, skipped = 0, reached = 0, missed = 0;
      for (int n = 0; n < kTiles; n++) {
        const int eye = int(unit(random) * 3) % 3;
        const int pass = geometry == Spherical ? int(unit(random) * 3) % 3 : 0;
        const Matrix44 view =
            RandomIsometry(random, unit(random) * (geometry == Spherical ? 3 : 1.5), geometry);
        Matrix44 inverse;
        ASSERT_TRUE(MatrixInverse(inverse, view));
        // The tile's origin at a distance from 0.001 to farthest from the eye.
        const double distance = 0.001 * std::pow(farthest / 0.001, unit(random));
        const Matrix44 tile = Product(RandomIsometry(random, distance, geometry), inverse);
        const double radius = std::pow(10.0, -3 + 3 * unit(random));
        const Matrix44& projection = theProjections[eye][pass];
        const bool mayShow = ViewVolume(view, projection, convention.depth).MayShow(tile, radius);
        (mayShow ? shown : skipped)++;

        const Matrix44 modelview = Product(tile, view);
        bool inside = false;
        for (int k = 0; k <= kDirections && !inside; k++) {
          double d[3] = {0, 0, 0};
          if (k > 0) {
            for (double& c : d) c = normal(random);
            const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (double& c : d) c *= radius / length;
          }
          const float v[4] = {float(d[0]), float(d[1]), float(d[2]), 1};
          float eyePoint[4], clip[4];
          Transform(eyePoint, v, modelview);
          Transform(clip, eyePoint, projection);
          inside = InsideClipVolume(clip, convention.depth);
        }
        reached += inside;
        if (inside && !mayShow && ++missed <= 5)
          ADD_FAILURE() << "left out, though a point reaches the picture: eye " << eye << " pass " << pass
                        << " distance " << distance << " radius " << radius;
      }
      EXPECT_EQ(missed, 0);
      // Neither outcome is rare, and many tiles are seen to reach the picture.
      EXPECT_GT(shown, kTiles / 10);
      EXPECT_GT(skipped, kTiles / 10);
      EXPECT_GT(reached, kTiles / 20);
    }
}

}  // namespace
}  // namespace orvex::testing
