// The beam corners of finished domains: their places on the flat cube, a
// neighbouring edge shorter than the inset, reversed edges, and the single
// precision computation against the double one.
#include "space/beams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/recording_backend.h"
#include "tests/space_domain/domain_check.h"
#include "tests/space_domain/groups.h"

namespace orvex::testing {
namespace {

bool Near(const Vec3& a, const Vec3& b, double tolerance = 1e-6) { return Length(a - b) <= tolerance; }

const DomainEdge* FindEdge(const DomainPolyhedron& p, const Vec3& a, const Vec3& b) {
  for (const DomainEdge* e : Edges(p)) {
    const Vec3 t = Chart(*e->v[tail]), h = Chart(*e->v[tip]);
    if ((Near(t, a) && Near(h, b)) || (Near(t, b) && Near(h, a))) return e;
  }
  return nullptr;
}

TEST(BeamCorners, FlatCubeEdgeIsBevelledByTheInsetAlongItsNeighbours) {
  BuiltDomain built = BuildDomain(CubeTorus(2, 2), Flat);
  const Vec3 first{-1, -1, -1}, second{-1, 1, -1};
  const DomainEdge* e = FindEdge(built.Polyhedron(), first, second);
  ASSERT_NE(e, nullptr);
  // Corners 0 and 1 belong to the tail, 2 and 3 to the tip.
  const bool forward = Near(Chart(*e->v[tail]), first);
  const std::pair<Vec3, Vec3> atFirst{{-0.98, -1, -1}, {-1, -1, -0.98}};
  const std::pair<Vec3, Vec3> atSecond{{-0.98, 1, -1}, {-1, 1, -0.98}};
  const std::pair<Vec3, Vec3>& atTail = forward ? atFirst : atSecond;
  const std::pair<Vec3, Vec3>& atTip = forward ? atSecond : atFirst;
  auto matches = [](const float* c0, const float* c1, const std::pair<Vec3, Vec3>& want) {
    const Vec3 a = Chart(c0), b = Chart(c1);
    return (Near(a, want.first) && Near(b, want.second)) || (Near(a, want.second) && Near(b, want.first));
  };
  EXPECT_TRUE(matches(e->corner[0], e->corner[1], atTail));
  EXPECT_TRUE(matches(e->corner[2], e->corner[3], atTip));
  // Across a right-angled edge the beam is 0.02 * sqrt 2 wide.
  EXPECT_NEAR(Length(Chart(e->corner[1]) - Chart(e->corner[0])), 0.02 * std::sqrt(2.0), 1e-6);
}

// A corner cut 0.01 deep at (1, 1, 1) (and the opposite one) leaves a
// triangle of edges 0.014 long: the cube edges ending there have corners
// beyond those short edges' far ends.
TEST(BeamCorners, ANeighbouringEdgeShorterThanTheInsetPutsTheCornerBeyondItsEnd) {
  const float s = static_cast<float>(2 * (3 - 0.01) / 3);
  std::vector<Matrix44> elements = CubeTorus(2, 2);
  elements.push_back(FlatTranslation(s, s, s));
  elements.push_back(FlatTranslation(-s, -s, -s));
  BuiltDomain built = BuildDomain(elements, Flat);
  int beyond = 0;
  for (const DomainEdge* e : Edges(built.Polyhedron())) {
    const DomainEdge* neighbour[4] = {e->e[tail][right], e->e[tail][left], e->e[tip][left], e->e[tip][right]};
    for (int c = 0; c < 4; c++) {
      const DomainVertex* at = e->v[c < 2 ? tail : tip];
      const DomainVertex* far = neighbour[c]->v[tail] == at ? neighbour[c]->v[tip] : neighbour[c]->v[tail];
      const Vec3 a = Chart(*at), b = Chart(*far), corner = Chart(e->corner[c]);
      if (Length(b - a) >= 0.02) continue;
      EXPECT_GT(Dot(corner - b, b - a), 0) << "corner short of the far end";
      beyond++;
    }
  }
  // Each of the 6 cube edges into a cut corner has both corners there on a
  // short edge; each of the 6 short edges has one at either end.
  EXPECT_EQ(beyond, 6 * 2 + 6 * 2);
}

// Reversing an edge turns its beam half a turn: corners 0 and 2, 1 and 3
// change places.
TEST(BeamCorners, AReversedEdgeHasItsCornersRotatedByTwo) {
  BuiltDomain built = BuildDomain(BinaryIcosahedralGroup(), Spherical);
  auto normalizedOf = [](const DomainVertex* v) {
    return Point4<double>{v->normalized[0], v->normalized[1], v->normalized[2], v->normalized[3]};
  };
  for (const DomainEdge* e : Edges(built.Polyhedron())) {
    DomainEdge reversed = *e;
    std::swap(reversed.v[tail], reversed.v[tip]);
    std::swap(reversed.e[tail][left], reversed.e[tip][right]);
    std::swap(reversed.e[tail][right], reversed.e[tip][left]);
    std::swap(reversed.f[left], reversed.f[right]);
    const std::array<BeamPoint, 4> corners = EdgeBeamCorners<double>(reversed, Spherical, normalizedOf);
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 3; j++) EXPECT_EQ(corners[i][j], e->corner[(i + 2) % 4][j]);
  }
}

// The Direct3D edition's single precision agrees with the double precision
// corners to float precision, in every geometry, and a domain built for it
// holds exactly the single precision corners.
TEST(BeamCorners, SinglePrecisionAgreesWithDoublePrecision) {
  struct Space {
    std::vector<Matrix44> elements;
    GeometryKind geometry;
  };
  const Space spaces[] = {{CubeTorus(2, 2), Flat},
                          {BinaryIcosahedralGroup(), Spherical},
                          {QuaternionGroup(), Spherical},
                          {RightAngledDodecahedronGroup(2.5), Hyperbolic}};
  for (const Space& space : spaces) {
    SCOPED_TRACE(space.geometry);
    BuiltDomain built = BuildDomain(space.elements, space.geometry);
    auto normalizedOf = [&](const DomainVertex* v) {
      const Point4<float> position{float(v->position[0]), float(v->position[1]), float(v->position[2]),
                                   float(v->position[3])};
      return GeometryNormalize(position, space.geometry);
    };
    platform::ScopedRecordingBackend backend;
    const DirichletDomain single(int(space.elements.size()), space.elements.data(), space.geometry,
                                 BeamPrecision::Single);
    ASSERT_NE(single.Polyhedron(), nullptr);
    const std::vector<const DomainEdge*> singleEdges = Edges(*single.Polyhedron());
    const std::vector<const DomainEdge*> doubleEdges = Edges(built.Polyhedron());
    ASSERT_EQ(singleEdges.size(), doubleEdges.size());
    double worst = 0;
    for (std::size_t k = 0; k < doubleEdges.size(); k++) {
      const DomainEdge* e = doubleEdges[k];
      const std::array<BeamPoint, 4> corners = EdgeBeamCorners<float>(*e, space.geometry, normalizedOf);
      for (int i = 0; i < 4; i++)
        for (int j = 0; j < 3; j++) {
          worst = std::max(worst, double(std::fabs(corners[i][j] - e->corner[i][j])));
          EXPECT_EQ(singleEdges[k]->corner[i][j], corners[i][j]);
        }
    }
    EXPECT_LT(worst, 2e-5);
  }
}

}  // namespace
}  // namespace orvex::testing
