// FogFactor by geometry and pass, with the distance handed to the Earth.
#include "viewer/fog.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/matrix.h"

namespace orvex {
namespace {

// The viewer's position in every row. (0, 0, 0, 1) lies on the unit sphere, on the hyperboloid and
// in the flat hyperplane w = 1, so one constant serves all three models.
constexpr float kOrigin[4] = {0, 0, 0, 1};
constexpr float kPi = 3.1415927f;

struct FogCase {
  const char* name;
  GeometryKind geometry;
  float position[4];
  int pass;
  float brightness;
  float distance;
};

class FogFactorTest : public ::testing::TestWithParam<FogCase> {
 protected:
  // The geometry is a global, so the last row's value would otherwise reach whichever test runs
  // next in the same program.
  void TearDown() override { theGeometry = Flat; }
};

TEST_P(FogFactorTest, BrightnessAndDistance) {
  const FogCase& c = GetParam();
  theGeometry = c.geometry;
  // No row expects -1, so a distance that is left unwritten fails the check, even for the unknown
  // geometry, which expects 0.
  float distance = -1;
  EXPECT_NEAR(FogFactor(c.position, kOrigin, c.pass, &distance), c.brightness, 1e-6);
  EXPECT_NEAR(distance, c.distance, 1e-6);
  EXPECT_NEAR(FogFactor(c.position, kOrigin, c.pass), c.brightness, 1e-6);  // no out parameter
}

// A point at distance d along -z in each model.
constexpr float SphereZ(double d) { return float(-d); }

// In flat space the rows fit a linear fall from 1 at 1.5 to 0 at 2: 1.75 gives (2 - 1.75) / 0.5 =
// 0.5. On the sphere pass 0 expects 1 - 0.8 d / pi, which is 0.6 at pi / 2 and 0.2 at the
// antipode. The distance handed out there is the smaller of d and pi - d, so d = 2.5 gives about
// 0.64 and the antipode 0.
INSTANTIATE_TEST_SUITE_P(
    Table, FogFactorTest,
    ::testing::Values(
        FogCase{"flat_near", Flat, {0, 0, -1.5f, 1}, 0, 1, 1.5f},
        FogCase{"flat_175", Flat, {0, 0, -1.75f, 1}, 0, 0.5f, 1.75f},
        FogCase{"flat_2", Flat, {0, 0, -2, 1}, 0, 0, 2}, FogCase{"flat_far", Flat, {3, 4, 0, 1}, 0, 0, 5},
        FogCase{"hyperbolic_1", Hyperbolic, {0, 0, float(-std::sinh(1.0)), float(std::cosh(1.0))}, 0, 1, 1},
        FogCase{"hyperbolic_15",
                Hyperbolic,
                {0, 0, float(-std::sinh(1.5)), float(std::cosh(1.5))},
                0,
                0.5f,
                1.5f},
        FogCase{"hyperbolic_3", Hyperbolic, {float(std::sinh(3.0)), 0, 0, float(std::cosh(3.0))}, 0, 0, 3},
        FogCase{"hyperbolic_inside_below_1", Hyperbolic, {0, 0, 0, 0.5f}, 0, 1, 0},
        FogCase{"spherical_half_pi", Spherical, {0, 0, -1, 0}, 0, 0.6f, kPi / 2},
        FogCase{"spherical_half_pi_front", Spherical, {0, 0, -1, 0}, 1, 0.6f, kPi / 2},
        FogCase{"spherical_25",
                Spherical,
                {0, 0, SphereZ(std::sin(2.5)), float(std::cos(2.5))},
                0,
                float(1 - 0.8 * 2.5 / kPi),
                kPi - 2.5f},
        FogCase{"spherical_antipode", Spherical, {0, 0, 0, -1}, 0, 0.2f, 0},
        FogCase{"spherical_back_at_viewer", Spherical, {0, 0, 0, 1}, 2, 0.1f, 0},
        FogCase{"spherical_back_antipode", Spherical, {0, 0, 0, -1}, 2, 0.2f, 0},
        FogCase{"spherical_other_pass", Spherical, {0, 0, -1, 0}, 3, 1, kPi / 2},
        // Rounding can put a unit vector's cosine just beyond 1 or -1.
        FogCase{"spherical_cosine_above_1", Spherical, {0, 0, 0, 1.0000001f}, 0, 1, 0},
        FogCase{"spherical_cosine_below_minus_1", Spherical, {0, 0, 0, -1.0000001f}, 0, 0.2f, 0},
        FogCase{"other_geometry", GeometryKind(7), {0, 0, -5, 1}, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvex
