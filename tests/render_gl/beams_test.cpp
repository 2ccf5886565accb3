// The beams as DrawTiles sends them: four vertices per edge and tile, in
// edge-list order with the beam texture coordinates, read back in feedback
// mode; and nothing for a domain without a polyhedron or with Beams off.
#include "space/beams.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render_gl/beam_batch.h"
#include "render_gl/beams.h"
#include "render_gl/draw_frame.h"
#include "render_gl/textures.h"
#include "space/space.h"
#include "tests/render_gl/gl_fixture.h"
#include "viewer/options.h"
#include "viewer/projection.h"

namespace orvex {
namespace {

class BeamsTest : public testing::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    // A flat 3-torus of side 2: its domain is the cube with 12 edges.
    std::vector<Matrix44> elements{IdentityMatrix()};
    for (int axis = 0; axis < 3; axis++)
      for (float d : {2.0f, -2.0f}) {
        Matrix44 m;
        MatrixTranslation(m, axis, d, Flat);
        elements.push_back(m);
      }
    theDirichletDomain = std::make_unique<DirichletDomain>(int(elements.size()), elements.data(), Flat);
    ASSERT_NE(theDirichletDomain->Polyhedron(), nullptr);
    for (const DomainEdge* e = theDirichletDomain->Polyhedron()->edgeListBegin.next;
         e != &theDirichletDomain->Polyhedron()->edgeListEnd; e = e->next)
      edges_.push_back(e);
    ASSERT_EQ(edges_.size(), 12u);

    // Everything within 10 units fits the clip volume, seen straight on.
    Matrix44 projection = IdentityMatrix();
    projection[0][0] = projection[1][1] = projection[2][2] = 0.1f;
    SetAllProjections(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    theEarthFlag = 0;
  }

  Matrix44 Tile(int axis, float d) {
    Matrix44 m;
    MatrixTranslation(m, axis, d, Flat);
    return m;
  }

  std::vector<const DomainEdge*> edges_;
};

TEST_F(BeamsTest, FourVerticesPerEdgeAndTileInEdgeListOrder) {
  const std::vector<Matrix44> tiles{IdentityMatrix(), Tile(0, 2), Tile(1, -4)};
  SetTiles(tiles, {0, 0, 0});
  const auto polygons = testing::Feedback([] { DrawTiles(0, 0); });
  const int quads = int(tiles.size() * edges_.size());
  ASSERT_EQ(testing::TriangleCount(polygons), 2 * quads);
  ASSERT_EQ(polygons.size() % quads, 0u);
  const std::size_t perQuad = polygons.size() / quads;

  for (std::size_t n = 0; n < polygons.size(); n++) {
    const std::size_t quad = n / perQuad;
    const Matrix44& tile = tiles[quad / edges_.size()];
    const DomainEdge& edge = *edges_[quad % edges_.size()];
    for (const auto& v : polygons[n]) {
      int matched = -1;
      for (int i = 0; i < 4; i++) {
        const float x = (edge.corner[i][0] + tile[3][0]) * 0.1f, y = (edge.corner[i][1] + tile[3][1]) * 0.1f;
        if (std::fabs(v.x - (x + 1) * 32) < 1e-3 && std::fabs(v.y - (y + 1) * 32) < 1e-3 &&
            v.s == theBeamTexCoords[i][0] && v.t == theBeamTexCoords[i][1])
          matched = i;
      }
      EXPECT_GE(matched, 0) << "polygon " << n << " is not a corner of edge " << quad % edges_.size();
    }
  }
  GLint binding = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
  EXPECT_EQ(binding, GLint(kBeamTexture));
}

TEST_F(BeamsTest, NoBeamsWithTheFlagClearOrWithoutAPolyhedron) {
  SetTiles({IdentityMatrix(), Tile(0, 2)}, {0, 0});
  theBeamsFlag = 0;
  EXPECT_TRUE(testing::Feedback([] { DrawTiles(0, 0); }).empty());

  theBeamsFlag = 1;
  const Matrix44 one = IdentityMatrix();
  theDirichletDomain = std::make_unique<DirichletDomain>(1, &one, Flat);  // simply connected: no polyhedron
  ASSERT_EQ(theDirichletDomain->Polyhedron(), nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_TRUE(testing::Feedback([] { DrawTiles(0, 0); }).empty());
  GLint binding = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
  EXPECT_EQ(binding, 0);

  theDirichletDomain.reset();
  EXPECT_TRUE(testing::Feedback([] { DrawTiles(0, 0); }).empty());
}

// A domain of many beams has each tile draw the domain's own beams through
// its matrix: the same triangles in the same order as the batch, which
// takes them into world coordinates itself.
TEST_F(BeamsTest, EachTileOnItsOwnDrawsWhatTheBatchDraws) {
  const std::vector<Matrix44> tiles{IdentityMatrix(), Tile(0, 2), Tile(1, -4), Tile(2, 6)};
  SetTiles(tiles, {0, 0, 0, 0});
  // Everything within 10 units in view, as DrawTiles would project it.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScalef(0.1f, 0.1f, 0.1f);
  glMatrixMode(GL_MODELVIEW);
  auto draw = [](BeamBatch& batch) {
    return testing::Feedback([&batch] {
      batch.Prepare(theDirichletDomain.get(), 1);
      batch.Begin(true, kBeamTexture);
      for (int t = 0; t < 4; t++) batch.Add(t, t, t % 2 ? GL_FRONT : GL_BACK, 0.25f * float(t + 1));
      batch.End();
    });
  };
  BeamBatch batched(std::numeric_limits<std::size_t>::max()), onePerTile(0);
  const auto expected = draw(batched), got = draw(onePerTile);
  ASSERT_EQ(testing::TriangleCount(expected), 2 * int(tiles.size() * edges_.size()));
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t n = 0; n < got.size(); n++) {
    ASSERT_EQ(got[n].size(), expected[n].size()) << "polygon " << n;
    for (std::size_t v = 0; v < got[n].size(); v++) {
      EXPECT_NEAR(got[n][v].x, expected[n][v].x, 1e-3) << "polygon " << n;
      EXPECT_NEAR(got[n][v].y, expected[n][v].y, 1e-3) << "polygon " << n;
      EXPECT_NEAR(got[n][v].z, expected[n][v].z, 1e-6) << "polygon " << n;
      EXPECT_EQ(got[n][v].s, expected[n][v].s) << "polygon " << n;
      EXPECT_EQ(got[n][v].t, expected[n][v].t) << "polygon " << n;
    }
  }
}

}  // namespace
}  // namespace orvex
