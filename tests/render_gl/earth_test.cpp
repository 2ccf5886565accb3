// The spinning Earth: its four meshes, the closed seam, the turning and the
// level of detail its Draw picks, counted in the primitives GL receives.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "render_gl/spinning_earth.h"
#include "tests/render_gl/gl_fixture.h"

namespace orvex {
namespace {

TEST(SpinningEarthMesh, LevelsHaveTheirCountsAndEveryVertexOnTheSphere) {
  const SpinningEarth earth;
  const int vertices[4] = {7, 21, 73, 273};
  const int faces[4] = {8, 32, 128, 512};
  for (int level = 0; level < 4; level++) {
    SCOPED_TRACE(level);
    ASSERT_EQ(earth.VertexCount(level), vertices[level]);
    ASSERT_EQ(earth.FaceCount(level), faces[level]);
    ASSERT_EQ(earth.Vertices(level).size(), 3u * vertices[level]);
    ASSERT_EQ(earth.TexCoords(level).size(), 2u * vertices[level]);
    ASSERT_EQ(earth.Faces(level).size(), 3u * faces[level]);
    const auto& v = earth.Vertices(level);
    for (int i = 0; i < vertices[level]; i++) {
      const double r =
          std::sqrt(v[3 * i] * v[3 * i] + v[3 * i + 1] * v[3 * i + 1] + v[3 * i + 2] * v[3 * i + 2]);
      EXPECT_NEAR(r, 0.05, 1e-6) << "vertex " << i;
    }
    for (double uv : earth.TexCoords(level)) {
      EXPECT_GE(uv, 0);
      EXPECT_LE(uv, 1);
    }
    for (int index : earth.Faces(level)) {
      EXPECT_GE(index, 0);
      EXPECT_LT(index, vertices[level]);
    }
  }
}

TEST(SpinningEarthMesh, SeamVerticesCoincideWithTheirOwnTextureCoordinates) {
  const SpinningEarth earth;
  const auto& v = earth.Vertices(0);
  const auto& t = earth.TexCoords(0);
  for (int i : {1, 5}) {
    EXPECT_EQ(v[3 * i], 0.05);
    EXPECT_EQ(v[3 * i + 1], 0.0);
    EXPECT_EQ(v[3 * i + 2], 0.0);
    EXPECT_DOUBLE_EQ(t[2 * i + 1], 0.5);
  }
  EXPECT_NEAR(t[2 * 1], 0.99984, 1e-5);
  EXPECT_NEAR(t[2 * 5], 0.00016, 1e-5);
  // Poles: u = 0.5, the north pole at v = 1 and the south pole at v = 0.
  EXPECT_DOUBLE_EQ(t[0], 0.5);
  EXPECT_DOUBLE_EQ(t[1], 1.0);
  EXPECT_DOUBLE_EQ(t[2 * 6], 0.5);
  EXPECT_DOUBLE_EQ(t[2 * 6 + 1], 0.0);

  // At every level, the vertices on the seam come in pairs at the same place
  // whose u differ by nearly a whole turn; all others keep off the plane.
  for (int level = 0; level < 4; level++) {
    SCOPED_TRACE(level);
    const auto& pos = earth.Vertices(level);
    const auto& uv = earth.TexCoords(level);
    int nearSide = 0, farSide = 0;
    for (int i = 0; i < earth.VertexCount(level); i++) {
      const double y = pos[3 * i + 1];
      if (y == 0 && pos[3 * i] > 0) {
        (uv[2 * i] > 0.5 ? farSide : nearSide)++;
        bool twin = false;
        for (int j = 0; j < earth.VertexCount(level); j++) {
          twin |= j != i && pos[3 * j] == pos[3 * i] && pos[3 * j + 1] == 0 &&
                  pos[3 * j + 2] == pos[3 * i + 2] && std::fabs(uv[2 * j] - uv[2 * i]) > 0.99;
        }
        EXPECT_TRUE(twin) << "seam vertex " << i;
      } else if (y != 0) {
        EXPECT_GE(std::fabs(y), 0.0097 * 0.999) << "vertex " << i;
      }
    }
    EXPECT_EQ(nearSide, farSide);
    EXPECT_EQ(nearSide, (2 << level) - 1);  // the seam's vertices between the poles
  }
}

TEST(SpinningEarthMesh, UpdateTurnsBackwardsAt45DegreesPerSecond) {
  struct Case {
    double from, seconds, to;
  };
  for (const Case c : {Case{30, 1.0, 345}, Case{0, 0.25, 348.75}, Case{0, 0, 0}, Case{90, 0.5, 67.5}}) {
    SpinningEarth earth;
    earth.SetSpinAngle(c.from);
    earth.Update(c.seconds);
    EXPECT_DOUBLE_EQ(earth.SpinAngle(), c.to) << c.from << " " << c.seconds;
  }
}

using SpinningEarthGL = testing::GLTest;

TEST_F(SpinningEarthGL, DrawPicksTheLevelOfDetailByDistance) {
  struct Case {
    float distance;
    int triangles;
  };
  glDisable(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  for (const Case c : {Case{0.5f, 512}, Case{0.99f, 512}, Case{1.0f, 128}, Case{1.57f, 128}, Case{1.58f, 32},
                       Case{1.99f, 32}, Case{2.0f, 8}, Case{50.0f, 8}}) {
    const auto polygons = testing::Feedback([&] { theEarth->Draw(1, c.distance); });
    EXPECT_EQ(testing::TriangleCount(polygons), c.triangles) << c.distance;
  }
  GLint binding = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
  EXPECT_EQ(binding, 1);
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
}

// The globe's south pole (v = 0, the image's top row) points along the
// tile's +y axis, and the spin turns the globe about that axis.
TEST_F(SpinningEarthGL, PolarAxisAlongTileYAndSpinAboutIt) {
  glDisable(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  for (double angle : {0.0, 123.0}) {
    theEarth->SetSpinAngle(angle);
    const auto polygons = testing::Feedback([&] { theEarth->Draw(1, 5); });  // level 0
    ASSERT_EQ(polygons.size(), 8u);
    // Window coordinates: centre 32, radius 0.05 * 32 = 1.6 pixels.
    bool sawTop = false, sawBottom = false;
    for (const auto& polygon : polygons) {
      for (const auto& v : polygon) {
        if (v.t == 0) {
          EXPECT_NEAR(v.x, 32, 1e-3);
          EXPECT_NEAR(v.y, 32 + 1.6, 1e-3);
          sawTop = true;
        }
        if (v.t == 1) {
          EXPECT_NEAR(v.y, 32 - 1.6, 1e-3);
          sawBottom = true;
        }
      }
    }
    EXPECT_TRUE(sawTop && sawBottom);
  }
}

TEST_F(SpinningEarthGL, DisplayListsAreRemadeAndDeleted) {
  for (int level = 0; level < 4; level++) EXPECT_TRUE(glIsList(theEarth->DisplayList(level))) << level;
  const unsigned int first = theEarth->DisplayList(0);
  theEarth->DeleteDisplayLists();
  for (int level = 0; level < 4; level++) EXPECT_EQ(theEarth->DisplayList(level), 0u);
  EXPECT_FALSE(glIsList(first));
  // Drawing without lists draws nothing.
  EXPECT_TRUE(testing::Feedback([&] { theEarth->Draw(1, 0); }).empty());
  theEarth->CreateDisplayLists();
  glDisable(GL_CULL_FACE);
  EXPECT_EQ(testing::TriangleCount(testing::Feedback([&] { theEarth->Draw(1, 0); })), 512);
}

}  // namespace
}  // namespace orvex
