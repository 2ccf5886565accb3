// The icosahedral globe without a device: its three meshes, their texture
// coordinates, the turning and the level of detail.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "render_d3d/spinning_earth.h"

namespace orvex::render_d3d {
namespace {

TEST(D3DEarthMesh, LevelsHaveTheirCountsEveryVertexOnTheSphereAndEveryEdgeTwice) {
  const SpinningEarth earth;
  const int vertices[3] = {12, 42, 162};
  const int triangles[3] = {20, 80, 320};
  for (int l = 0; l < 3; l++) {
    SCOPED_TRACE(l);
    const EarthLevel& level = earth.Level(l);
    ASSERT_EQ(level.vertexCount, vertices[l]);
    ASSERT_EQ(level.triangleCount, triangles[l]);
    ASSERT_EQ(level.vertices.size(), std::size_t(vertices[l]));
    ASSERT_EQ(level.indices.size(), std::size_t(3 * triangles[l]));
    for (const auto& v : level.vertices) {
      EXPECT_NEAR(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z), 0.05, 1e-7);
      EXPECT_EQ(v.reserved, 0u);
      EXPECT_GE(v.tu, 0);
      EXPECT_LE(v.tu, 1);
      EXPECT_GE(v.tv, 0);
      EXPECT_LE(v.tv, 1);
    }
    // A closed surface, every triangle turning outwards the same way: each
    // directed edge once, its reverse once.
    std::set<std::pair<int, int>> edges;
    for (int t = 0; t < triangles[l]; t++) {
      const auto* c = &level.indices[3 * t];
      for (int k = 0; k < 3; k++) EXPECT_TRUE(edges.insert({c[k], c[(k + 1) % 3]}).second);
      const auto &a = level.vertices[c[0]], &b = level.vertices[c[1]], &d = level.vertices[c[2]];
      const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
      const double vx = d.x - a.x, vy = d.y - a.y, vz = d.z - a.z;
      const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
      EXPECT_GT(nx * (a.x + b.x + d.x) + ny * (a.y + b.y + d.y) + nz * (a.z + b.z + d.z), 0)
          << "triangle " << t;
    }
    for (const auto& [a, b] : edges) EXPECT_TRUE(edges.count({b, a})) << a << "-" << b;
  }
}

TEST(D3DEarthMesh, IcosahedronVerticesAndTheirTextureCoordinates) {
  const SpinningEarth earth;
  const auto& v = earth.Level(0).vertices;
  const double theta = std::acos(1 / std::sqrt(5.0));
  EXPECT_NEAR(v[1].x, 0.05 * std::sin(theta), 1e-7);
  EXPECT_NEAR(v[1].y, 0, 1e-7);
  EXPECT_NEAR(v[1].z, 0.05 * std::cos(theta), 1e-7);
  EXPECT_FLOAT_EQ(v[1].tu, 0.5f);
  EXPECT_NEAR(v[1].tv, std::asin(1 / std::sqrt(5.0)) / M_PI + 0.5, 1e-6);
  EXPECT_NEAR(v[1].tv, 0.648, 1e-3);
  // The poles.
  EXPECT_EQ(v[0].tu, 0.5f);
  EXPECT_EQ(v[0].tv, 1.0f);
  EXPECT_EQ(v[11].tu, 0.5f);
  EXPECT_NEAR(v[11].tv, 0.0f, 1e-7);  // pi is the float one
  // The lower ring lies half a step round from the upper one.
  EXPECT_NEAR(std::atan2(v[6].y, v[6].x), M_PI / 5, 1e-6);
  EXPECT_NEAR(v[6].z, -0.05 * std::cos(theta), 1e-7);
  // The first triangles: the cap around the north pole, then the band.
  const auto& i = earth.Level(0).indices;
  EXPECT_EQ(std::vector<int>(i.begin(), i.begin() + 12),
            (std::vector<int>{0, 1, 2, 6, 2, 1, 6, 7, 2, 11, 7, 6}));
}

TEST(D3DEarthMesh, TexCoordsRunOnceRoundTheEquatorFromPoleToPole) {
  struct Case {
    float x, y, z, tu, tv;
  };
  const Case cases[] = {
      {1, 0, 0, 0.5f, 0.5f}, {0, 1, 0, 0.75f, 0.5f}, {0, -1, 0, 0.25f, 0.5f},    {-1, 0, 0, 1.0f, 0.5f},
      {0, 0, 1, 0.5f, 1.0f}, {0, 0, -1, 0.5f, 0.0f}, {-1, -0.0f, 0, 0.0f, 0.5f},  // just past -pi: the other
                                                                                  // end of the seam
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
    d3d::D3DLVERTEX v{};
    SpinningEarth::SetTexCoords(c.x, c.y, c.z, v);
    EXPECT_NEAR(v.tu, c.tu, 1e-6);
    EXPECT_NEAR(v.tv, c.tv, 1e-6);
  }
}

TEST(D3DEarthTurning, WrapsOnlyPastTheTwoPiConstant) {
  SpinningEarth earth;
  earth.Update(1);
  EXPECT_EQ(earth.SpinAngle(), 0.7853981852531433);
  for (int i = 1; i < 8; i++) earth.Update(1);
  EXPECT_EQ(earth.SpinAngle(), 6.2831854820251465);  // not greater than 2 pi: stays
  earth.Update(1);
  EXPECT_NEAR(earth.SpinAngle(), 0.7853981852531433, 1e-12);
  earth.SetSpinAngle(0);
  earth.Update(0.035);
  EXPECT_DOUBLE_EQ(earth.SpinAngle(), 0.7853981852531433 * 0.035);
}

TEST(D3DEarthLevels, DistanceChoosesTheMesh) {
  EXPECT_EQ(SpinningEarth::LevelForDistance(0), 2);
  EXPECT_EQ(SpinningEarth::LevelForDistance(0.99f), 2);
  EXPECT_EQ(SpinningEarth::LevelForDistance(1.0f), 1);
  EXPECT_EQ(SpinningEarth::LevelForDistance(1.5799f), 1);
  EXPECT_EQ(SpinningEarth::LevelForDistance(1.58f), 0);
  EXPECT_EQ(SpinningEarth::LevelForDistance(40), 0);
}

}  // namespace
}  // namespace orvex::render_d3d
